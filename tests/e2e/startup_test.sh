#!/usr/bin/env bash
# Start-up in a real X server: the Configuration dialog comes up, Return runs the viewer, the
# dialog is gone, Escape ends the viewer with status 0 within a few seconds.
# Usage: startup_test.sh <tarnholm> [screenshot folder] [data.vsk to run on]
# Without an archive the viewer starts in an empty folder (and creates an empty one).
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: startup_test.sh <tarnholm> [screenshot folder] [data.vsk]"
app=${1:?$usage}
shots=${2:-}
archive=${3:-}
TITLE="Tarnholm 2001 Zaridudoduv"

e2e_start_x
if [ -n "$archive" ]; then
    cp "$archive" "$E2E_WORK/data.vsk" || e2e_fail "cannot copy $archive"
fi
e2e_start_app "$app"

config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
e2e_log "Configuration dialog is window $config"
[ -z "$shots" ] || e2e_screenshot "$shots/startup-configuration.png" "$config"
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
e2e_key "$viewer" Escape

e2e_wait_exit 5 || e2e_fail "the viewer did not end within 5 seconds of Escape"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_log "PASS: exit status 0"
