#!/usr/bin/env bash
# The package unpacked into a folder of its own, wherever that lies: its velmora-cli
# compiles a configuration into the same banks as the build's, and its velmora, started
# in a virtual X server with a fresh home folder, comes up in installed mode with its
# icon, creates its data folder there, offers the shipped languages (the first of them,
# chosen from the keyboard, retexts the options dialog) and writes nothing into the
# package's folders.
# Usage: unpacked_package_test.sh PACKAGE_DIR BUILD_BIN_DIR
set -euo pipefail
deb=$(ls "$1"/velmora_*.deb)
build_bin=$2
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

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/velmora
cli=$root/usr/bin/velmora-cli

# --- velmora-cli: the same banks as the build's -----------------------------------
project() {
    local folder=$1
    mkdir -p "$folder"
    printf '%s' '<Par_Gen><Eth_IP1>192</Eth_IP1><Eth_IP2>168</Eth_IP2><Eth_IP3>0</Eth_IP3><Eth_IP4>5</Eth_IP4><Eth_SM1>255</Eth_SM1><Eth_SM2>255</Eth_SM2><Eth_SM3>255</Eth_SM3><Eth_SM4>0</Eth_SM4><Eth_GAT1>192</Eth_GAT1><Eth_GAT2>168</Eth_GAT2><Eth_GAT3>0</Eth_GAT3><Eth_GAT4>1</Eth_GAT4><Eth_EN_GAT>1</Eth_EN_GAT><Eth_PORT>44818</Eth_PORT><Eth_NumByte_IN>500</Eth_NumByte_IN><Eth_NumByte_OUT>496</Eth_NumByte_OUT><Can_Baud>6</Can_Baud></Par_Gen><!--SW_VERSION = 1.001-->' >"$folder/ParGen.xml"
    printf '%s' '<PROFINET_to_Receive_CAN><Receive_Frames><row Cob_Id="0x181" Type="2.0A (11 bits)" Dimension="8" TimeOut="100" Mnemonic="speed"/><row Cob_Id="0x18FF0001" Type="2.0B (29 bits)" Dimension="2" TimeOut="0" Mnemonic=""/></Receive_Frames></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.001-->' >"$folder/Receive_Frame.xml"
    printf '%s' '<Receive_Frames_Info><row B1="0" B2="1" B3="2" B4="3" B5="4" B6="5" B7="6" B8="7"/><row B1="17" B2="18" B3="65535" B4="65535" B5="65535" B6="65535" B7="65535" B8="65535"/></Receive_Frames_Info><!--SW_VERSION = 1.001-->' >"$folder/Receive_Info.xml"
    printf '%s' '<PROFINET_to_Send_CAN><Send_Frames><row Cob_Id="0x201" Type="2.0A (11 bits)" Dimension="4" Send_Type="On Timer" Timer_Send="50" Mnemonic="out"/></Send_Frames></PROFINET_to_Send_CAN><!--SW_VERSION = 1.001-->' >"$folder/Send_Frame.xml"
    printf '%s' '<Send_Frames_Info><row B1="10" B2="11" B3="12" B4="13" B5="65535" B6="65535" B7="65535" B8="65535"/></Send_Frames_Info><!--SW_VERSION = 1.001-->' >"$folder/Send_Info.xml"
}
project "$work/by-build"
project "$work/by-package"
"$build_bin/velmora-cli" compile "$work/by-build" >"$work/build.out" || fail "the build's compile failed: $(cat "$work/build.out")"
"$cli" compile "$work/by-package" >"$work/package.out" || fail "the package's compile failed: $(cat "$work/package.out")"
for bank in bank1.bin bank2.bin; do
    cmp "$work/by-build/bin/$bank" "$work/by-package/bin/$bank" || fail "$bank differs"
done
grep -q "^Frames: 3$" "$work/package.out" || fail "unexpected compile output: $(cat "$work/package.out")"

# --- velmora: installed mode with a fresh home ------------------------------------
# Everything below the package's root, with sizes and times, to see that nothing changes.
snapshot() { (cd "$root" && find . -printf '%p %y %s %T@\n' | sort); }
before=$(snapshot)

home=$work/home
mkdir -p "$home"
# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb

# A window shown under this exact title, else empty after about ten seconds.
visible_window() {
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) && [ -n "$id" ] && break
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.log")"
        sleep 0.1
    done
    echo "$id"
}
# Types keys into a window as a keyboard does (XTEST, not events sent to the window).
keys() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window"
    xdotool key --delay 100 "$@"
}

env -u XDG_DATA_HOME HOME="$home" "$program" >"$work/app.log" 2>&1 &
app_pid=$!
main=$(visible_window "Zandrik - Velmora SW80352 - EtherNet/IP / CAN ")
[ -n "$main" ] || fail "the main window did not appear"

data=$home/.local/share/velmora
for folder in "$data" "$data/PROJECTS" "$data/LANGUAGE"; do
    [ -d "$folder" ] || fail "$folder was not created"
done
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder is not private: $(stat -c %a "$data")"
# The window carries the program's icon, for the title bar and the task bar.
icon=$(xprop -id "$main" _NET_WM_ICON 2>/dev/null || true)
[[ $icon == *"Icon (48 x 48)"* ]] || fail "the main window has no icon"

# From "New Configuration", where the focus starts, back past "Close" to "Options".
keys "$main" shift+Tab shift+Tab space
options=$(visible_window "Software Options")
[ -n "$options" ] || fail "the options dialog did not open from the keyboard"
# The first language of the shipped ones is Deutsch: choosing it asks, and Yes
# retexts the dialog in German.
keys "$options" Tab Return
question=$(visible_window "Velmora SW80352")
[ -n "$question" ] || fail "choosing the first language asked nothing"
keys "$question" Return
german=$(sed -n 's/^STR300 = //p' "$root/usr/share/velmora/LANGUAGE/Deutsch.lng" | tr -d '\r')
[ -n "$(visible_window "$german")" ] || fail "the options dialog was not retexted in Deutsch"
keys "$options" Escape

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "exit status $status: $(cat "$work/app.log")"

grep -q "<language>English</language>" "$data/Velmora.xml" ||
    fail "settings not saved in the data folder: $(cat "$data/Velmora.xml" 2>&1)"
after=$(snapshot)
[ "$before" = "$after" ] || fail "the package's folders changed: $(diff <(echo "$before") <(echo "$after"))"
echo "the unpacked package compiles like the build, and its program runs in installed mode"
