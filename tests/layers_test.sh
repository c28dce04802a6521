#!/usr/bin/env bash
# The source folders are layers: each includes only from itself and the folders
# below it, so the include graph has no cycle. cli sits beside app and, being
# headless, never includes the windows' folder ui. Argument: the src folder.
set -euo pipefail
src=$1
rank() {
    case $1 in
        base) echo 0 ;; language) echo 1 ;; ui) echo 2 ;; comm) echo 3 ;;
        can) echo 4 ;; device) echo 5 ;; bus) echo 6 ;; app | cli) echo 7 ;; *) echo 99 ;;
    esac
}
failed=0
for folder_path in "$src"/*/; do
    folder=$(basename "$folder_path")
    own=$(rank "$folder")
    [ "$own" = 99 ] && { echo "unknown folder src/$folder: give it a layer" >&2; failed=1; continue; }
    while IFS=: read -r file included; do
        target=${included%%/*}
        their=$(rank "$target")
        if [ "$their" -gt "$own" ] || { [ "$target" != "$folder" ] && [ "$their" = "$own" ]; } ||
            { [ "$folder" = cli ] && [ "$target" = ui ]; }; then
            echo "${file#"$src"/} includes $included: $folder may not include from $target" >&2
            failed=1
        fi
    done < <(grep -HoE '^#include "[a-z_]+/[^"]+"' "$folder_path"* | sed -E 's/:#include "/:/; s/"$//')
done
exit $failed
