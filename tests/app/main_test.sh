#!/usr/bin/env bash
# Starts the real program in a virtual X server, in an empty program folder of its
# own, closes it the way a session end does, and checks what it leaves behind.
set -euo pipefail
bin_dir=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$bin_dir/velmora" "$work/velmora"

# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb

"$work/velmora" >"$work/app.log" 2>&1 &
app_pid=$!

title="Zandrik - Velmora SW80352 - EtherNet/IP / CAN "
for _ in $(seq 200); do
    if xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; then found=1; break; fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.log")"
    sleep 0.1
done
[ "${found:-0}" = 1 ] || fail "the main window did not appear"

for folder in MASTER PROJECTS LANGUAGE; do
    [ -d "$work/$folder" ] || fail "$folder was not created"
done
[ -e "$work/Velmora.xml" ] && fail "Velmora.xml written before the window closed"

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "exit status $status: $(cat "$work/app.log")"

expected='<Conf_Settings><lastproj><projectname></projectname></lastproj><lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd><lastlang><language>English</language></lastlang><lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update><enable_jump_field_tables>0</enable_jump_field_tables><Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>'
[ -f "$work/Velmora.xml" ] || fail "Velmora.xml was not written at close"
[ "$(cat "$work/Velmora.xml")" = "$expected" ] || fail "Velmora.xml holds: $(cat "$work/Velmora.xml")"
echo "the program started in Xvfb, created its folders and saved its settings at close"
