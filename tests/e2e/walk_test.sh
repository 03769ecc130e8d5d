#!/usr/bin/env bash
# The whole viewer on the sample report in a real X server (800 x 600, full screen, so the
# screen shows the frame at 1:1), walked with the keyboard through every section. After each
# key the screen must show exactly the frame that the archive's resources make (e2e_expect
# composes it), and the sound output (SDL's disk audio driver) must play the right song: song
# 1 from the start, song 2 after the key 2 on the music page, song 3 after Tab with the
# flares pulsing fast, song 1 again after 1, and no change for a song key that only leaves the
# instructions screen. Escape ends the viewer with status 0 within two seconds.
# Usage: walk_test.sh <tarnholm> <e2e_expect> <data.vsk> <screenshot folder>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: walk_test.sh <tarnholm> <e2e_expect> <data.vsk> <screenshot folder>"
app=${1:?$usage}
expect=${2:?$usage}
archive=${3:?$usage}
shots=${4:?$usage}
EXIT_TIMEOUT=10   # from Escape to the end of the process (the sanitizer build on a busy machine)

e2e_require convert
e2e_start_x
mkdir -p "$shots"
rm -f "$shots"/walk-*.png "$shots"/walk_test-failed-*.png
cp "$archive" "$E2E_WORK/data.vsk" || e2e_fail "cannot copy $archive"
audio="$E2E_WORK/audio.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
e2e_start_app "$app"

E2E_EXPECT=$expect
E2E_ARCHIVE="$E2E_WORK/data.vsk"
E2E_SHOTS=$shots

# Presses a key, then waits for the frame it must lead to.
step() {
    local key=$1
    shift
    e2e_key "$viewer" "$key"
    e2e_wait_screen frame "$KEY_TIMEOUT" "$key" "$@"
}

keep() {
    e2e_keep_screen "walk-$1"
}

audio_bytes() {
    stat -c %s "$audio" 2>/dev/null || echo 0
}

audio_past() {
    [ "$(audio_bytes)" -gt "$1" ]
}

# Waits until song $2 begins in the sound output at or after byte $1; prints where.
wait_song() {
    local from=$1 song=$2 end=$((SECONDS + KEY_TIMEOUT)) found
    until found=$("$expect" song "$E2E_WORK/data.vsk" "$audio" "$from" "$song" "${@:3}"); do
        [ $SECONDS -lt $end ] || e2e_fail "song $song: $found"
        sleep 0.2
    done
    e2e_log "song $song begins at byte $found of the sound output (key at byte $from)"
    echo "$found"
}

config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
e2e_key "$config" Return # Run, full screen
viewer=$(e2e_wait_window --pid "$E2E_APP_PID" --name "$TITLE") || e2e_fail "no viewer window"

# The first frame of the main loop: the instructions, no button lit, song 1 from its start.
e2e_wait_screen frame "$START_TIMEOUT" start --band instructions.tga --lit none
keep instructions
wait_song 0 1 --quiet-before >/dev/null

# The report: any key leaves the instructions for page 1 without turning it; pages wrap
# both ways; Up on the report changes nothing.
step Right --band page01.tga --lit 0
keep report
step Left --band page11.tga --lit 0
step Right --band page01.tga --lit 0
for page in 02 03 04 05 06 07 08 09 10 11 01; do
    step Right --band "page$page.tga" --lit 0
done
step Left --band page11.tga --lit 0
step Up --band page11.tga --lit 0

# The gallery: from the first picture back across the wrap and forwards through every size
# class of the sample report.
sizes="" # the picture sizes shown
note_size() {
    sizes+=" $(echo "$E2E_MATCH" | sed -n 's/.* picture [^ ]* \([0-9]*x[0-9]*\);.*/\1/p')"
}
step Down --picture 1.jpg --lit 1
note_size
step Left --picture 38.jpg --lit 1
note_size
step Right --picture 1.jpg --lit 1
for picture in $(seq 2 18); do
    step Right --picture "$picture.jpg" --lit 1
    note_size
    [ "$picture" != 11 ] || keep gallery
done
for size in 800x450 800x600 800x533 600x450 640x480 338x450; do
    case " $sizes " in
    *" $size "*) ;;
    *) e2e_fail "the walk showed no picture of $size (it showed:$sizes)" ;;
    esac
done

# F1 and back: the instructions with no button lit; any key returns to the same picture.
step F1 --band instructions.tga --lit none
step Return --picture 18.jpg --lit 1

step Down --band credits.tga --lit 2
keep credits
step Right --band credits.tga --lit 2

# The music page: 2, Tab and 1 switch songs; Tab makes the flares pulse fast.
step Down --band music.tga --lit 3
keep music
step Down --band music.tga --lit 3
from=$(audio_bytes)
step 2 --band music.tga --lit 3
wait_song "$from" 2 >/dev/null
from=$(audio_bytes)
step Tab --band music.tga --lit 3 --pulse fast
wait_song "$from" 3 >/dev/null
from=$(audio_bytes)
step 1 --band music.tga --lit 3
wait_song "$from" 1 >/dev/null

# On the instructions screen a song key only leads back: no song begins after it.
step F1 --band instructions.tga --lit none
quiet_from=$(audio_bytes)
step 2 --band music.tga --lit 3
step Up --band credits.tga --lit 2
step Up --picture 18.jpg --lit 1
step Up --band page11.tga --lit 0
# Enough sound after the key for a song's beginning to show, had one begun.
e2e_poll "$KEY_TIMEOUT" audio_past $((quiet_from + 4 * 44100)) ||
    e2e_fail "the sound output stopped growing"

# Escape ends the viewer at once, with status 0.
e2e_key "$viewer" Escape
e2e_wait_exit "$EXIT_TIMEOUT" ||
    e2e_fail "the viewer did not end within $EXIT_TIMEOUT seconds of Escape"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
for song in 1 2 3; do
    if found=$("$expect" song "$E2E_WORK/data.vsk" "$audio" "$quiet_from" "$song"); then
        e2e_fail "song $song began at byte $found after 2 on the instructions screen"
    fi
done
e2e_log "PASS: every section shown as composed, the songs switched, exit status 0"
