#!/usr/bin/env bash
# The zip's tarnholm-make.exe under Wine, unpacked into a folder named in three scripts (Latin
# with accents, Greek, CJK): on a copy of the sample report's folder, so named too, started
# from another folder and finding its fonts in the fonts folder beside it, it writes the very
# archive the Linux tarnholm-make writes (the same SOURCE_DATE_EPOCH); vsk.exe verifies it.
# Without the fonts folder it fails with status 1 and one line that names the font it missed,
# and writes nothing.
# Usage: make_test.sh <build> <zip> <sample folder> <Linux-made data.vsk>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: make_test.sh <build> <zip> <sample folder> <Linux-made data.vsk>"
build=${1:?$usage}
zip=${2:?$usage}
sample=${3:?$usage}
archive=${4:?$usage}

wine_test_init "$build" unzip
app="$E2E_WORK/Zoë Fête/Πάρτι 祭り"
wine_unzip "$zip" "$app"
mkdir "$E2E_WORK/start"
party="$E2E_WORK/Ωμέγα 2024/祭りの報告"
mkdir -p "$party"
cp -r "$sample"/. "$party/" || e2e_fail "cannot copy $sample"

# The sample report's date, as the Linux build makes it.
export SOURCE_DATE_EPOCH=995414400
cd "$E2E_WORK/start"
"$WINE_RUN" "$build" "$app/tarnholm-make.exe" "$party" -o "$party/データ.vsk" >"$E2E_WORK/out.txt" 2>&1 ||
    { cat "$E2E_WORK/out.txt" >&2; e2e_fail "tarnholm-make.exe did not make the report"; }
cmp "$archive" "$party/データ.vsk" || e2e_fail "tarnholm-make.exe wrote another archive than the Linux one"
echo "make_test: the same $(stat -c %s "$archive") bytes as the Linux tarnholm-make"
"$WINE_RUN" "$build" "$app/vsk.exe" verify "$party/データ.vsk" || e2e_fail "vsk.exe verify refuses it"
[ -z "$(ls -A "$E2E_WORK/start")" ] || e2e_fail "the start folder holds $(ls -A "$E2E_WORK/start")"

# Without its fonts.
mv "$app/fonts" "$E2E_WORK/fonts-away"
"$WINE_RUN" "$build" "$app/tarnholm-make.exe" "$party" -o "$party/none.vsk" >"$E2E_WORK/out.txt" \
    2>"$E2E_WORK/err.txt"
status=$?
tr -d '\r' <"$E2E_WORK/err.txt" >"$E2E_WORK/err.lf"
[ "$status" -eq 1 ] || e2e_fail "status $status without the fonts, not 1"
[ "$(wc -l <"$E2E_WORK/err.lf")" -eq 1 ] || e2e_fail "without the fonts it says: $(cat "$E2E_WORK/err.lf")"
grep -qF 'Πάρτι 祭り\fonts' "$E2E_WORK/err.lf" ||
    e2e_fail "without the fonts it does not name the font beside it: $(cat "$E2E_WORK/err.lf")"
[ ! -e "$party/none.vsk" ] || e2e_fail "an archive was written without the fonts"
echo "make_test: without its fonts: $(cat "$E2E_WORK/err.lf")"
echo "make_test: PASS"
