#!/usr/bin/env bash
# The zip's tarnholm.exe and vsk.exe on the command line under Wine, in folders named in three
# scripts (Latin with accents, Greek, CJK):
#   - with its standard streams given (redirected, as a console or pipe gives them), --help and
#     --version answer there with status 0, an unknown option or a missing REPORT gets one line
#     on standard error and status 2, and no message box appears (one that does is closed
#     here, and fails the test);
#   - started with no stream and no console (as from Explorer), the same answers come in a
#     message box, which the test closes, with the same status;
#   - vsk.exe extracts the zip's report into a folder on drive D: and packs it again, by paths
#     with backslashes, into an archive named in the three scripts, whose first page is left
#     out to come from the loose data\ folder beside it; tarnholm.exe D:\...\<that archive>
#     (what Explorer passes for a dropped file) shows that report, page 1 from the loose file;
#   - started from another, empty folder without REPORT, it shows the report beside itself.
# Nothing is created in the folders it starts in or reads from.
# Usage: command_line_test.sh <build> <zip> <Linux vsk> <e2e_expect> <version> <screenshots>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: command_line_test.sh <build> <zip> <Linux vsk> <e2e_expect> <version> <screenshots>"
build=${1:?$usage}
zip=${2:?$usage}
vsk=${3:?$usage}
expect=${4:?$usage}
version=${5:?$usage}
shots=${6:?$usage}

wine_test_init "$build" Xvfb evilwm xdotool xprop import convert unzip

# Drive D: of the Wine prefix is a folder of this test, gone again at the end.
drive_d="$build/wine/prefix/dosdevices/d:"
mkdir "$E2E_WORK/d"
ln -sfn "$E2E_WORK/d" "$drive_d" || e2e_fail "cannot map drive D:"
trap 'rm -f "$drive_d"; e2e_cleanup' EXIT

# The zip unpacked into a folder named in the three scripts.
app="$E2E_WORK/Zoë Fête/Πάρτι 祭り"
wine_unzip "$zip" "$app"
start="$E2E_WORK/start"
mkdir "$start"

# Fails unless folder $1 holds exactly the names $2 (one line each, sorted; "" for none).
expect_holds() {
    local held
    held=$(ls -A "$1" | LC_ALL=C sort)
    [ "$held" = "$2" ] || e2e_fail "$1 holds '$(echo $held)', not '$(echo $2)'"
}

# Closes every message box of the viewer (its caption is the viewer's title); true when there
# was one.
close_boxes() {
    local box found=1
    for box in $(xdotool search --all --onlyvisible --name "^$TITLE\$" 2>/dev/null); do
        e2e_key "$box" Return
        found=0
    done
    return $found
}

# Runs tarnholm.exe in the start folder with its streams in out.txt and err.txt (line ends as
# on Linux); the status goes to STATUS. A run that waits on a message box fails.
run_with_streams() {
    (cd "$start" && exec "$WINE_RUN" "$build" "$app/tarnholm.exe" "$@") >"$E2E_WORK/out.raw" \
        2>"$E2E_WORK/err.raw" &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
    if ! e2e_wait_exit 20; then
        close_boxes && e2e_fail "tarnholm.exe $*: a message box waited, though the streams reach the user"
        e2e_fail "tarnholm.exe $*: did not end"
    fi
    STATUS=$E2E_STATUS
    tr -d '\r' <"$E2E_WORK/out.raw" >"$E2E_WORK/out.txt"
    tr -d '\r' <"$E2E_WORK/err.raw" >"$E2E_WORK/err.txt"
}

# One command line with streams: its status, standard output (a leading ~ makes it a grep
# pattern) and the exact standard error ("" for none).
expect_streams() {
    local want_status=$1 want_out=$2 want_err=$3
    shift 3
    run_with_streams "$@"
    [ "$STATUS" -eq "$want_status" ] || e2e_fail "tarnholm.exe $*: status $STATUS, not $want_status"
    if [ "${want_out:0:1}" = "~" ]; then
        grep -q -- "${want_out:1}" "$E2E_WORK/out.txt" ||
            e2e_fail "tarnholm.exe $*: no '${want_out:1}' in standard output: $(cat "$E2E_WORK/out.txt")"
    else
        [ "$(cat "$E2E_WORK/out.txt")" = "$want_out" ] ||
            e2e_fail "tarnholm.exe $*: standard output is '$(cat "$E2E_WORK/out.txt")', not '$want_out'"
    fi
    [ "$(cat "$E2E_WORK/err.txt")" = "$want_err" ] ||
        e2e_fail "tarnholm.exe $*: standard error is '$(cat "$E2E_WORK/err.txt")', not '$want_err'"
    expect_holds "$start" ""
    e2e_log "tarnholm.exe $*: status $STATUS, answered on the streams"
}

# --- The standard streams ------------------------------------------------------------------
hint="(tarnholm --help shows the usage)"
expect_streams 0 "tarnholm $version" "" --version
expect_streams 0 "~^Usage: tarnholm .*\[REPORT\]$" "" --help
expect_streams 0 "~installed with the program: Z:.*\\\\Zoë Fête\\\\Πάρτι 祭り$" "" --help
expect_streams 2 "" "tarnholm: unknown option '--bogus' $hint" --bogus
expect_streams 2 "" "tarnholm: 'D:\\Fête\\Ωμέγα\\無.vsk': no such file or folder" 'D:\Fête\Ωμέγα\無.vsk'

# --- No stream, no console: a message box ----------------------------------------------------
# Wine's start runs the program detached, with no standard handles, as Explorer does.
expect_box() {
    local want_status=$1 box
    shift
    e2e_start_app_in "$start" "$WINE_RUN" "$build" start /wait /unix "$app/tarnholm.exe" "$@"
    box=$(e2e_wait_window --name "$TITLE") || e2e_fail "tarnholm.exe $* from Explorer: no message box"
    e2e_screenshot "$shots/windows-box-${1#--}.png" "$box"
    e2e_key "$box" Return
    e2e_wait_exit 10 || e2e_fail "tarnholm.exe $* from Explorer: did not end after OK"
    [ "$E2E_STATUS" -eq "$want_status" ] ||
        e2e_fail "tarnholm.exe $* from Explorer: status $E2E_STATUS, not $want_status"
    e2e_log "tarnholm.exe $* from Explorer: a message box, status $E2E_STATUS"
}
mkdir -p "$shots"
expect_box 0 --version
expect_box 2 --bogus

# --- A report on drive D:, named in three scripts, made by vsk.exe ---------------------------
report_dir='D:\Fête 2024\Πάρτι'
report_unix="$E2E_WORK/d/Fête 2024/Πάρτι"
entries_unix="$E2E_WORK/d/Fête 2024/entries"
mkdir -p "$report_unix/data"
"$WINE_RUN" "$build" "$app/vsk.exe" extract "$app/data.vsk" 'D:\Fête 2024\entries' ||
    e2e_fail "vsk.exe cannot extract into D:"
mapfile -t names < <(cd "$entries_unix" && ls | grep -vx page01.tga)
[ ${#names[@]} -gt 10 ] || e2e_fail "only ${#names[@]} entries extracted"
paths=()
for name in "${names[@]}"; do paths+=('D:\Fête 2024\entries\'"$name"); done
"$WINE_RUN" "$build" "$app/vsk.exe" pack -m stored -o "$report_dir\\祭り.vsk" "${paths[@]}" ||
    e2e_fail "vsk.exe cannot pack into $report_dir"
# Page 1 comes loose from data\, and shows the credits picture.
cp "$entries_unix/credits.tga" "$report_unix/data/page01.tga"
# What the viewer must show: the same entries, page 1 among them, in one archive.
mkdir "$E2E_WORK/expected"
cp "$entries_unix"/* "$E2E_WORK/expected/"
cp "$entries_unix/credits.tga" "$E2E_WORK/expected/page01.tga"
(cd "$E2E_WORK/expected" && "$vsk" pack -m stored -o ../expected.vsk ./*) ||
    e2e_fail "the Linux vsk cannot pack the expected report"

# Runs the viewer from folder $1 with the remaining arguments; Run in the Configuration dialog
# with Fullscreen off; the window must show the instructions and, after Right, page 1 as
# composed from $E2E_ARCHIVE; Escape ends it with status 0.
run_viewer() {
    local folder=$1 config viewer
    shift
    e2e_start_app_in "$folder" "$WINE_RUN" "$build" "$app/tarnholm.exe" "$@"
    config=$(e2e_wait_window --name Configuration) || e2e_fail "tarnholm.exe $*: no dialog"
    e2e_key "$config" Tab space Return
    viewer=$(e2e_wait_window --name "$TITLE") || e2e_fail "tarnholm.exe $*: no viewer"
    E2E_SHOT_OF=$viewer
    e2e_wait_screen frame "$START_TIMEOUT" "tarnholm.exe $*: start" --band instructions.tga \
        --lit none
    e2e_key "$viewer" Right
    e2e_wait_screen frame "$KEY_TIMEOUT" "tarnholm.exe $*: Right" --band page01.tga --lit 0
    e2e_key "$viewer" Escape
    e2e_wait_exit 10 || e2e_fail "tarnholm.exe $*: did not end within 10 seconds of Escape"
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "tarnholm.exe $*: exit status $E2E_STATUS"
    E2E_SHOT_OF=root
}

E2E_EXPECT=$expect
E2E_SHOTS=$shots
E2E_ARCHIVE="$E2E_WORK/expected.vsk"
run_viewer "$start" "$report_dir\\祭り.vsk"
expect_holds "$start" ""
expect_holds "$report_unix" "$(printf 'data\n祭り.vsk')"
expect_holds "$report_unix/data" "page01.tga"
e2e_log "PASS: the report on D: named in three scripts, page 1 from its loose folder"

# --- Without REPORT, from an empty folder: the report beside tarnholm.exe ------------------
elsewhere="$E2E_WORK/Ελλάδα 空"
mkdir "$elsewhere"
E2E_ARCHIVE="$app/data.vsk"
run_viewer "$elsewhere"
expect_holds "$elsewhere" ""
expect_holds "$app" "$(printf 'README.txt\ndata.vsk\nfonts\nlicenses\ntarnholm-make.exe\ntarnholm.exe\nvsk.exe')"
e2e_log "PASS: the command line of the zip's programs under Wine"
