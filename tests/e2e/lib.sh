# shellcheck shell=bash
# Shell library for the end-to-end tests: a virtual X server with a window manager, the
# program under test, windows found and driven with xdotool, screenshots with ImageMagick.
# Everything started here is stopped again by process id when the script exits.
#
#   . "$(dirname "$0")/lib.sh"
#   e2e_start_x                      # Xvfb 800x600x24 on a free display, with evilwm
#   e2e_start_x 1280x800x24 none     # ... of another size, with no window manager at all
#   e2e_start_app /path/to/tarnholm  # runs in a fresh folder, $E2E_WORK
#   w=$(e2e_wait_window --name Configuration)
#   e2e_key "$w" Return
#   e2e_wait_exit 5 && [ "$E2E_STATUS" -eq 0 ]

E2E_SKIP=77                    # exit status that tells CTest the test was skipped
E2E_TIMEOUT=${E2E_TIMEOUT:-20} # seconds to wait for a window or a server
E2E_WORK=""                    # the test's own folder, removed at exit
E2E_PIDS=()                    # what this script started, in order
E2E_APP_PID=""                 # the program under test
E2E_STATUS=""                  # its exit status, once e2e_wait_exit has seen it end
E2E_EXPECT=""                  # the e2e_expect program, for e2e_wait_screen
E2E_ARCHIVE=""                 # the archive the program shows, for e2e_wait_screen
E2E_SHOTS=""                   # where a failed e2e_wait_screen keeps its pictures
E2E_MATCH=""                   # what e2e_expect said of the last screen that matched
E2E_SHOT_OF=root               # what e2e_wait_screen takes a picture of: root, or a window id
E2E_NAME=${E2E_NAME:-$(basename "$0" .sh)} # names the pictures a failure keeps
TITLE="Tarnholm 2001 Zaridudoduv"  # the viewer's window
START_TIMEOUT=120              # from Run to the viewer's window (the sanitizers are slow)
KEY_TIMEOUT=20                 # from a key to the frame that shows it
e2e_log() {
    echo "e2e: $*" >&2
}

e2e_fail() {
    e2e_log "FAIL: $*"
    if [ -n "$E2E_WORK" ] && [ -f "$E2E_WORK/app.log" ]; then
        e2e_log "program output:"
        sed 's/^/    /' "$E2E_WORK/app.log" >&2
    fi
    exit 1
}

# Skips the test (CTest reports it as skipped) when a tool it needs is missing; with
# E2E_NO_SKIP set (scripts/test sets it) a missing tool fails the test instead.
e2e_require() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            if [ -n "${E2E_NO_SKIP:-}" ]; then
                e2e_fail "$tool is not installed (scripts/install-deps installs it)"
            fi
            e2e_log "SKIP: $tool is not installed (scripts/install-deps installs it)"
            exit $E2E_SKIP
        fi
    done
}

# Stops one process by id: politely, then for good after two seconds.
e2e_stop_pid() {
    local pid=$1 i
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for i in $(seq 20); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# Stops everything started here, newest first, and removes the work folder.
e2e_cleanup() {
    local i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        e2e_stop_pid "${E2E_PIDS[i]}"
    done
    E2E_PIDS=()
    if [ -n "$E2E_WORK" ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_WORK"
    fi
}

e2e_init() {
    E2E_WORK=$(mktemp -d /tmp/tarnholm-e2e-XXXXXX)
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

# Polls a command until it succeeds; fails after $1 seconds.
e2e_poll() {
    local seconds=$1 end
    shift
    end=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

e2e_has_wm() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Starts Xvfb on a free display (the server picks it and says which) and evilwm on it, and
# waits until both are ready. $1: the screen, 800x600x24 unless given; $2: the window manager,
# evilwm unless "none".
e2e_start_x() {
    local screen=${1:-800x600x24} wm=${2:-evilwm}
    e2e_require Xvfb evilwm xdotool xprop import
    [ -n "$E2E_WORK" ] || e2e_init
    local numberfile="$E2E_WORK/display"
    : >"$numberfile"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$numberfile" >"$E2E_WORK/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_poll "$E2E_TIMEOUT" test -s "$numberfile" || e2e_fail "Xvfb did not start"
    DISPLAY=":$(head -n1 "$numberfile")"
    export DISPLAY
    unset WAYLAND_DISPLAY
    if [ "$wm" = none ]; then
        e2e_log "X server $DISPLAY ($screen) with no window manager"
        return 0
    fi
    # The server's one built-in font: evilwm's default font is not there without font packages.
    evilwm -fn fixed >"$E2E_WORK/evilwm.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_poll "$E2E_TIMEOUT" e2e_has_wm || e2e_fail "evilwm did not start on $DISPLAY"
    e2e_log "X server $DISPLAY ($screen) with evilwm"
}

# Starts the program in the work folder, its output kept in app.log.
e2e_start_app() {
    e2e_start_app_in "$E2E_WORK" "$@"
}

# Starts the program in folder $1, its output kept in the work folder's app.log.
e2e_start_app_in() {
    local folder=$1
    shift
    (cd "$folder" && exec "$@") >"$E2E_WORK/app.log" 2>&1 &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
    E2E_STATUS=""
}

# xdotool's search criteria, all of which must hold: --name Configuration (FLTK dialogs),
# --class tarnholm or --pid 123 (SDL windows). A name is matched whole.
e2e_search() {
    local args=()
    while [ $# -gt 0 ]; do
        case $1 in
        --name) args+=(--name "^$2\$"); shift 2 ;;
        *) args+=("$1"); shift ;;
        esac
    done
    xdotool search --all --onlyvisible "${args[@]}" 2>/dev/null | head -n1
}

# Prints the id of the first visible window that matches (criteria as for e2e_search); fails
# after the timeout.
e2e_wait_window() {
    local found="" end=$((SECONDS + E2E_TIMEOUT))
    while [ $SECONDS -lt $end ]; do
        found=$(e2e_search "$@")
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# True when a visible window matches, without waiting.
e2e_window_shown() {
    [ -n "$(e2e_search "$@")" ]
}

# Gives a window the keyboard focus (and the pointer, which evilwm's focus follows).
e2e_focus() {
    local window=$1
    xdotool windowraise "$window" 2>/dev/null
    xdotool mousemove --window "$window" 5 5 2>/dev/null
    xdotool windowfocus --sync "$window" || e2e_fail "cannot focus window $window"
}

# Types keys (xdotool key names: Return, Escape, Tab, space, ...) into a window.
e2e_key() {
    local window=$1
    shift
    e2e_focus "$window"
    xdotool key --delay 50 "$@"
}

# Asks the window manager to close a window, as its close button does (evilwm's key for it
# sends WM_DELETE_WINDOW to the focused window).
e2e_close() {
    e2e_key "$1" ctrl+alt+Escape
}

# Clicks at x, y inside a window.
e2e_click() {
    local window=$1 x=$2 y=$3
    e2e_focus "$window"
    xdotool mousemove --window "$window" "$x" "$y" click 1
}

# Saves a picture of one window, or of the whole screen without a window id.
e2e_screenshot() {
    local file=$1 window=${2:-root}
    import -window "$window" "$file" || e2e_fail "screenshot $file failed"
    e2e_log "screenshot $file"
}

# Waits up to $1 seconds for the program to end; its exit status goes to E2E_STATUS.
e2e_wait_exit() {
    local seconds=$1
    if ! e2e_poll "$seconds" e2e_app_ended; then
        return 1
    fi
    wait "$E2E_APP_PID"
    # shellcheck disable=SC2034 # read by the test scripts
    E2E_STATUS=$?
    return 0
}

# True once the program has ended (gone, or a zombie waiting for e2e_wait_exit to reap it).
e2e_app_ended() {
    local stat
    stat=$(cat "/proc/$E2E_APP_PID/stat" 2>/dev/null) || return 0
    [ -z "$stat" ] && return 0
    stat=${stat##*) }
    [ "${stat%% *}" = Z ]
}

# Waits up to $2 seconds until the screen shows what "e2e_expect $1" checks (frame: exactly
# the frame composed from $E2E_ARCHIVE; fit: that frame scaled to fit the screen) for the
# remaining arguments (--band IMAGE or --picture IMAGE, --lit N, --pulse fast); $3 names the
# wait in messages. On a timeout the last screenshot and a picture of its differences are
# kept in $E2E_SHOTS, and the test fails.
e2e_wait_screen() {
    local check=$1 seconds=$2 label=$3 end shot="$E2E_WORK/screen.ppm"
    shift 3
    end=$((SECONDS + seconds))
    while :; do
        e2e_app_ended && e2e_fail "$label: the program ended"
        rm -f "$E2E_WORK/diff.ppm"
        if import -window "$E2E_SHOT_OF" -depth 8 ppm:"$shot" 2>/dev/null &&
            "$E2E_EXPECT" "$check" "$E2E_ARCHIVE" "$shot" "$@" --diff "$E2E_WORK/diff.ppm" \
                >"$E2E_WORK/expect.log" 2>&1; then
            E2E_MATCH=$(cat "$E2E_WORK/expect.log")
            e2e_log "$label: $E2E_MATCH"
            return 0
        fi
        if [ $SECONDS -ge $end ]; then
            if [ -n "$E2E_SHOTS" ]; then
                mkdir -p "$E2E_SHOTS"
                convert "$shot" "$E2E_SHOTS/$E2E_NAME-failed-screen.png" 2>/dev/null
                convert "$E2E_WORK/diff.ppm" "$E2E_SHOTS/$E2E_NAME-failed-differences.png" \
                    2>/dev/null
                e2e_log "the screen and its differences: $E2E_SHOTS/$E2E_NAME-failed-*.png"
            fi
            e2e_fail "$label: $(cat "$E2E_WORK/expect.log")"
        fi
        sleep 0.1
    done
}

# Keeps the last screenshot e2e_wait_screen took as $E2E_SHOTS/$1.png.
e2e_keep_screen() {
    mkdir -p "$E2E_SHOTS"
    convert "$E2E_WORK/screen.ppm" "$E2E_SHOTS/$1.png" || e2e_fail "cannot keep the screenshot $1"
}
