#!/usr/bin/env bash
# The Windows zip end to end under Wine, on the Wine session's screen (1024 x 768 with evilwm):
# unpacked into an empty folder, tarnholm.exe shows the Configuration dialog; with Fullscreen
# off, Return opens an 800 x 600 window titled as the viewer, whose frame after Right is report
# page 1 as composed from the zip's data.vsk, while the songs reach SDL's disk audio driver;
# Escape ends with status 0. Then the About box, and the error box for a damaged archive.
# Usage: zip_test.sh <build> <zip> <e2e_expect> <screenshot folder>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: zip_test.sh <build> <zip> <e2e_expect> <screenshot folder>"
build=${1:?$usage}
zip=${2:?$usage}
expect=${3:?$usage}
shots=${4:?$usage}

wine_test_init "$build" Xvfb evilwm xdotool xprop import convert unzip
mkdir -p "$shots"

app="$E2E_WORK/app"
wine_unzip "$zip" "$app"
contents=$(cd "$app" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
want="./README.txt ./data.vsk ./fonts/DejaVuSans-Bold.ttf ./fonts/DejaVuSans.ttf \
./fonts/DejaVuSansMono-Bold.ttf ./fonts/DejaVuSansMono.ttf ./fonts/DejaVuSerif-Bold.ttf \
./fonts/DejaVuSerif.ttf ./fonts/LICENSE.txt ./licenses/SDL2/LICENSE.txt \
./licenses/freetype/FTL.TXT ./licenses/freetype/LICENSE.TXT ./licenses/libjpeg-turbo/LICENSE.md \
./licenses/libjpeg-turbo/README.ijg ./licenses/libopenmpt/LICENSE ./licenses/zlib/copyright \
./tarnholm-make.exe ./tarnholm.exe ./vsk.exe "
[ "$contents" = "$want" ] || e2e_fail "the zip holds $contents"

# Waits for a window by its whole name; prints its id.
window() {
    e2e_wait_window --name "$1" || e2e_fail "no window \"$1\""
}

# --- Run, windowed: page 1 and the songs ---------------------------------------------------
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw
e2e_start_app_in "$app" "$WINE_RUN" "$build" tarnholm.exe
config=$(window Configuration) || exit 1
e2e_screenshot "$shots/windows-configuration.png" "$config"
e2e_key "$config" Tab space Return # Fullscreen off, then Run
viewer=$(window "$TITLE") || exit 1
geometry=$(xdotool getwindowgeometry "$viewer" | awk '/Geometry/ {print $2}')
[ "$geometry" = 800x600 ] || e2e_fail "the window is $geometry, not 800x600"
E2E_EXPECT=$expect
E2E_ARCHIVE="$app/data.vsk"
E2E_SHOTS=$shots
E2E_SHOT_OF=$viewer
e2e_wait_screen frame "$START_TIMEOUT" start --band instructions.tga --lit none
e2e_key "$viewer" Right
e2e_wait_screen frame "$KEY_TIMEOUT" Right --band page01.tga --lit 0
e2e_keep_screen windows-report
found=""
end=$((SECONDS + KEY_TIMEOUT))
until found=$("$expect" song "$app/data.vsk" "$app/audio.raw" 0 1 --quiet-before); do
    [ $SECONDS -lt $end ] || e2e_fail "song 1: $found"
    sleep 0.2
done
e2e_log "song 1 begins at byte $found of the disk audio driver's file"
e2e_key "$viewer" Escape
e2e_wait_exit 10 || e2e_fail "the viewer did not end within 10 seconds of Escape"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE

# --- The About box -------------------------------------------------------------------------
e2e_start_app_in "$app" "$WINE_RUN" "$build" tarnholm.exe
config=$(window Configuration) || exit 1
e2e_key "$config" Tab Tab Tab space # Fullscreen, Quit, About
about=$(window About) || exit 1
e2e_screenshot "$shots/windows-about.png" "$about"
e2e_key "$about" Return
e2e_poll 5 eval '! e2e_window_shown --name About' || e2e_fail "Return left the About box open"
config=$(window Configuration) || exit 1
e2e_key "$config" Escape
e2e_wait_exit 10 || e2e_fail "Escape in the Configuration dialog did not end the program"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after the About box"

# --- A damaged archive ---------------------------------------------------------------------
damaged="$E2E_WORK/damaged"
mkdir "$damaged"
cp "$app/tarnholm.exe" "$damaged/"
printf '[VESSKA]not an archive of this system' >"$damaged/data.vsk"
cp "$damaged/data.vsk" "$E2E_WORK/original.vsk"
e2e_start_app_in "$damaged" "$WINE_RUN" "$build" tarnholm.exe
config=$(window Configuration) || exit 1
e2e_key "$config" Return
box=$(window Error) || exit 1
e2e_screenshot "$shots/windows-archive-error.png" "$box"
e2e_window_shown --name "$TITLE" && e2e_fail "the viewer opened"
e2e_key "$box" Return
e2e_wait_exit 10 || e2e_fail "OK in the error box did not end the program"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after the error box"
cmp -s "$damaged/data.vsk" "$E2E_WORK/original.vsk" || e2e_fail "the archive was changed"
e2e_log "PASS: the zip's viewer under Wine"
