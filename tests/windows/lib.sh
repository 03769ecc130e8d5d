# shellcheck shell=bash
# Shell library for the Windows build's tests under Wine, on tests/e2e/lib.sh: the build's Wine
# session (scripts/lib/wine-session), whose screen the tests drive, and the zip unpacked.
#
#   . "$(dirname "$0")/lib.sh"
#   wine_test_init "$build" unzip xdotool   # skips unless wine and these are installed
#   wine_unzip "$zip" "$E2E_WORK/app"
#   "$WINE_RUN" "$build" "$E2E_WORK/app/vsk.exe" verify data.vsk

. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# Runs a Windows program in the build's Wine session: "$WINE_RUN" BUILD PROGRAM ARGUMENT...
WINE_RUN=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/wine-run

# Starts the test: skips it unless wine and the tools named after BUILD are installed, makes
# its folder $E2E_WORK (removed at exit), and starts BUILD's Wine session, whose screen
# becomes DISPLAY.
wine_test_init() {
    local build=$1
    shift
    e2e_require wine "$@"
    e2e_init
    "$(dirname "$WINE_RUN")/lib/wine-session" start "$build" || e2e_fail "no Wine session"
    DISPLAY=:$(head -n1 "$build/wine/display")
    export DISPLAY
}

# Unpacks zip $1 into folder $2, which is made here.
wine_unzip() {
    mkdir -p "$2" && unzip -q "$1" -d "$2" || e2e_fail "cannot unpack $1"
}
