#!/usr/bin/env bash
# A damaged archive in a real X server: after Run, the box "Error initializing Vessko file
# system" (caption "Error") comes up; OK ends the program with status 0 and the file is left
# as it was.
# Usage: archive_error_test.sh <tarnholm> [screenshot folder]
set -uo pipefail
. "$(dirname "$0")/lib.sh"

app=${1:?usage: archive_error_test.sh <tarnholm> [screenshot folder]}
shots=${2:-}

e2e_start_x
printf '[VESSKA]not an archive of this system' >"$E2E_WORK/data.vsk"
cp "$E2E_WORK/data.vsk" "$E2E_WORK/original.vsk"
e2e_start_app "$app"

config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
e2e_key "$config" Return
box=$(e2e_wait_window --name Error) || e2e_fail "no error box"
[ -z "$shots" ] || e2e_screenshot "$shots/archive-error-box.png" "$box"
e2e_window_shown --name Configuration && e2e_fail "the Configuration dialog is still on the screen"
e2e_window_shown --name "Tarnholm 2001 Zaridudoduv" && e2e_fail "the viewer opened"

e2e_key "$box" Return
e2e_wait_exit 5 || e2e_fail "OK in the error box did not end the program"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
cmp -s "$E2E_WORK/data.vsk" "$E2E_WORK/original.vsk" || e2e_fail "the archive was changed"
e2e_log "PASS: error box, then status 0"
