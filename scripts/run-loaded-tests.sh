#!/usr/bin/env bash
# Runs the host, ui and processor tests of the Release build and of the AddressSanitizer +
# UndefinedBehaviorSanitizer build (configured and run as scripts/run-tests.sh does) while a load
# generator keeps every core busy, several times in a row. No test may depend on the machine's
# speed: every run must pass. The load stops when the script ends, however it ends.
#
# ORVANTIS_LOADED_RUNS sets how many times in a row (default 3); ORVANTIS_LOADED_BUILDS picks the
# builds (default: "release sanitizers"); ORVANTIS_LOAD_NICENESS the load's priority (default 19,
# the lowest: it takes every idle cycle and what the scheduler lends it).
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
jobs=$(nproc)
runs=${ORVANTIS_LOADED_RUNS:-3}
builds=" ${ORVANTIS_LOADED_BUILDS:-release sanitizers} "
niceness=${ORVANTIS_LOAD_NICENESS:-19}
labels=(host ui processor)
label_regex="^($(IFS='|'; echo "${labels[*]}"))\$"
source scripts/test-options.sh
logs=build/loaded-runs
mkdir -p "$logs"

wants() {
    [[ "$builds" == *" $1 "* ]]
}

load_pids=()

start_load() {
    for ((core = 0; core < jobs; ++core)); do
        nice -n "$niceness" bash -c 'while :; do :; done' &
        load_pids+=("$!")
    done
    echo "load: $jobs busy loops at niceness $niceness"
}

stop_load() {
    if [ ${#load_pids[@]} -gt 0 ]; then
        kill "${load_pids[@]}" 2>/dev/null || true
        wait "${load_pids[@]}" 2>/dev/null || true
        load_pids=()
    fi
}
trap stop_load EXIT

# One ctest pass; its log is kept, its summary line printed with the wall time.
run_ctest() {
    local name=$1
    shift
    local log="$logs/$name.log" began=$SECONDS status=0
    scripts/on-test-display.sh ctest "$@" --parallel "$jobs" --output-on-failure >"$log" 2>&1 || status=$?
    local summary
    summary=$(grep -E 'tests passed|No tests were found' "$log" | tail -n 1 || true)
    printf '%-28s %4d s  %s\n' "$name" $((SECONDS - began)) "${summary:-no summary (see $log)}"
    if [ "$status" -ne 0 ]; then
        grep -E '^\s+[0-9]+ - ' "$log" || true
    fi
    return "$status"
}

# The builds first, without the load: it is the tests that must stand it. Only the executables of
# the labels that run are built (each label has a target that holds them).
build_tree() {
    local tree=$1
    shift
    local log="$logs/build-$(basename "$tree").log"
    echo "building $tree"
    if ! { cmake -S . -B "$tree" "$@" \
        && cmake --build "$tree" --parallel "$jobs" --target "${labels[@]/#/orvantis_label_}"; } >"$log" 2>&1; then
        tail -n 30 "$log"
        echo "the build of $tree failed (see $log)"
        exit 1
    fi
}
if wants release; then
    build_tree build/tests "${orvantis_release_configure[@]}"
fi
if wants sanitizers; then
    build_tree build/asan "${orvantis_sanitizer_configure[@]}"
fi

start_load
failed=0
for ((run = 1; run <= runs; ++run)); do
    echo "---- loaded run $run of $runs ($(date -u +%H:%M:%S))"
    began=$SECONDS
    if wants release; then
        run_ctest "release-$run" --test-dir build/tests -L "$label_regex" --timeout 600 || failed=1
    fi
    if wants sanitizers; then
        ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="$ubsan_options" LSAN_OPTIONS="$lsan_options" \
            run_ctest "sanitizers-$run" --test-dir build/asan -L '^(ui|processor)$' --timeout 1200 || failed=1
        ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="$ubsan_options" LSAN_OPTIONS="$lsan_host_options" \
            run_ctest "sanitizers-host-$run" --test-dir build/asan -L '^host$' --timeout 1200 \
            --exclude-regex "$host_sanitizer_exclusions" || failed=1
    fi
    echo "run $run: $((SECONDS - began)) s"
    if [ "$failed" -ne 0 ]; then
        echo "loaded run $run failed (logs in $logs)"
        exit 1
    fi
done
echo "all $runs loaded runs passed"
