#!/usr/bin/env bash
# The Debian package on this machine, as a reader installs it: lintian finds no error or
# warning; apt-get installs it into the machine's root; the installed programs run, the desktop
# entry is valid and opens report archives, the viewer started as the desktop starts it (the
# entry's Exec, no file, an empty folder) shows the installed sample report in Xvfb and creates
# nothing, tarnholm-make builds a report that vsk verifies; apt-get purge then leaves no file or
# folder of the package behind. Needs root.
# Usage: package_test.sh <tarnholm_*.deb> <e2e_expect> [screenshot folder]
set -uo pipefail
. "$(dirname "$0")/../e2e/lib.sh"

usage="usage: package_test.sh <deb> <e2e_expect> [screenshot folder]"
deb=$(realpath "${1:?$usage}")
expect=${2:?$usage}
shots=${3:-}
E2E_NAME=package

[ "$(id -u)" -eq 0 ] || e2e_fail "installing the package needs root"
e2e_require lintian apt-get dpkg-deb desktop-file-validate xdg-mime
e2e_init
export DEBIAN_FRONTEND=noninteractive

purge() {
    apt-get purge -y -q tarnholm >"$E2E_WORK/purge.log" 2>&1
}

# A package left from an earlier run that stopped half-way goes first.
if dpkg-query -W -f='${Status}' tarnholm 2>/dev/null | grep -q installed; then
    purge || e2e_fail "cannot remove the tarnholm package installed before the test"
fi

lintian "$deb" >"$E2E_WORK/lintian.log" 2>&1
grep -v 'running with root privileges' "$E2E_WORK/lintian.log" >&2
if grep -qE '^[EW]: ' "$E2E_WORK/lintian.log"; then
    e2e_fail "lintian reports errors or warnings (above)"
fi

# Every path the package holds, and which of them the machine had before (the shared folders).
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$E2E_WORK/paths"
while read -r path; do
    [ -e "$path" ] && echo "$path"
done <"$E2E_WORK/paths" >"$E2E_WORK/existed"

apt-get install -y -q "$deb" >"$E2E_WORK/install.log" 2>&1 ||
    e2e_fail "apt-get install failed: $(tail -n 5 "$E2E_WORK/install.log")"
trap 'purge; e2e_cleanup' EXIT

version=$(tarnholm --version) || e2e_fail "tarnholm --version failed"
e2e_log "installed: $version"
entry=/usr/share/applications/tarnholm.desktop
desktop-file-validate "$entry" || e2e_fail "desktop-file-validate refuses the entry"
default=$(xdg-mime query default application/x-vessko-archive)
[ "$default" = tarnholm.desktop ] ||
    e2e_fail "report archives open with '$default', not tarnholm.desktop"
# The shared MIME database, rebuilt when the package came, knows report archives by name.
grep -qxF 'application/x-vessko-archive:*.vsk' <(cut -d: -f2- /usr/share/mime/globs2) ||
    e2e_fail "the MIME database does not know *.vsk"

# tarnholm-make on a small folder: one page, one photograph, no songs.
folder="$E2E_WORK/myreport"
mkdir -p "$folder/photos"
cat >"$folder/report.txt" <<'TEXT'
title: Package Party
subtitle: installed from the package
dates: 1-2 May 2026
footer: made by the package test

# Arrival
Everyone came by train.
TEXT
printf 'organisers: the package test\n' >"$folder/credits.txt"
convert -size 640x360 gradient:navy-orange "$folder/photos/1.jpg" ||
    e2e_fail "cannot draw the test photograph"
tarnholm-make "$folder" -o "$E2E_WORK/made.vsk" >"$E2E_WORK/make.log" 2>&1 ||
    e2e_fail "tarnholm-make failed: $(cat "$E2E_WORK/make.log")"
vsk verify "$E2E_WORK/made.vsk" >"$E2E_WORK/verify.log" 2>&1 ||
    e2e_fail "vsk verify refuses the made report: $(cat "$E2E_WORK/verify.log")"

# Started as the desktop starts it without a file: the command of Exec, %f left out, in an
# empty folder.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
command=${exec_line% %f}
empty="$E2E_WORK/empty"
mkdir "$empty"
e2e_start_x
E2E_EXPECT=$expect
E2E_ARCHIVE=/usr/share/tarnholm/data.vsk
E2E_SHOTS=$shots
e2e_start_app_in "$empty" "$command"
config=$(e2e_wait_window --name Configuration) || e2e_fail "no Configuration dialog"
e2e_key "$config" Return
viewer=$(e2e_wait_window --pid "$E2E_APP_PID" --name "$TITLE") || e2e_fail "no viewer window"
e2e_wait_screen frame "$START_TIMEOUT" "installed report" --band instructions.tga --lit none
e2e_key "$viewer" Escape
e2e_wait_exit 10 || e2e_fail "the viewer did not end within 10 seconds of Escape"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ -z "$(ls -A "$empty")" ] || e2e_fail "the viewer created $(ls -A "$empty") in the empty folder"

purge || e2e_fail "apt-get purge failed: $(tail -n 5 "$E2E_WORK/purge.log")"
trap e2e_cleanup EXIT
left=""
while read -r path; do
    if [ -e "$path" ] && ! grep -qxF "$path" "$E2E_WORK/existed"; then
        left="$left $path"
    fi
done <"$E2E_WORK/paths"
[ -z "$left" ] || e2e_fail "purge left behind:$left"
e2e_log "PASS: $(basename "$deb") installs, runs, opens report archives and purges cleanly"
