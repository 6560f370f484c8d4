#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing zelth needs, and any further
# packages named as arguments (what a script needs beyond the build, e.g. the fuzzer's clang).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config python3 openssl patch
    juce-modules-source libfmt-dev libcurl4-openssl-dev
    libx11-dev libxdamage-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libgl-dev libgl1-mesa-dri libasound2-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libbenchmark-dev libxtst-dev xvfb xauth openbox x11-utils
    libglib2.0-bin # gsettings, which JUCE runs and a test puts a slow stand-in in place of
    fonts-quicksand fonts-b612 fonts-noto-core
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Through env, so that the setting survives sudo, which clears the environment.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "missing packages (${missing[*]}); installing them needs root or sudo" >&2; exit 1; }
    as_root=(sudo "${as_root[@]}")
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
