#!/usr/bin/env bash
# The real program's command line. Without a display: --help and --version answer with
# status 0, and a bad command line gets one line on standard error and status 2, before any
# dialog (without a display a dialog would end the program with status 0), leaving the folder
# as it was. A copy of the program in a fake prefix finds the report installed beside it
# through the executable's own path: with no argument, in an empty folder, it shows that
# report and creates nothing. The program in the build tree shows a report archive named on
# its command line, again creating nothing.
# Usage: command_line_test.sh <tarnholm> <version> [<data.vsk> <e2e_expect>]
# Without the sample archive and e2e_expect only the parts without a display run.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: command_line_test.sh <tarnholm> <version> [<data.vsk> <e2e_expect>]"
app=${1:?$usage}
version=${2:?$usage}
archive=${3:-}
expect=${4:-}

e2e_init
start="$E2E_WORK/start"
mkdir "$start"

# Runs a command line in the start folder without a display; standard output and error go to
# out.txt and err.txt in the work folder, the status to STATUS.
run_without_display() {
    (cd "$start" && env -u DISPLAY -u WAYLAND_DISPLAY "$@") \
        >"$E2E_WORK/out.txt" 2>"$E2E_WORK/err.txt"
    STATUS=$?
}

# Fails unless the start folder is still empty.
expect_start_empty() {
    local held
    held=$(ls -A "$start")
    [ -z "$held" ] || e2e_fail "$1: the start folder holds $(echo "$held" | tr '\n' ' ')"
}

# One command line: its status, the exact standard output (a leading ~ makes it a grep
# pattern) and the exact standard error ("" for none).
expect_run() {
    local want_status=$1 want_out=$2 want_err=$3 what
    shift 3
    what="tarnholm ${*:2}"
    run_without_display "$@"
    [ "$STATUS" -eq "$want_status" ] ||
        e2e_fail "$what: status $STATUS, not $want_status; stderr: $(cat "$E2E_WORK/err.txt")"
    if [ "${want_out:0:1}" = "~" ]; then
        grep -q -- "${want_out:1}" "$E2E_WORK/out.txt" ||
            e2e_fail "$what: no '${want_out:1}' on stdout"
    else
        [ "$(cat "$E2E_WORK/out.txt")" = "$want_out" ] ||
            e2e_fail "$what: stdout is '$(cat "$E2E_WORK/out.txt")', not '$want_out'"
    fi
    [ "$(cat "$E2E_WORK/err.txt")" = "$want_err" ] ||
        e2e_fail "$what: stderr is '$(cat "$E2E_WORK/err.txt")', not '$want_err'"
    expect_start_empty "$what"
    e2e_log "$what: status $STATUS"
}

hint="(tarnholm --help shows the usage)"
expect_run 0 "~^Usage: tarnholm \[--tour\[=SECONDS\]\] \[REPORT\]$" "" "$app" --help
expect_run 0 "~^  Escape          quit$" "" "$app" --help
expect_run 0 "tarnholm $version" "" "$app" --version
expect_run 2 "" "tarnholm: 'missing.vsk': no such file or folder" "$app" missing.vsk
expect_run 2 "" "tarnholm: unknown option '--fullscreen' $hint" "$app" --fullscreen
expect_run 2 "" "tarnholm: one argument at most, but 'b.vsk' is a second $hint" "$app" a.vsk b.vsk

# The program copied into a prefix of its own (a copy: the executable's path is the real
# file's, so a symbolic link would lead back to the build tree).
prefix="$E2E_WORK/prefix"
installed="$prefix/share/tarnholm"
mkdir -p "$prefix/bin" "$installed"
cp "$app" "$prefix/bin/tarnholm" || e2e_fail "cannot copy the program into $prefix/bin"
expect_run 0 "~installed with the program: $installed$" "" "$prefix/bin/tarnholm" --help

if [ -z "$archive" ] || [ -z "$expect" ]; then
    e2e_log "PASS: the command lines without a display (no sample report for the rest)"
    exit 0
fi

# Runs a command line in the start folder as the user does: Run in the Configuration dialog;
# the viewer must show $E2E_ARCHIVE's instructions screen; Escape ends it with status 0.
run_viewer() {
    e2e_start_app_in "$start" "$@"
    local config viewer
    config=$(e2e_wait_window --name Configuration) || e2e_fail "$*: no Configuration dialog"
    e2e_key "$config" Return
    viewer=$(e2e_wait_window --pid "$E2E_APP_PID" --name "$TITLE") || e2e_fail "$*: no viewer"
    e2e_wait_screen frame "$START_TIMEOUT" "$*" --band instructions.tga --lit none
    e2e_key "$viewer" Escape
    e2e_wait_exit 10 || e2e_fail "$*: the viewer did not end within 10 seconds of Escape"
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$*: exit status $E2E_STATUS"
    expect_start_empty "$*"
}

e2e_start_x
E2E_EXPECT=$expect

cp "$archive" "$installed/data.vsk" || e2e_fail "cannot copy $archive"
E2E_ARCHIVE="$installed/data.vsk"
run_viewer "$prefix/bin/tarnholm"
[ "$(ls -A "$installed")" = data.vsk ] || e2e_fail "the installed report's folder changed"
cmp -s "$archive" "$installed/data.vsk" || e2e_fail "the installed report changed"

party="$E2E_WORK/party"
mkdir "$party"
cp "$archive" "$party/party.vsk" || e2e_fail "cannot copy $archive"
E2E_ARCHIVE="$party/party.vsk"
run_viewer "$app" ../party/party.vsk
[ "$(ls -A "$party")" = party.vsk ] || e2e_fail "the report's folder changed"
e2e_log "PASS: the command lines, the installed report and a report named on the command line"
