#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again: only what is
# missing is installed.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source
    libcurl4-openssl-dev libasound2-dev libfreetype-dev libfontconfig1-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    libgtk-3-dev libsecret-1-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth x11-apps imagemagick fonts-dejavu-core librsvg2-bin python3
    dbus dbus-x11 gnome-keyring libsecret-tools
    clang libclang-rt-14-dev llvm
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
