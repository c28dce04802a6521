#!/usr/bin/env bash
# The package's menu entry, AppStream data, icons and manual pages, as the desktop's
# own checkers and man read them.
set -euo pipefail
deb=$(ls "$1"/velmora_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
dpkg-deb -x "$deb" "$root"
share=$root/usr/share

desktop=$(ls "$share"/applications/*.desktop)
id=$(basename "$desktop" .desktop)
desktop-file-validate "$desktop"
grep -qx "Icon=$id" "$desktop" || fail "the menu entry's icon is not $id"
grep -qx "Exec=velmora" "$desktop" || fail "the menu entry does not start velmora"

metainfo=$share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream data named after $id"
appstreamcli validate --no-net "$metainfo"
grep -q "<id>$id</id>" "$metainfo" || fail "AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "no launchable"

[ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$icon" ] || fail "no $size px icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon: $(file -b "$icon")"
done

for page in velmora velmora-cli; do
    manual=$share/man/man1/$page.1.gz
    [ -f "$manual" ] || fail "no manual page $page(1)"
    warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page(1): $warnings"
done
# Every command of velmora-cli has its place in the manual page.
for command in texts compile dump check map automap "dbc import" "dbc export"; do
    zcat "$share/man/man1/velmora-cli.1.gz" | grep -q "$command" || fail "velmora-cli(1) lacks $command"
done
echo "menu entry, AppStream data, icons and manual pages of $id are valid"
