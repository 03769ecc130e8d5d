#!/usr/bin/env bash
# Runs one scenario of the browser tests (web_test.js) against a built site.
# Usage: run.sh SCENARIO SITE E2E_EXPECT NODE_FOLDER [SHOTS]
#   SITE         the folder the web preset builds (index.html, tarnholm.js, data.vsk, ...)
#   E2E_EXPECT   the native build's e2e_expect, which composes the expected frames and songs
#                (the opening scenario crafts archives with the same build's vsk)
#   NODE_FOLDER  where install_packages.sh put puppeteer-core
#   SHOTS        where captures of failures (and the kept screenshots) go
# Exits 77 (skipped) when a tool is missing: node, Debian's chromium, python3, ImageMagick's
# convert, the packages or e2e_expect. With E2E_NO_SKIP=1 a missing tool fails instead.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: run.sh SCENARIO SITE E2E_EXPECT NODE_FOLDER [SHOTS]"
scenario=${1:?$usage}
site=${2:?$usage}
expect=${3:?$usage}
node_folder=${4:?$usage}
shots=${5:-}

missing() {
    echo "web: $1 is missing" >&2
    [ "${E2E_NO_SKIP:-0}" = 1 ] && exit 1
    exit 77
}
command -v node >/dev/null || missing node
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || missing "chromium (Debian's package)"
command -v python3 >/dev/null || missing python3
command -v convert >/dev/null || missing "convert (ImageMagick)"
[ -d "$node_folder/node_modules/puppeteer-core" ] || missing "puppeteer-core in $node_folder"
[ -x "$expect" ] || missing "e2e_expect of the native build ($expect)"
vsk=$(dirname "$expect")/../../tools/vsk/vsk
[ "$scenario" != opening ] || [ -x "$vsk" ] || missing "vsk of the native build ($vsk)"
[ -f "$site/index.html" ] && [ -f "$site/tarnholm.wasm" ] || {
    echo "web: no site in $site" >&2
    exit 1
}

args=("$scenario" --site "$site" --expect "$expect")
[ -z "$shots" ] || args+=(--shots "$shots")
NODE_PATH="$node_folder/node_modules" exec node "$here/web_test.js" "${args[@]}"
