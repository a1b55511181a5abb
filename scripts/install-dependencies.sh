#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, then the two npm packages the
# transcriber is built from (scripts/fetch-npm-dependencies.sh). Safe to run again: only what is
# missing is installed or fetched.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git patch
    juce-modules-source
    libcurl4-openssl-dev libasound2-dev libfreetype-dev libfontconfig1-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    libgtk-3-dev libsecret-1-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libxtst-dev
    xvfb xauth x11-apps xsettingsd openbox imagemagick fonts-dejavu-core librsvg2-bin python3
    dbus dbus-x11 gnome-keyring libsecret-tools
    clang clang-format libclang-rt-14-dev llvm
    nlohmann-json3-dev python3-onnx python3-numpy
)
# npm fetches the transcriber's runtime and model; a machine that has Node.js from elsewhere keeps it.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/fetch-npm-dependencies.sh"
