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

# ---- ThreadSanitizer stage ----------------------------------------------------------------
# The threaded and cross-process tests (processor, core engines, receiver link, and the soak)
# once more in a tree built with the thread checker. A report makes its test fail (the checker
# ends the process with a failing code); nothing is suppressed.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTIS_SANITIZERS=thread \
    -DORVANTIS_BUILD_TESTS=ON -DORVANTIS_BUILD_BENCHMARKS=OFF
cmake --build build/tsan --parallel "$jobs"
TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1" xvfb-run -a -s "-screen 0 1600x1200x24" \
    ctest --test-dir build/tsan --parallel "$jobs" --output-on-failure --timeout 900 -L "processor|core|receiver|soak"
# ---- end of the ThreadSanitizer stage -----------------------------------------------------
