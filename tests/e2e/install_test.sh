#!/usr/bin/env bash
# cmake --install into a fresh prefix: the viewer, vsk, tarnholm-make (which makes the
# installed sample report again from the build's sample folder), the sample report under
# share/tarnholm, the desktop entry and the 32 x 32 icon land where the desktop looks for
# them; the entry (which passes a dropped file on with %f) starts the installed viewer in the
# report's folder, which shows the report's instructions screen, and Escape ends it with
# status 0.
# Usage: install_test.sh <cmake> <build folder> <e2e_expect>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: install_test.sh <cmake> <build folder> <e2e_expect>"
cmake=${1:?$usage}
build=${2:?$usage}
expect=${3:?$usage}

e2e_require convert identify desktop-file-validate rsvg-convert
e2e_init
prefix="$E2E_WORK/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"

for file in bin/tarnholm bin/vsk bin/tarnholm-make; do
    [ -x "$prefix/$file" ] || e2e_fail "$file is not installed as a program"
done
report="$prefix/share/tarnholm"
cmp -s "$report/data.vsk" "$build/report/data.vsk" ||
    e2e_fail "share/tarnholm/data.vsk is not the sample report"
"$prefix/bin/vsk" verify "$report/data.vsk" >"$E2E_WORK/vsk.log" 2>&1 ||
    e2e_fail "the installed vsk does not verify the installed report: $(cat "$E2E_WORK/vsk.log")"
SOURCE_DATE_EPOCH=995414400 "$prefix/bin/tarnholm-make" "$build/report/sample" \
    -o "$E2E_WORK/remade.vsk" >"$E2E_WORK/make.log" 2>&1 ||
    e2e_fail "the installed tarnholm-make failed: $(cat "$E2E_WORK/make.log")"
cmp -s "$E2E_WORK/remade.vsk" "$report/data.vsk" ||
    e2e_fail "the installed tarnholm-make does not make the installed sample report again"

icon="$prefix/share/icons/hicolor/32x32/apps/tarnholm.png"
[ -f "$icon" ] || e2e_fail "no icon in the hicolor theme"
[ "$(identify -format '%m %wx%h' "$icon")" = "PNG 32x32" ] || e2e_fail "the icon is not a 32x32 PNG"
"$expect" icon "$E2E_WORK/icon.rgba" || e2e_fail "e2e_expect icon failed"
convert "$icon" -depth 8 rgba:"$E2E_WORK/installed.rgba" || e2e_fail "cannot read the icon"
cmp -s "$E2E_WORK/icon.rgba" "$E2E_WORK/installed.rgba" ||
    e2e_fail "the installed icon is not the viewer's icon"
# The larger sizes: whole multiples repeat each pixel of the icon, 48 averages them.
for size in 48 64 128; do
    file="$prefix/share/icons/hicolor/${size}x${size}/apps/tarnholm.png"
    [ "$(identify -format '%m %wx%h' "$file" 2>/dev/null)" = "PNG ${size}x${size}" ] ||
        e2e_fail "no ${size}x${size} PNG icon"
done
convert "$prefix/share/icons/hicolor/64x64/apps/tarnholm.png" -sample 32x32 -depth 8 \
    rgba:"$E2E_WORK/halved.rgba" || e2e_fail "cannot read the 64x64 icon"
cmp -s "$E2E_WORK/icon.rgba" "$E2E_WORK/halved.rgba" ||
    e2e_fail "the 64x64 icon is not the icon's pixels doubled"
svg="$prefix/share/icons/hicolor/scalable/apps/tarnholm.svg"
rsvg-convert -w 32 -h 32 "$svg" -o "$E2E_WORK/svg.png" 2>/dev/null &&
    convert "$E2E_WORK/svg.png" -depth 8 rgba:"$E2E_WORK/svg.rgba" || e2e_fail "no scalable icon"
cmp -s "$E2E_WORK/icon.rgba" "$E2E_WORK/svg.rgba" ||
    e2e_fail "the scalable icon drawn at 32 x 32 is not the icon"
mime="$prefix/share/mime/packages/tarnholm.xml"
grep -q 'type="application/x-vessko-archive"' "$mime" 2>/dev/null &&
    grep -q 'pattern="\*.vsk"' "$mime" || e2e_fail "no type for report archives"

# The desktop entry: one value per key.
entry="$prefix/share/applications/tarnholm.desktop"
[ -f "$entry" ] || e2e_fail "no desktop entry"
key() {
    sed -n "s/^$1=//p" "$entry"
}
[ "$(head -n1 "$entry")" = "[Desktop Entry]" ] || e2e_fail "the entry has no [Desktop Entry] group"
[ "$(key Type)" = Application ] || e2e_fail "Type is not Application"
[ "$(key Name)" = "$TITLE" ] || e2e_fail "Name is '$(key Name)'"
[ "$(key Exec)" = "$prefix/bin/tarnholm %f" ] || e2e_fail "Exec is '$(key Exec)'"
[ "$(key Path)" = "$report" ] || e2e_fail "Path is '$(key Path)', not the report's folder"
[ "$(key Icon)" = tarnholm ] || e2e_fail "Icon is '$(key Icon)'"
[ "$(key Terminal)" = false ] || e2e_fail "Terminal is '$(key Terminal)'"
[ "$(key MimeType)" = "application/x-vessko-archive;" ] || e2e_fail "MimeType is '$(key MimeType)'"
desktop-file-validate "$entry" || e2e_fail "desktop-file-validate refuses the entry"

# Started as the desktop starts it without a file: the command of Exec, %f left out, in the
# folder of Path.
e2e_start_x
E2E_EXPECT=$expect
E2E_ARCHIVE="$report/data.vsk"
e2e_start_app_in "$(key Path)" "$(key Exec | sed 's/ %f$//')"
config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
e2e_key "$config" Return
viewer=$(e2e_wait_window --pid "$E2E_APP_PID" --name "$TITLE") || e2e_fail "no viewer window"
e2e_wait_screen frame "$START_TIMEOUT" start --band instructions.tga --lit none
e2e_key "$viewer" Escape
e2e_wait_exit 10 || e2e_fail "the installed viewer did not end within 10 seconds of Escape"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_log "PASS: installed under $prefix, started from its desktop entry"
