#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy at the root) over the logic library's sources, as the
# build compiled them; any finding fails. Argument: the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure first" >&2; exit 1; }
# The logic library's own sources, from the build's compile commands.
mapfile -t sources < <(python3 - "$build/compile_commands.json" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if "velmora_core.dir" in entry.get("output", entry["command"]):
        print(entry["file"])
PY
)
[ ${#sources[@]} -gt 0 ] || { echo "no source of the logic library in $build/compile_commands.json" >&2; exit 1; }
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
