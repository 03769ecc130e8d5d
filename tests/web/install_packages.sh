#!/usr/bin/env bash
# Installs the browser tests' npm packages (package.json and package-lock.json beside this
# script: puppeteer-core, pinned) into FOLDER/node_modules with npm ci, unless the same lock
# file was installed there before. puppeteer-core downloads no browser; the tests drive
# Debian's chromium.
# Usage: install_packages.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=${1:?usage: install_packages.sh FOLDER}

if ! command -v npm >/dev/null; then
    echo "install_packages: npm is missing (scripts/install-deps installs it)" >&2
    [ "${E2E_NO_SKIP:-0}" = 1 ] && exit 1
    exit 77
fi
mkdir -p "$folder"
exec 9>"$folder/.lock"
flock 9
if cmp -s "$here/package-lock.json" "$folder/package-lock.json" && [ -d "$folder/node_modules" ]; then
    echo "install_packages: the packages of this lock file are installed in $folder"
    exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$folder/"
rm -rf "$folder/node_modules"
(cd "$folder" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
echo "install_packages: installed $(ls "$folder/node_modules" | wc -l) packages in $folder"
