#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, writes the seeds with the project's own writers, replays every
# target's corpus and its recorded findings, then fuzzes every target for a bounded time, all
# targets in parallel (targets marked replay-only are replayed, not fuzzed). Any crash, hang (an
# input running over 10 s), leak, out-of-memory or sanitizer report fails the script; the input
# that caused it is kept under <build>/artifacts. A slow unit (an input running 1 s or more) is
# reported and kept as slow-unit-*; ORVANTIS_FUZZ_SLOW_UNITS_FAIL=1 makes it fail the script too,
# for fuzzing campaigns on a quiet machine (under the sanitizers and a loaded machine, ordinary
# inputs of the algorithm targets pass 1 s now and then, so CI only reports them).
#
# usage: scripts/run-fuzzers.sh [build folder (build/fuzz)] [seconds per target (60)]
# ORVANTIS_FUZZ_JOBS limits how many targets fuzz at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/fuzz}
seconds=${2:-60}
jobs=${ORVANTIS_FUZZ_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVANTIS_BUILD_FUZZERS=ON "-DORVANTIS_SANITIZERS=address;undefined" \
    -DORVANTIS_BUILD_TESTS=OFF -DORVANTIS_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target orvantis_fuzzers --parallel "$jobs"

build=$(cd "$build" && pwd)
manifest="$build/fuzz-targets.txt"
seeds="$build/seeds"
work="$build/work"
artifacts="$build/artifacts"
rm -rf "$seeds" "$work"
mkdir -p "$seeds" "$work" "$artifacts"

# Every target gets a home of its own under here (settings, registry, log); tmpfs when there is one.
export ORVANTIS_FUZZ_TMP="$work"
[ -d /dev/shm ] && [ -w /dev/shm ] && ORVANTIS_FUZZ_TMP=$(mktemp -d /dev/shm/orvantis-fuzz-XXXXXX)
trap 'rm -rf "$ORVANTIS_FUZZ_TMP"' EXIT

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
common=(-timeout=10 -report_slow_units=1 -rss_limit_mb=2560 -artifact_prefix="$artifacts/")

# libFuzzer only reports a slow unit (and keeps it as slow-unit-*); a campaign treats it as a finding.
slow_units_fail="${ORVANTIS_FUZZ_SLOW_UNITS_FAIL:-0}"
slow_unit_in() {
    grep -a -m1 'Slowest unit:' "$1"
}
# True when the log's slow unit fails the run; otherwise it is only reported.
slow_unit_fails() {
    local line
    line=$(slow_unit_in "$1") || return 1
    if [ "$slow_units_fail" = "1" ]; then
        echo "$line"
        return 0
    fi
    echo "   note: $line (kept as slow-unit-* under $artifacts)"
    return 1
}
export -f slow_unit_in slow_unit_fails
export slow_units_fail

"$build/fuzz/orvantis_fuzz_seeds" "$seeds"

echo "-- replaying every corpus and the recorded findings"
while IFS=$'\t' read -r name binary corpus mode replay; do
    mkdir -p "$seeds/$name"
    inputs=("$seeds/$name")
    [ -d "$corpus" ] && inputs+=("$corpus")
    "$binary" "${common[@]}" -runs=0 "${inputs[@]}" > "$work/$name.replay.log" 2>&1 \
        || { cat "$work/$name.replay.log"; echo "FAILED: replay of $name"; exit 1; }
    if slow_unit_fails "$work/$name.replay.log"; then
        echo "FAILED: replay of $name has a unit of 1 s or more (log: $work/$name.replay.log)"; exit 1
    fi

    if [ -n "$replay" ]; then
        IFS=';' read -ra findings <<< "$replay"
        "$binary" "${common[@]}" "${findings[@]}" >> "$work/$name.replay.log" 2>&1 \
            || { cat "$work/$name.replay.log"; echo "FAILED: a recorded finding breaks $name again"; exit 1; }
    fi
    echo "   $name: replayed"
done < "$manifest"

echo "-- fuzzing each target for $seconds s, $jobs at a time"
fuzz_one() {
    local name=$1 binary=$2 corpus=$3
    local scratch="$work/$name.corpus"
    mkdir -p "$scratch"
    local inputs=("$scratch" "$seeds/$name")
    [ -d "$corpus" ] && inputs+=("$corpus")
    if "$binary" "${common[@]}" -max_total_time="$seconds" -print_final_stats=1 "${inputs[@]}" > "$work/$name.fuzz.log" 2>&1 \
        && ! slow_unit_fails "$work/$name.fuzz.log"; then
        echo "   $name: $(grep -a -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.fuzz.log" | grep -o '[0-9]*$') runs, no finding"
    else
        tail -n 60 "$work/$name.fuzz.log"
        slow_unit_in "$work/$name.fuzz.log" && echo "a unit ran 1 s or more (kept as slow-unit-* under $artifacts)"
        echo "FAILED: fuzzing $name (log: $work/$name.fuzz.log, input under $artifacts)"
        return 1
    fi
}
export -f fuzz_one
export seconds work seeds artifacts
export common_args="${common[*]}"

status=0
awk -F'\t' '$4 == "fuzz"' "$manifest" | cut -f1-3 | xargs -P "$jobs" -L 1 bash -c 'common=($common_args); fuzz_one "$0" "$1" "$2"' || status=1
exit $status
