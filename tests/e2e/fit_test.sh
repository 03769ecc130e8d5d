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
TITLE="Tarnholm 2001 Zaridudoduv"
START_TIMEOUT=120
KEY_TIMEOUT=20

e2e_start_x "${screen}x24"
cp "$archive" "$E2E_WORK/data.vsk" || e2e_fail "cannot copy $archive"
export SDL_AUDIODRIVER=dummy
e2e_start_app "$app"

shot="$E2E_WORK/screen.ppm"
# Waits up to $1 seconds until the screen shows the frame scaled to fit (arguments as for
# e2e_expect fit).
wait_fitted() {
    local seconds=$1 end
    shift
    end=$((SECONDS + seconds))
    until import -window root -depth 8 ppm:"$shot" 2>/dev/null &&
        "$expect" fit "$E2E_WORK/data.vsk" "$shot" "$@" >"$E2E_WORK/fit.log" 2>&1; do
        e2e_app_ended && e2e_fail "the viewer ended"
        if [ $SECONDS -ge $end ]; then
            [ -z "$shots" ] || convert "$shot" "$shots/fit-$screen-failed.png"
            e2e_fail "$(cat "$E2E_WORK/fit.log")"
        fi
        sleep 0.2
    done
    e2e_log "$(cat "$E2E_WORK/fit.log")"
}

config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
e2e_key "$config" Return
viewer=$(e2e_wait_window --pid "$E2E_APP_PID" --name "$TITLE") || e2e_fail "no viewer window"
wait_fitted "$START_TIMEOUT" --band instructions.tga --lit none
geometry=$(xdotool getwindowgeometry "$viewer" | awk '/Geometry/ {print $2}')
[ "$geometry" = "$screen" ] || e2e_fail "the window is $geometry on a screen of $screen"
e2e_key "$viewer" Right
wait_fitted "$KEY_TIMEOUT" --band page01.tga --lit 0
if [ -n "$shots" ]; then
    mkdir -p "$shots"
    convert "$shot" "$shots/fit-$screen.png"
fi

e2e_key "$viewer" Escape
e2e_wait_exit 10 || e2e_fail "the viewer did not end within 10 seconds of Escape"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_log "PASS: the frame fills $screen, scaled to fit"
