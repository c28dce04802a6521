#!/usr/bin/env bash
# Builds the Debian package from a built tree into a folder of its own.
# Usage: build_package.sh CPACK BUILD_DIR OUT_DIR
set -euo pipefail
cpack=$1 build=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    exit 1
fi
rm -rf "$out/_CPack_Packages"
ls "$out"/velmora_*.deb
