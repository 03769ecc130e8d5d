#!/usr/bin/env bash
# The viewer on the desktops people have, with a window manager or with none, on screens of two
# sizes (1280x800 and 1024x768):
#   - full screen covers the screen and shows the whole frame scaled to fit between black bars,
#     on the instructions and on report page 1; F11 then gives an 800 x 600 window;
#   - windowed, a window made smaller while the report shows is followed: the next frames fit
#     it; a click on the Music button there shows the music page with its button lit.
# Usage: desktop_test.sh <tarnholm> <e2e_expect> <data.vsk> <evilwm|none> [screenshot folder]
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: desktop_test.sh <tarnholm> <e2e_expect> <data.vsk> <evilwm|none> [screenshot folder]"
app=${1:?$usage}
expect=${2:?$usage}
archive=${3:?$usage}
wm=${4:?$usage}
shots=${5:-}

geometry() {
    xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'
}

# Starts the viewer on the server that runs and answers the Configuration dialog: Return for
# full screen, or with "windowed" the "Fullscreen" box (13,17 in dialog units) unchecked first.
# The viewer's window id goes to VIEWER.
start_viewer() {
    local config
    e2e_start_app "$app"
    config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
    if [ "${1:-}" = windowed ]; then
        e2e_click "$config" $((13 * 6 / 4 + 6)) $((17 * 13 / 8 + 8))
    fi
    e2e_key "$config" Return
    VIEWER=$(e2e_wait_window --pid "$E2E_APP_PID" --name "$TITLE") || e2e_fail "no viewer window"
}

end_viewer() {
    e2e_key "$1" Escape
    e2e_wait_exit 10 || e2e_fail "the viewer did not end within 10 seconds of Escape"
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
}

fullscreen_covers_the_screen() {
    local screen=$1 viewer
    E2E_SHOT_OF=root
    start_viewer
    viewer=$VIEWER
    e2e_wait_screen fit "$START_TIMEOUT" "full screen" --band instructions.tga --lit none
    [ "$(geometry "$viewer")" = "$screen" ] ||
        e2e_fail "full screen is a window of $(geometry "$viewer") on a screen of $screen"
    e2e_key "$viewer" Right
    e2e_wait_screen fit "$KEY_TIMEOUT" "full screen, Right" --band page01.tga --lit 0
    [ -z "$shots" ] || e2e_keep_screen "desktop-$wm-$screen-fullscreen"
    e2e_key "$viewer" F11
    window_is() { [ "$(geometry "$viewer")" = "$1" ]; }
    e2e_poll "$KEY_TIMEOUT" window_is 800x600 ||
        e2e_fail "F11 gave a window of $(geometry "$viewer"), not 800x600"
    end_viewer "$viewer"
}

# A click at the frame's pixel (x, y) of a window of w x h that shows the frame scaled to fit.
click_frame() {
    local viewer=$1 w=$2 h=$3 x=$4 y=$5
    local sw=$((w * 600)) sh=$((h * 800)) pw ph
    if [ $sw -le $sh ]; then # as wide as the window
        pw=$w
        ph=$((w * 600 / 800))
    else
        ph=$h
        pw=$((h * 800 / 600))
    fi
    e2e_click "$viewer" $(((w - pw) / 2 + x * pw / 800)) $(((h - ph) / 2 + y * ph / 600))
}

window_follows_its_size() {
    local viewer
    start_viewer windowed
    viewer=$VIEWER
    E2E_SHOT_OF=$viewer
    e2e_wait_screen fit "$START_TIMEOUT" "windowed" --band instructions.tga --lit none
    e2e_key "$viewer" Right
    e2e_wait_screen fit "$KEY_TIMEOUT" "windowed, Right" --band page01.tga --lit 0
    xdotool windowsize --sync "$viewer" 640 300 || e2e_fail "cannot resize the window"
    e2e_wait_screen fit "$KEY_TIMEOUT" "a 640 x 300 window" --band page01.tga --lit 0
    click_frame "$viewer" 640 300 640 90 # on the Music button
    e2e_wait_screen fit "$KEY_TIMEOUT" "a click on Music" --band music.tga --lit 3
    [ -z "$shots" ] || e2e_keep_screen "desktop-$wm-window-music"
    E2E_SHOT_OF=root
    end_viewer "$viewer"
}

E2E_EXPECT=$expect
E2E_SHOTS=$shots
export SDL_AUDIODRIVER=dummy
for screen in 1280x800 1024x768; do
    E2E_NAME="desktop-$wm-$screen"
    e2e_start_x "${screen}x24" "$wm"
    cp "$archive" "$E2E_WORK/data.vsk" || e2e_fail "cannot copy $archive"
    E2E_ARCHIVE="$E2E_WORK/data.vsk"
    fullscreen_covers_the_screen "$screen"
    window_follows_its_size
    e2e_cleanup
    E2E_WORK=""
done
e2e_log "PASS: full screen and windows followed with window manager '$wm'"
