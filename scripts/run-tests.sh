#!/usr/bin/env bash
# Builds everything (plug-ins, tests, benchmarks) and runs the whole test suite, then the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the threaded and cross-process
# tests under ThreadSanitizer, then the fuzz targets (corpus and findings replayed, each target
# fuzzed for a bounded time). Any failure, sanitizer report, crash, hang or leak fails the run.
# The GUI tests need a screen: the suite runs under Xvfb. The credential-store test starts its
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
stages=" ${ORVANTIS_CI_STAGES:-release sanitizers tsan fuzz} "

wants() {
    [[ "$stages" == *" $1 "* ]]
}

stage() {
    echo
    echo "==== $1 ($(date -u +%H:%M:%S))"
}

# ---- Stage: Release build and the whole suite ---------------------------------------------------
if wants release; then
    stage "Release build and test suite"
    cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTIS_BUILD_TESTS=ON -DORVANTIS_BUILD_BENCHMARKS=ON
    cmake --build build/tests --parallel "$jobs"
    xvfb-run -a -s "-screen 0 1600x1200x24" \
        ctest --test-dir build/tests --parallel "$jobs" --output-on-failure --timeout 600
fi

# ---- Stage: AddressSanitizer + UndefinedBehaviorSanitizer build and the whole suite -------------
# Benchmarks are left out: they count the audio thread's allocations, which the sanitizers' own
# allocator would make meaningless. A report aborts the test that caused it.
# The host tests (label "host") load the sanitizer-built bundles into JUCE's VST3 host. They run
# apart, with LeakSanitizer's walk of thread-local storage off: with the libraries the bundles
# bring in, that walk reads a stale entry and breaks off the check at exit. Blocks only such
# storage points to then read as lost; lsan-host-suppressions.txt names the system libraries'
# ones. One host test stays out: it measures the resident size over twenty window openings, which
# AddressSanitizer's quarantine of freed blocks makes meaningless; its leaks are checked by the
# others that open the same window.
asan_options="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
ubsan_options="print_stacktrace=1:halt_on_error=1"
host_sanitizer_exclusions='^MasterEditorWindow\.OpeningAndClosingTwentyTimesLeavesNothingBehind$'
if wants sanitizers; then
    stage "AddressSanitizer + UndefinedBehaviorSanitizer build and test suite"
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DORVANTIS_SANITIZERS=address;undefined" -DORVANTIS_BUILD_TESTS=ON -DORVANTIS_BUILD_BENCHMARKS=OFF
    cmake --build build/asan --parallel "$jobs"
    ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="$ubsan_options" \
    LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan-suppressions.txt" \
    xvfb-run -a -s "-screen 0 1600x1200x24" \
        ctest --test-dir build/asan --parallel "$jobs" --output-on-failure --timeout 1200 --label-exclude host
    ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="$ubsan_options" \
    LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan-host-suppressions.txt:use_tls=0" \
    xvfb-run -a -s "-screen 0 1600x1200x24" \
        ctest --test-dir build/asan --parallel "$jobs" --output-on-failure --timeout 1200 --label-regex '^host$' \
        --exclude-regex "$host_sanitizer_exclusions"
fi

# ---- Stage: ThreadSanitizer build and the threaded and cross-process tests ----------------------
# The processor, core-engine and receiver-link tests and the soak, in a tree built with the thread
# checker. A report makes its test fail (the checker ends the process with a failing code);
# nothing is suppressed. Benchmarks are left out for the same reason as above.
if wants tsan; then
    stage "ThreadSanitizer build and threaded tests"
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTIS_SANITIZERS=thread \
        -DORVANTIS_BUILD_TESTS=ON -DORVANTIS_BUILD_BENCHMARKS=OFF
    cmake --build build/tsan --parallel "$jobs"
    TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1" \
    xvfb-run -a -s "-screen 0 1600x1200x24" \
        ctest --test-dir build/tsan --parallel "$jobs" --output-on-failure --timeout 900 -L "processor|core|receiver|soak"
fi

# ---- Stage: fuzz targets -------------------------------------------------------------------------
if wants fuzz; then
    stage "Fuzz targets: replay and bounded fuzzing"
    scripts/run-fuzzers.sh build/fuzz "${ORVANTIS_FUZZ_SECONDS:-60}"
fi

stage "All stages passed"
