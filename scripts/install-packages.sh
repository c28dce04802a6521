#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when missing.
# Usage: scripts/install-packages.sh [run|package|test]
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libpugixml-dev
          qt6-serialbus-dev libqt6serialbus6 libcli11-dev zlib1g-dev fonts-dejavu-core)
if [ "${1:-run}" = "package" ] || [ "${1:-run}" = "test" ]; then
    packages+=(dpkg-dev file)  # dpkg-shlibdeps finds the package's dependencies
fi
if [ "${1:-run}" = "test" ]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils clang libclang-rt-14-dev
              clang-format clang-tidy
              libxml2-utils python3-canmatrix python3-can can-utils lintian desktop-file-utils appstream bash-completion man-db xdotool)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "Missing packages: ${missing[*]}. Install them as root (apt-get install ${missing[*]})." >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
