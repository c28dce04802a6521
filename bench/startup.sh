#!/usr/bin/env bash
# Start-up of the configurator beside a bare Qt window (bench/bare_window.cpp): both
# are started in alternation under a virtual X server, N rounds (default 20, after one
# warm-up round), and the script prints the median time to first paint and peak memory
# of each and the median of the per-round ratios. Run by hand, on a quiet machine,
# after building (cmake --build build): bench/startup.sh [N] [BUILD_DIR]
#
# Time to first paint runs from the moment the script starts the program to the
# moment the program reports its first paint (VELMORA_FIRST_PAINT, see CONTRIBUTING.md);
# both programs then close. Peak memory is the maximum resident set size from
# /usr/bin/time -v. The configurator runs from a copy in a fresh program folder, so
# that its settings, PROJECTS and LANGUAGE folders start empty and the build's own
# folder is left alone.
set -euo pipefail
rounds=${1:-20}
build=${2:-$(dirname "$0")/../build}
build=$(cd "$build" && pwd)
for program in velmora bare_window; do
    [ -x "$build/bin/$program" ] || { echo "missing $build/bin/$program: build first" >&2; exit 2; }
done
for tool in Xvfb /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb tells the number it took.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export VELMORA_FIRST_PAINT=1
unset QT_QPA_PLATFORM

mkdir -p "$work/program"
cp "$build/bin/velmora" "$work/program/velmora"

# Prints "<microseconds to first paint> <peak kilobytes>" for one start of $1.
measure() {
    local start painted
    start=${EPOCHREALTIME/./}
    /usr/bin/time -v -o "$work/time" "$1" 2>"$work/err" >/dev/null
    painted=$(sed -n 's/^first-paint \([0-9]*\)$/\1/p' "$work/err" | head -n1)
    [ -n "$painted" ] || { echo "$1 reported no first paint:" >&2; cat "$work/err" >&2; exit 1; }
    echo "$((painted - start)) $(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure "$work/program/velmora" >/dev/null
measure "$build/bin/bare_window" >/dev/null
: >"$work/rounds"
for round in $(seq "$rounds"); do
    # Alternate which one goes first, so that neither always finds the caches warmer.
    if [ $((round % 2)) = 1 ]; then
        read -r app_us app_kb < <(measure "$work/program/velmora")
        read -r bare_us bare_kb < <(measure "$build/bin/bare_window")
    else
        read -r bare_us bare_kb < <(measure "$build/bin/bare_window")
        read -r app_us app_kb < <(measure "$work/program/velmora")
    fi
    echo "$app_us $app_kb $bare_us $bare_kb" >>"$work/rounds"
    awk -v r="$round" -v a="$app_us" -v ak="$app_kb" -v b="$bare_us" -v bk="$bare_kb" 'BEGIN {
        printf "round %d: velmora %.1f ms %.1f MB, bare window %.1f ms %.1f MB\n", r, a / 1000, ak / 1024, b / 1000, bk / 1024 }'
done

median_of() { awk -v c="$1" '{ print $c }' "$work/rounds" | median; }
ratio() { awk -v a="$1" -v b="$2" '{ printf "%.4f\n", $a / $b }' "$work/rounds" | median; }
printf 'rounds: %d\n' "$rounds"
divide() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
printf 'first paint: velmora %s ms, bare window %s ms, median ratio %.2fx (goal <= 1.20x)\n' \
    "$(divide "$(median_of 1)" 1000)" "$(divide "$(median_of 3)" 1000)" "$(ratio 1 3)"
printf 'peak memory: velmora %s MB, bare window %s MB, median ratio %.2fx (goal <= 1.15x)\n' \
    "$(divide "$(median_of 2)" 1024)" "$(divide "$(median_of 4)" 1024)" "$(ratio 2 4)"
