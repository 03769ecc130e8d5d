#!/usr/bin/env bash
# The capture, run as a user runs it, without a display, on a small report made here with
# tarnholm-make (two written pages, three photographs, one song taken from the sample report):
#   - a lossless video (FFV1 and FLAC in Matroska) of a short tour: ffprobe's account of its
#     streams, size, frame rate, frame count and duration; chosen frames equal, pixel for pixel,
#     the frames composed from the archive with the flares at the video's time of each; the
#     sound track equals libopenmpt's own rendering of song 1 after the loading screen's frame
#     of silence; the same command again gives the same frames and samples;
#   - a key list that ends on the music page with Tab: the fast pulse and the silence of the
#     missing hidden song from the frame after the one that handled the key;
#   - the same tour at --size 1280x720: the frame scaled to fit between black bars;
#   - an H.264 video: ffprobe's account, and every frame decodes without an error;
#   - Ctrl+C in the middle of a longer one: status 130 and a file that plays;
#   - a full disk (a file name leading to /dev/full): status 1, one line naming the partial file;
#   - bad input (an archive that is none, an unknown extension, a missing key list): status 2,
#     one line, no file.
# Usage: capture_test.sh <tarnholm> <e2e_expect> <tarnholm-make> <vsk> <sample data.vsk>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: capture_test.sh <tarnholm> <e2e_expect> <tarnholm-make> <vsk> <sample data.vsk>"
app=${1:?$usage}
expect=${2:?$usage}
make=${3:?$usage}
vsk=${4:?$usage}
sample=${5:?$usage}
e2e_require ffmpeg ffprobe convert
e2e_init
work=$E2E_WORK

# The report: tarnholm-make fills the eleven pages with a closing page and blank ones.
folder=$work/report
mkdir -p "$folder/photos" "$folder/songs"
printf 'title: Capture Test\nsubtitle: THE TEST REPORT\ndates: Here, today\nfooter: the test\n\n# One\nThe first page.\n\n# Two\nThe second page.\n' >"$folder/report.txt"
printf 'code: someone\nmusic: someone else\n' >"$folder/credits.txt"
for colour in red green blue; do
    convert -size 320x240 "gradient:$colour-white" "$folder/photos/$colour.jpg" ||
        e2e_fail "convert cannot make a photograph"
done
"$vsk" cat "$sample" kav_dot.xm >"$folder/songs/song.xm" || e2e_fail "no song in $sample"
archive=$work/capture.vsk
"$make" "$folder" -o "$archive" >"$work/make.log" 2>&1 || e2e_fail "tarnholm-make: $(cat "$work/make.log")"

# With --tour=0.1 (pages 100 ms, photographs 50 ms) the clock, 1000/60 ms a frame after the
# loading screen's, gives these stops: the instructions, the pages from frame 7 (one every 6
# frames), the photographs from frame 73 (every 3), the credits from 82, the music page from
# 88, and the Escape handled in frame 93: 94 frames.
frames=94
# frame  what the band shows     the lit button
chosen=(
    "3 --band instructions.tga --lit none"
    "10 --band page01.tga --lit 0"
    "16 --band page02.tga --lit 0"
    "70 --band page11.tga --lit 0"
    "74 --picture 1.jpg --lit 1"
    "77 --picture 2.jpg --lit 1"
    "80 --picture 3.jpg --lit 1"
    "85 --band credits.tga --lit 2"
    "93 --band music.tga --lit 3"
)

# capture NAME ARGS...: runs the program in the work folder; status in STATUS, standard error in
# NAME.err.
capture() {
    local name=$1
    shift
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$app" "$@") >"$work/$name.out" 2>"$work/$name.err"
    STATUS=$?
}

# probe FILE ENTRIES [STREAMS]: ffprobe's values as key=value lines, of the streams v or a.
probe() {
    ffprobe -v error -count_frames ${3:+-select_streams "$3"} -show_entries "$2" \
        -of default=noprint_wrappers=1 "$1"
}

# expect_probe FILE ENTRIES STREAMS WANT: ffprobe's values, on one line, are WANT.
expect_probe() {
    local file=$1 entries=$2 streams=$3 want=$4 got
    got=$(probe "$file" "$entries" "$streams" | tr '\n' ' ')
    [ "$got" = "$want" ] || e2e_fail "$file: ffprobe says '$got', not '$want'"
    e2e_log "$(basename "$file"): $got"
}

# expect_frames VIDEO NAME "FRAME ARGS"...: each FRAME of VIDEO (taken as NAME-01.ppm, ...) is,
# pixel for pixel, the frame e2e_expect composes from the archive with ARGS, the flares at the
# video's time of that frame.
expect_frames() {
    local video=$1 name=$2 select="" entry frame args shot at result n=1
    shift 2
    for entry in "$@"; do
        select="$select+eq(n\\,${entry%% *})"
    done
    ffmpeg -v error -i "$video" -vf "select=${select#+}" -fps_mode passthrough -pix_fmt rgb24 \
        "$work/$name-%02d.ppm" || e2e_fail "ffmpeg cannot take the chosen frames of $video"
    for entry in "$@"; do
        read -r frame args <<<"$entry"
        shot=$(printf '%s/%s-%02d.ppm' "$work" "$name" "$n")
        at=$(awk -v f="$frame" 'BEGIN { printf "%.10f", (f - 1) / 60 }')
        # shellcheck disable=SC2086 # the words of args
        result=$("$expect" frame "$archive" "$shot" $args --at "$at" \
            --diff "$work/$name-diff-$frame.ppm") ||
            e2e_fail "$name frame $frame is not $args with the flares at $at s: $result"
        e2e_log "$name frame $frame: $result"
        n=$((n + 1))
    done
}

# --- Bad input: refused before any work ---------------------------------------------------
printf 'not an archive at all, but long enough to be read as one' >"$work/bad.vsk"
for args in "--capture bad.mp4 bad.vsk" "--capture bad.xyz $archive" \
    "--capture bad.mp4 --keys missing.txt $archive"; do
    # shellcheck disable=SC2086 # the words of args
    capture bad --capture ${args#--capture }
    [ "$STATUS" -eq 2 ] || e2e_fail "tarnholm $args ended with $STATUS, not 2"
    [ "$(wc -l <"$work/bad.err")" -eq 1 ] || e2e_fail "tarnholm $args said: $(cat "$work/bad.err")"
    [ ! -e "$work/bad.mp4" ] && [ ! -e "$work/bad.xyz" ] || e2e_fail "tarnholm $args made a file"
    e2e_log "tarnholm $args: $(cat "$work/bad.err")"
done

# --- The lossless video --------------------------------------------------------------------
capture lossless --capture lossless.mkv --lossless --tour=0.1 "$archive"
[ "$STATUS" -eq 0 ] || e2e_fail "the lossless capture ended with $STATUS: $(cat "$work/lossless.err")"
grep -q "^tarnholm: wrote '$work/lossless.mkv': 0:01.6, $frames frames of 800x600 at 60 a second, FFV1 and FLAC in Matroska" \
    "$work/lossless.err" || e2e_fail "no summary: $(tail -n1 "$work/lossless.err")"
[ ! -s "$work/lossless.out" ] || e2e_fail "the capture wrote on standard output"
mkv=$work/lossless.mkv
expect_probe "$mkv" "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames" v \
    "codec_name=ffv1 width=800 height=600 pix_fmt=bgr0 r_frame_rate=60/1 nb_read_frames=$frames "
expect_probe "$mkv" "stream=codec_name,sample_rate,channels" a \
    "codec_name=flac sample_rate=48000 channels=2 "
duration=$(probe "$mkv" format=duration | cut -d= -f2)
awk -v d="$duration" -v f="$frames" 'BEGIN { exit !(d > f / 60 - 0.02 && d < f / 60 + 0.02) }' ||
    e2e_fail "the video lasts $duration s, not $frames frames"

expect_frames "$mkv" lossless "${chosen[@]}"

ffmpeg -v error -i "$mkv" -map 0:a -f s16le -acodec pcm_s16le "$work/sound.raw" ||
    e2e_fail "ffmpeg cannot decode the sound track"
[ "$(stat -c %s "$work/sound.raw")" -eq $((frames * 800 * 4)) ] ||
    e2e_fail "the sound track holds $(stat -c %s "$work/sound.raw") bytes, not $((frames * 800 * 4))"
result=$("$expect" sound "$archive" "$work/sound.raw" 1 800) || e2e_fail "sound track: $result"
e2e_log "sound track: $result"

capture again --capture again.mkv --lossless --tour=0.1 "$archive"
[ "$STATUS" -eq 0 ] || e2e_fail "the second capture ended with $STATUS"
ffmpeg -v error -i "$mkv" -f framemd5 "$work/first.md5" &&
    ffmpeg -v error -i "$work/again.mkv" -f framemd5 "$work/again.md5" ||
    e2e_fail "ffmpeg cannot sum the frames"
cmp -s <(grep -v '^#' "$work/first.md5") <(grep -v '^#' "$work/again.md5") ||
    e2e_fail "the same command made other frames or samples"
e2e_log "the same command again: the same $(grep -vc '^#' "$work/first.md5") frames and sound frames"

# --- A key list: the music page, then Tab: the hidden song (absent here: silence) and the fast
# pulse from the frame after the one that handled it ------------------------------------------
printf '# the music page, then the hidden song\n0.1 Enter\n0.2 Down\n0.2 down\n0.2 DOWN\n\n0.5 Tab  # frame 30 handles it\n1 Escape\n' \
    >"$work/keys.txt"
capture keys --capture keys.mkv --lossless --keys keys.txt "$archive"
[ "$STATUS" -eq 0 ] || e2e_fail "the key list's capture ended with $STATUS: $(cat "$work/keys.err")"
expect_probe "$work/keys.mkv" "stream=nb_read_frames" v "nb_read_frames=61 "
expect_frames "$work/keys.mkv" keys "14 --band credits.tga --lit 2 --pulse normal" \
    "30 --band music.tga --lit 3 --pulse normal" "31 --band music.tga --lit 3 --pulse fast" \
    "45 --band music.tga --lit 3 --pulse fast"
ffmpeg -v error -i "$work/keys.mkv" -map 0:a -f s16le -acodec pcm_s16le "$work/keys.raw" ||
    e2e_fail "ffmpeg cannot decode the key list's sound track"
result=$("$expect" sound "$archive" "$work/keys.raw" 1 800 $((31 * 800))) ||
    e2e_fail "the key list's sound track: $result"
e2e_log "keys.mkv sound track: $result"

# --- The frame scaled to a larger size -----------------------------------------------------
capture scaled --capture scaled.mkv --lossless --size 1280x720 --tour=0.1 "$archive"
[ "$STATUS" -eq 0 ] || e2e_fail "the scaled capture ended with $STATUS: $(cat "$work/scaled.err")"
expect_probe "$work/scaled.mkv" "stream=width,height" v "width=1280 height=720 "
ffmpeg -v error -i "$work/scaled.mkv" -vf "select=eq(n\\,10)" -fps_mode passthrough -pix_fmt rgb24 \
    "$work/scaled-%02d.ppm" || e2e_fail "ffmpeg cannot take frame 10 of the scaled video"
result=$("$expect" fit "$archive" "$work/scaled-01.ppm" --band page01.tga --lit 0) ||
    e2e_fail "the scaled frame 10: $result"
e2e_log "scaled frame 10: $result"

# --- H.264 ---------------------------------------------------------------------------------
capture h264 --capture h264.mp4 --tour=0.1 "$archive"
[ "$STATUS" -eq 0 ] || e2e_fail "the H.264 capture ended with $STATUS: $(cat "$work/h264.err")"
expect_probe "$work/h264.mp4" "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames" v \
    "codec_name=h264 width=800 height=600 pix_fmt=yuv420p r_frame_rate=60/1 nb_read_frames=$frames "
expect_probe "$work/h264.mp4" "stream=codec_name,sample_rate,channels" a \
    "codec_name=aac sample_rate=48000 channels=2 "
ffmpeg -v error -xerror -i "$work/h264.mp4" -f null - 2>"$work/decode.err" ||
    e2e_fail "the H.264 video does not decode: $(cat "$work/decode.err")"
[ ! -s "$work/decode.err" ] || e2e_fail "decoding the H.264 video said: $(cat "$work/decode.err")"
e2e_log "h264.mp4: every frame decodes"

# --- Ctrl+C --------------------------------------------------------------------------------
(cd "$work" && exec env -u DISPLAY "$app" --capture stopped.mp4 --tour=3 "$archive") \
    >/dev/null 2>"$work/stopped.err" &
pid=$!
E2E_PIDS+=("$pid")
e2e_poll 60 grep -q "frames" "$work/stopped.err" || e2e_fail "the long capture shows no progress"
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" -eq 130 ] || e2e_fail "Ctrl+C ended the capture with $status, not 130"
grep -q "^tarnholm: stopped: '$work/stopped.mp4' holds the first " "$work/stopped.err" ||
    e2e_fail "no word of the stop: $(tail -n1 "$work/stopped.err")"
ffmpeg -v error -xerror -i "$work/stopped.mp4" -f null - 2>"$work/stopped-decode.err" &&
    [ ! -s "$work/stopped-decode.err" ] ||
    e2e_fail "the stopped video does not play: $(cat "$work/stopped-decode.err")"
made=$(probe "$work/stopped.mp4" stream=nb_read_frames v | cut -d= -f2)
[ "$made" -gt 0 ] || e2e_fail "the stopped video holds no frame"
e2e_log "Ctrl+C: $(tail -n1 "$work/stopped.err")"

# --- A full disk ---------------------------------------------------------------------------
if [ -w /dev/full ]; then
    ln -s /dev/full "$work/full.mkv"
    capture full --capture full.mkv --lossless --tour=0.1 "$archive"
    [ "$STATUS" -eq 1 ] || e2e_fail "a full disk ended the capture with $STATUS, not 1"
    grep -q "^tarnholm: writing '$work/full.mkv' failed after .*No space left on device; the partial file '$work/full.mkv' is left as it is$" \
        "$work/full.err" || e2e_fail "no word of the full disk: $(tail -n1 "$work/full.err")"
    e2e_log "a full disk: $(tail -n1 "$work/full.err")"
fi

e2e_log "PASS"
