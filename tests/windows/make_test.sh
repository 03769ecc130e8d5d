#!/usr/bin/env bash
# The zip's tarnholm-make.exe under Wine, unpacked into a folder named in three scripts (Latin
# with accents, Greek, CJK): on a copy of the sample report's folder, so named too, started
# from another folder and finding its fonts in the fonts folder beside it, it writes the very
# archive the Linux tarnholm-make writes (the same SOURCE_DATE_EPOCH); vsk.exe verifies it.
# Without the fonts folder it fails with status 1 and one line that names the font it missed,
# and writes nothing.
# Usage: make_test.sh <build> <zip> <sample folder> <Linux-made data.vsk>
set -uo pipefail
usage="usage: make_test.sh <build> <zip> <sample folder> <Linux-made data.vsk>"
build=${1:?$usage}
zip=${2:?$usage}
sample=${3:?$usage}
archive=${4:?$usage}
run=$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run

fail() {
    echo "make_test: FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d /tmp/tarnholm-make-XXXXXX)
trap 'rm -rf "$work"' EXIT
app="$work/Zoë Fête/Πάρτι 祭り"
mkdir -p "$app" "$work/start"
unzip -q "$zip" -d "$app" || fail "cannot unpack $zip"
party="$work/Ωμέγα 2024/祭りの報告"
mkdir -p "$party"
cp -r "$sample"/. "$party/" || fail "cannot copy $sample"

# The sample report's date, as the Linux build makes it.
export SOURCE_DATE_EPOCH=995414400
cd "$work/start"
"$run" "$build" "$app/tarnholm-make.exe" "$party" -o "$party/データ.vsk" >"$work/out.txt" 2>&1 ||
    { cat "$work/out.txt" >&2; fail "tarnholm-make.exe did not make the report"; }
cmp "$archive" "$party/データ.vsk" || fail "tarnholm-make.exe wrote another archive than the Linux one"
echo "make_test: the same $(stat -c %s "$archive") bytes as the Linux tarnholm-make"
"$run" "$build" "$app/vsk.exe" verify "$party/データ.vsk" || fail "vsk.exe verify refuses it"
[ -z "$(ls -A "$work/start")" ] || fail "the start folder holds $(ls -A "$work/start")"

# Without its fonts.
mv "$app/fonts" "$work/fonts-away"
"$run" "$build" "$app/tarnholm-make.exe" "$party" -o "$party/none.vsk" >"$work/out.txt" \
    2>"$work/err.txt"
status=$?
tr -d '\r' <"$work/err.txt" >"$work/err.lf"
[ "$status" -eq 1 ] || fail "status $status without the fonts, not 1"
[ "$(wc -l <"$work/err.lf")" -eq 1 ] || fail "without the fonts it says: $(cat "$work/err.lf")"
grep -qF 'Πάρτι 祭り\fonts' "$work/err.lf" ||
    fail "without the fonts it does not name the font beside it: $(cat "$work/err.lf")"
[ ! -e "$party/none.vsk" ] || fail "an archive was written without the fonts"
echo "make_test: without its fonts: $(cat "$work/err.lf")"
echo "make_test: PASS"
