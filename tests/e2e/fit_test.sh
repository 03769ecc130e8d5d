#!/usr/bin/env bash
# Full screen on a screen that is not 800 x 600: the viewer's window covers the whole screen
# and shows the whole frame scaled to fit, aspect kept, centred between black bars (nothing
# zoomed or cut off). Checked on the instructions screen and on report page 1.
# Usage: fit_test.sh <tarnholm> <e2e_expect> <data.vsk> <screen, e.g. 1280x720> [screenshot folder]
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: fit_test.sh <tarnholm> <e2e_expect> <data.vsk> <screen> [screenshot folder]"
app=${1:?$usage}
expect=${2:?$usage}
archive=${3:?$usage}
screen=${4:?$usage}
shots=${5:-}

e2e_start_x "${screen}x24"
cp "$archive" "$E2E_WORK/data.vsk" || e2e_fail "cannot copy $archive"
export SDL_AUDIODRIVER=dummy
e2e_start_app "$app"

E2E_EXPECT=$expect
E2E_ARCHIVE="$E2E_WORK/data.vsk"
E2E_SHOTS=$shots
E2E_NAME="fit-$screen"

config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
e2e_key "$config" Return
viewer=$(e2e_wait_window --pid "$E2E_APP_PID" --name "$TITLE") || e2e_fail "no viewer window"
e2e_wait_screen fit "$START_TIMEOUT" start --band instructions.tga --lit none
geometry=$(xdotool getwindowgeometry "$viewer" | awk '/Geometry/ {print $2}')
[ "$geometry" = "$screen" ] || e2e_fail "the window is $geometry on a screen of $screen"
e2e_key "$viewer" Right
e2e_wait_screen fit "$KEY_TIMEOUT" Right --band page01.tga --lit 0
[ -z "$shots" ] || e2e_keep_screen "fit-$screen"

e2e_key "$viewer" Escape
e2e_wait_exit 10 || e2e_fail "the viewer did not end within 10 seconds of Escape"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_log "PASS: the frame fills $screen, scaled to fit"
