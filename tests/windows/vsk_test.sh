#!/usr/bin/env bash
# vsk.exe under Wine against the Linux vsk: the sample report's entries packed by both, at the
# same SOURCE_DATE_EPOCH, give the same bytes, for each method; so do files in a folder named
# in three scripts (Latin with accents, Greek, CJK) whose own names are in those scripts, packed
# into an archive so named, which vsk.exe extracts again under the same names; vsk.exe verify
# accepts the sample report and refuses a damaged copy.
# Usage: vsk_test.sh <build> <vsk.exe> <Linux vsk> <data.vsk>
set -uo pipefail
. "$(dirname "$0")/lib.sh"

usage="usage: vsk_test.sh <build> <vsk.exe> <Linux vsk> <data.vsk>"
build=${1:?$usage}
vsk_exe=${2:?$usage}
vsk=${3:?$usage}
archive=${4:?$usage}

wine_test_init "$build"
mkdir "$E2E_WORK/entries"
"$vsk" extract "$archive" "$E2E_WORK/entries" || e2e_fail "the Linux vsk cannot extract $archive"
cd "$E2E_WORK/entries"
mapfile -t names < <(ls)
[ ${#names[@]} -gt 10 ] || e2e_fail "only ${#names[@]} entries in $archive"

export SOURCE_DATE_EPOCH=994896000
for method in stored lzw zlib best; do
    "$vsk" pack -m "$method" -o "../linux-$method.vsk" "${names[@]}" ||
        e2e_fail "the Linux vsk cannot pack ($method)"
    "$WINE_RUN" "$build" "$vsk_exe" pack -m "$method" -o "../windows-$method.vsk" "${names[@]}" ||
        e2e_fail "vsk.exe cannot pack ($method)"
    cmp "../linux-$method.vsk" "../windows-$method.vsk" || e2e_fail "the archives differ ($method)"
    echo "vsk_test: $method: the same $(stat -c %s "../windows-$method.vsk") bytes"
done

# Names in three scripts: the folder, the files, the archive. The entries are named in UTF-8
# as on Linux, and extract makes files of the same names.
names_dir="$E2E_WORK/Zoë Fête/Πάρτι 祭り"
mkdir -p "$names_dir"
printf 'Zoë\n' >"$names_dir/Zoë.txt"
printf 'Πάρτι\n' >"$names_dir/Πάρτι.txt"
printf '祭り\n' >"$names_dir/祭り.txt"
cd "$names_dir"
"$vsk" pack -o "../linux-名前.vsk" Zoë.txt Πάρτι.txt 祭り.txt || e2e_fail "the Linux vsk cannot pack the names"
cd "$E2E_WORK"
"$WINE_RUN" "$build" "$vsk_exe" pack -o "Zoë Fête/windows-名前.vsk" "Zoë Fête\Πάρτι 祭り\Zoë.txt" \
    "Zoë Fête/Πάρτι 祭り/Πάρτι.txt" "Zoë Fête\Πάρτι 祭り\祭り.txt" || e2e_fail "vsk.exe cannot pack the names"
cmp "Zoë Fête/linux-名前.vsk" "Zoë Fête/windows-名前.vsk" || e2e_fail "the archives of the names differ"
"$WINE_RUN" "$build" "$vsk_exe" extract "Zoë Fête\windows-名前.vsk" "Zoë Fête\Ωμέγα 終" ||
    e2e_fail "vsk.exe cannot extract the names"
for name in Zoë.txt Πάρτι.txt 祭り.txt; do
    cmp "$names_dir/$name" "$E2E_WORK/Zoë Fête/Ωμέγα 終/$name" || e2e_fail "vsk.exe extracted no $name"
done
echo "vsk_test: names in three scripts: the same archive, extracted under the same names"

cd "$E2E_WORK/entries"
cp "$archive" "$E2E_WORK/data.vsk"
"$WINE_RUN" "$build" "$vsk_exe" verify ../data.vsk || e2e_fail "vsk.exe verify refuses the sample report"
size=$(stat -c %s "$E2E_WORK/data.vsk")
head -c $((size / 2)) "$archive" >"$E2E_WORK/data.vsk"
if "$WINE_RUN" "$build" "$vsk_exe" verify ../data.vsk >"$E2E_WORK/verify.log" 2>&1; then
    e2e_fail "vsk.exe verify accepts an archive cut in half"
fi
echo "vsk_test: PASS"
