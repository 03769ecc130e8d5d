#!/usr/bin/env bash
# The About box in a real X server: About opens it over the Configuration dialog, Escape
# and the window's close command leave it open, Return closes it and the Configuration
# dialog waits again; then Escape (or, with "close", the close command) quits with status 0
# before the archive is touched (no data.vsk appears).
# Usage: about_test.sh <tarnholm> [screenshot folder] [escape|close]
set -uo pipefail
. "$(dirname "$0")/lib.sh"

app=${1:?usage: about_test.sh <tarnholm> [screenshot folder] [escape|close]}
shots=${2:-}
leave=${3:-escape}

e2e_start_x
e2e_start_app "$app"

config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
[ -z "$shots" ] || e2e_screenshot "$shots/configuration-dialog.png" "$config"

# The About button: 74,141 with 50 x 14 dialog units, 6 x 13 pixels per 4 x 8 units.
e2e_click "$config" $((74 * 6 / 4 + 37)) $((141 * 13 / 8 + 11))
about=$(e2e_wait_window --name About) || e2e_fail "About did not open the About box"
[ -z "$shots" ] || e2e_screenshot "$shots/about-box.png" "$about"

e2e_key "$about" Escape
sleep 0.5
e2e_window_shown --name About || e2e_fail "Escape closed the About box"
e2e_close "$about"
sleep 0.5
e2e_window_shown --name About || e2e_fail "the close command closed the About box"

e2e_key "$about" Return
e2e_poll 5 eval '! e2e_window_shown --name About' || e2e_fail "Return left the About box open"
e2e_window_shown --name Configuration || e2e_fail "the Configuration dialog went with the About box"
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended with the About box"

if [ "$leave" = close ]; then
    e2e_close "$config"
else
    e2e_key "$config" Escape
fi
e2e_wait_exit 5 || e2e_fail "$leave in the Configuration dialog did not end the program"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ ! -e "$E2E_WORK/data.vsk" ] || e2e_fail "quitting in the dialog created data.vsk"
e2e_log "PASS: About box and Quit"
