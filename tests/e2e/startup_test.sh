#!/usr/bin/env bash
# Start-up in a real X server: the Configuration dialog comes up, Return runs the viewer, the
# dialog is gone, Escape ends the viewer with status 0 within a few seconds.
# Usage: startup_test.sh <tarnholm> [screenshot folder] [data.vsk to run on] [windowed]
# Without an archive the viewer starts in an empty folder, creates an empty archive there and
# runs without content. With "windowed", "Fullscreen" is unchecked first: the viewer opens an
# 800 x 600 window, which is then made smaller and must show the whole picture scaled, with
# black bars beside it.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: startup_test.sh <tarnholm> [screenshot folder] [data.vsk]"
app=${1:?$usage}
shots=${2:-}
archive=${3:-}
mode=${4:-fullscreen}

# The colour of one pixel of a picture as "red,green,blue" (black is "0,0,0").
pixel() {
    convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info: 2>/dev/null
}

geometry() {
    xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'
}

e2e_start_x
if [ -n "$archive" ]; then
    cp "$archive" "$E2E_WORK/data.vsk" || e2e_fail "cannot copy $archive"
fi
e2e_start_app "$app"

config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
e2e_log "Configuration dialog is window $config"
[ -z "$shots" ] || e2e_screenshot "$shots/startup-configuration.png" "$config"
if [ "$mode" = windowed ]; then
    # The "Fullscreen" check box: 13,17 with 48 x 10 dialog units.
    e2e_click "$config" $((13 * 6 / 4 + 6)) $((17 * 13 / 8 + 8))
fi
e2e_key "$config" Return

viewer=$(e2e_wait_window --pid "$E2E_APP_PID" --name "$TITLE") || e2e_fail "no viewer window"
e2e_log "viewer is window $viewer"
if e2e_window_shown --name Configuration; then
    e2e_fail "the Configuration dialog is still on the screen"
fi
if [ -n "$shots" ]; then
    sleep 1 # the first frames
    e2e_screenshot "$shots/startup-viewer.png"
fi
if [ "$mode" = windowed ]; then
    [ "$(geometry "$viewer")" = 800x600 ] || e2e_fail "window is $(geometry "$viewer"), not 800x600"
    xprop -id "$viewer" _NET_WM_STATE | grep -q FULLSCREEN && e2e_fail "the window is full screen"
    # Half as high, as wide as before: the picture becomes 400 x 300 between two bars.
    xdotool windowsize --sync "$viewer" 800 300
    sleep 1
    e2e_screenshot "$E2E_WORK/small.png" "$viewer"
    [ -z "$shots" ] || cp "$E2E_WORK/small.png" "$shots/startup-small-window.png"
    [ "$(pixel "$E2E_WORK/small.png" 100 150)" = "0,0,0" ] || e2e_fail "no bar on the left"
    [ "$(pixel "$E2E_WORK/small.png" 700 150)" = "0,0,0" ] || e2e_fail "no bar on the right"
    if [ -n "$archive" ]; then # without content the picture itself is black
        [ "$(pixel "$E2E_WORK/small.png" 400 150)" != "0,0,0" ] || e2e_fail "no picture"
    fi
else
    xprop -id "$viewer" _NET_WM_STATE | grep -q FULLSCREEN || e2e_fail "not full screen"
fi
if [ -z "$archive" ]; then
    # The empty archive the viewer made: its 64-byte header and nothing else. Every section
    # then shows nothing, and the viewer still runs through them.
    size=$(stat -c %s "$E2E_WORK/data.vsk" 2>/dev/null) || e2e_fail "no data.vsk was created"
    [ "$size" -eq 64 ] || e2e_fail "the new data.vsk has $size bytes, not 64"
    [ "$(head -c 8 "$E2E_WORK/data.vsk")" = "[VESSKO]" ] || e2e_fail "data.vsk is not an archive"
    e2e_key "$viewer" Right Down Right Down Left Down 2 Tab 1 F1 Return
    sleep 1
    kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the viewer ended without Escape"
fi
e2e_key "$viewer" Escape

# The viewer reads keys once start-up loading is done, so the wait covers what is left of it.
e2e_wait_exit 10 || e2e_fail "the viewer did not end within 10 seconds of Escape"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_log "PASS: exit status 0"
