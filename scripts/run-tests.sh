#!/usr/bin/env bash
# Builds everything (plug-ins, tests, benchmarks) and runs the whole test suite, then the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the threaded and cross-process
# tests under ThreadSanitizer, then the fuzz targets (corpus and findings replayed, each target
# fuzzed for a bounded time). Any failure, sanitizer report, crash, hang or leak fails the run.
# The GUI tests need a screen: the suite runs under Xvfb, with a settings manager as a desktop
# session has (scripts/on-test-display.sh). The credential-store test starts its
# own D-Bus session and keyring daemon.
#
# ORVANTIS_CI_STAGES picks stages (default: "release sanitizers tsan fuzz"); ORVANTIS_FUZZ_SECONDS sets
# the fuzzing time per target (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
# The compiler cache serves every clone of the tree: paths inside it are taken relative to the
# tree, and the sanitizer builds' debug information does not tie an entry to one folder.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
jobs=$(nproc)
source scripts/test-options.sh
stages=" ${ORVANTIS_CI_STAGES:-release sanitizers tsan fuzz} "

wants() {
    [[ "$stages" == *" $1 "* ]]
}

stage() {
    echo
    echo "==== $1 ($(date -u +%H:%M:%S))"
}

# One ctest pass under the test display. A failed pass ends with what its failed tests printed,
# so the last lines of a long log say why the run failed, not only which tests did.
run_ctest() {
    local build_dir=$1
    shift
    if ! scripts/on-test-display.sh ctest --test-dir "$build_dir" "$@"; then
        echo
        echo "==== What the failed tests printed"
        python3 scripts/failed-test-output.py "$build_dir"
        return 8
    fi
}

# ---- Checks of the tree itself: no include runs up a layer, every file formatted ---------------
stage "Layering and formatting"
python3 scripts/check-layering.py
scripts/check-format.sh

# Every test case carries its own time limit (tests/CMakeLists.txt: 300 s, 600 s with the
# sanitizers, 900 s with the thread checker, each beyond a few of its waits' deadlines); --timeout
# below is the limit of any test that has none of its own.

# ---- Stage: Release build and the whole suite ---------------------------------------------------
if wants release; then
    stage "Release build and test suite"
    cmake -S . -B build/tests "${orvantis_release_configure[@]}"
    cmake --build build/tests --parallel "$jobs"
    run_ctest build/tests --parallel "$jobs" --output-on-failure --timeout 600
fi

# ---- Stage: AddressSanitizer + UndefinedBehaviorSanitizer build and the whole suite -------------
# Benchmarks are left out: they count the audio thread's allocations, which the sanitizers' own
# allocator would make meaningless. A report aborts the test that caused it. The host tests run
# apart, with their own leak options (see test-options.sh).
if wants sanitizers; then
    stage "AddressSanitizer + UndefinedBehaviorSanitizer build and test suite"
    cmake -S . -B build/asan "${orvantis_sanitizer_configure[@]}"
    cmake --build build/asan --parallel "$jobs"
    ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="$ubsan_options" \
    LSAN_OPTIONS="$lsan_options" \
    run_ctest build/asan --parallel "$jobs" --output-on-failure --timeout 1200 --label-exclude host
    ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="$ubsan_options" \
    LSAN_OPTIONS="$lsan_host_options" \
    run_ctest build/asan --parallel "$jobs" --output-on-failure --timeout 1200 --label-regex '^host$' \
        --exclude-regex "$host_sanitizer_exclusions"
fi

# ---- Stage: ThreadSanitizer build and the threaded and cross-process tests ----------------------
# The processor, core-engine and receiver-link tests and the soak, in a tree built with the thread
# checker. A report makes its test fail (the checker ends the process with a failing code);
# nothing is suppressed. Benchmarks are left out for the same reason as above. Only what those
# labels run is built (each label's target holds its executables): the bundles, the window and
# the other tests are built and checked by the stages before.
tsan_labels=(processor core receiver soak)
if wants tsan; then
    stage "ThreadSanitizer build and threaded tests"
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTIS_SANITIZERS=thread \
        -DORVANTIS_BUILD_TESTS=ON -DORVANTIS_BUILD_BENCHMARKS=OFF
    cmake --build build/tsan --parallel "$jobs" --target "${tsan_labels[@]/#/orvantis_label_}"
    TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1" \
    run_ctest build/tsan --parallel "$jobs" --output-on-failure --timeout 900 \
        -L "^($(IFS='|'; echo "${tsan_labels[*]}"))\$"
fi

# ---- Stage: fuzz targets -------------------------------------------------------------------------
if wants fuzz; then
    stage "Fuzz targets: replay and bounded fuzzing"
    scripts/run-fuzzers.sh build/fuzz "${ORVANTIS_FUZZ_SECONDS:-60}"
fi

stage "All stages passed"
