#!/usr/bin/env bash
# Builds the Release configuration and installs the three bundles into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTIS_BUILD_TESTS=OFF -DORVANTIS_BUILD_BENCHMARKS=OFF
cmake --build build/release --parallel
cmake --install build/release --component plugins
echo "Installed into ${HOME}/.vst3:"
ls -1 "${HOME}/.vst3" | grep -i orvantis
