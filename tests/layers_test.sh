#!/usr/bin/env bash
# The source folders are layers: each includes only from itself and the folders
# below it, so the include graph has no cycle. The order is the one the README
# declares between its "layers" markers, lowest first: "←" climbs a layer, "," puts
# two folders side by side. cli sits beside app and, being headless, never includes
# the windows' folder ui. Argument: the src folder.
set -euo pipefail
src=$1
readme=$src/../README.md
order=$(sed -n '/<!-- layers -->/,/<!-- \/layers -->/p' "$readme" | grep -v '<!--' || true)
[ -n "$order" ] || { echo "$readme declares no layer order between <!-- layers --> markers" >&2; exit 1; }
declare -A ranks
level=0
for word in $(echo "$order" | sed -E 's/←/ ← /g; s/,/ , /g'); do
    case $word in
        ←) level=$((level + 1)) ;;
        ,) ;;
        \`*\`) name=${word//\`/}; ranks[$name]=$level ;;
        *) echo "$readme: unexpected \"$word\" in the layer order" >&2; exit 1 ;;
    esac
done
rank() { echo "${ranks[$1]:-none}"; }
failed=0
for folder_path in "$src"/*/; do
    folder=$(basename "$folder_path")
    own=$(rank "$folder")
    [ "$own" = none ] && { echo "unknown folder src/$folder: give it a layer in the README's order" >&2; failed=1; continue; }
    while IFS=: read -r file included; do
        target=${included%%/*}
        their=$(rank "$target")
        if [ "$their" = none ] || [ "$their" -gt "$own" ] || { [ "$target" != "$folder" ] && [ "$their" = "$own" ]; } ||
            { [ "$folder" = cli ] && [ "$target" = ui ]; }; then
            echo "${file#"$src"/} includes $included: $folder may not include from $target" >&2
            failed=1
        fi
    done < <(grep -HoE '^#include "[a-z_]+/[^"]+"' "$folder_path"* | sed -E 's/:#include "/:/; s/"$//')
done
exit $failed
