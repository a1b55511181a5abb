#!/usr/bin/env bash
# Builds everything (plug-ins, tests, benchmarks) and runs the whole test suite.
# The GUI tests need a screen: the suite runs under Xvfb. The credential-store test starts its
# own D-Bus session and keyring daemon.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
jobs=$(nproc)
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTIS_BUILD_TESTS=ON -DORVANTIS_BUILD_BENCHMARKS=ON
cmake --build build/tests --parallel "$jobs"
xvfb-run -a -s "-screen 0 1600x1200x24" \
    ctest --test-dir build/tests --parallel "$jobs" --output-on-failure --timeout 600
