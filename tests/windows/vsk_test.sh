#!/usr/bin/env bash
# vsk.exe under Wine against the Linux vsk: the sample report's entries packed by both, at the
# same SOURCE_DATE_EPOCH, give the same bytes, for each method; vsk.exe verify accepts the
# sample report and refuses a damaged copy.
# Usage: vsk_test.sh <build> <vsk.exe> <Linux vsk> <data.vsk>
set -uo pipefail
usage="usage: vsk_test.sh <build> <vsk.exe> <Linux vsk> <data.vsk>"
build=${1:?$usage}
vsk_exe=${2:?$usage}
vsk=${3:?$usage}
archive=${4:?$usage}
run=$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run

fail() {
    echo "vsk_test: FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d /tmp/tarnholm-vsk-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/entries"
"$vsk" extract "$archive" "$work/entries" || fail "the Linux vsk cannot extract $archive"
cd "$work/entries"
mapfile -t names < <(ls)
[ ${#names[@]} -gt 10 ] || fail "only ${#names[@]} entries in $archive"

export SOURCE_DATE_EPOCH=994896000
for method in stored lzw zlib best; do
    "$vsk" pack -m "$method" -o "../linux-$method.vsk" "${names[@]}" ||
        fail "the Linux vsk cannot pack ($method)"
    "$run" "$build" "$vsk_exe" pack -m "$method" -o "../windows-$method.vsk" "${names[@]}" ||
        fail "vsk.exe cannot pack ($method)"
    cmp "../linux-$method.vsk" "../windows-$method.vsk" || fail "the archives differ ($method)"
    echo "vsk_test: $method: the same $(stat -c %s "../windows-$method.vsk") bytes"
done

cp "$archive" "$work/data.vsk"
"$run" "$build" "$vsk_exe" verify ../data.vsk || fail "vsk.exe verify refuses the sample report"
size=$(stat -c %s "$work/data.vsk")
head -c $((size / 2)) "$archive" >"$work/data.vsk"
if "$run" "$build" "$vsk_exe" verify ../data.vsk >"$work/verify.log" 2>&1; then
    fail "vsk.exe verify accepts an archive cut in half"
fi
echo "vsk_test: PASS"
