#!/usr/bin/env bash
# Measures a cold CI run as a new machine sees it: .ci/run on a fresh clone of this tree's
# committed state in a temporary folder, with an empty compiler cache, pinned to 8 cores. Prints
# each stage's wall time and the total; CI's limit is 90 minutes and the run should stay well
# under 45.
#
# ORVANTIS_CI_CORES sets the cores (a taskset list, default 0-7); ORVANTIS_KEEP_COLD_CI=1 keeps the
# temporary folder (clone and cache) for a look afterwards; the run's log lands in build/cold-ci.log. Other ORVANTIS_CI_* variables
# reach the run as usual (ORVANTIS_CI_STAGES, ORVANTIS_FUZZ_SECONDS).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
cores=${ORVANTIS_CI_CORES:-0-7}

work=$(mktemp -d "${TMPDIR:-/tmp}/orvantis-cold-ci.XXXXXX")
cleanup() {
    mkdir -p "$source/build"
    cp "$work/ci.log" "$source/build/cold-ci.log" 2>/dev/null || true
    if [ "${ORVANTIS_KEEP_COLD_CI:-0}" = 1 ]; then
        echo "kept: $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

git clone --quiet --no-hardlinks "$source" "$work/tree"
mkdir -p "$work/ccache"
export CCACHE_DIR="$work/ccache"
export CCACHE_BASEDIR="$work/tree"
log="$work/ci.log"

# Each stage announces itself with a "==== <name> (<time>)" line; a stage lasts until the next.
started=$SECONDS
stage_names=("setup: packages and npm dependencies")
stage_starts=("$SECONDS")
status=0
while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ "$line" == "==== "* ]]; then
        stage_names+=("${line#==== }")
        stage_starts+=("$SECONDS")
        echo "$line"
    fi
done < <(cd "$work/tree" && bash -c 'taskset -c "$1" .ci/run 2>&1; code=$?; times >"$2"; echo "==== exit $code"' \
    run "$cores" "$work/cpu")

total=$((SECONDS - started))
echo
echo "Cold CI on cores $cores (log: build/cold-ci.log)"
last=$((${#stage_names[@]} - 1))
for ((i = 0; i < last; ++i)); do
    seconds=$((stage_starts[i + 1] - stage_starts[i]))
    printf '  %-72s %3d min %02d s\n' "${stage_names[i]% (*}" $((seconds / 60)) $((seconds % 60))
done
printf '  %-72s %3d min %02d s\n' "total" $((total / 60)) $((total % 60))
# Processor time of the whole run, user and system (bash's `times` for the run's processes): on a
# busy machine the wall time says more about the other work than about the run.
if read -r user system < <(tail -n 1 "$work/cpu" 2>/dev/null); then
    seconds() { local m=${1%%m*} s=${1#*m}; s=${s%s}; echo $((m * 60 + ${s%.*})); }
    cpu=$(($(seconds "$user") + $(seconds "$system")))
    printf '  %-72s %3d min %02d s (%d min spread over its %d cores)\n' "processor time" \
        $((cpu / 60)) $((cpu % 60)) $((cpu / 60 / $(taskset -c "$cores" nproc))) "$(taskset -c "$cores" nproc)"
fi

result=${stage_names[last]#exit }
[ "$result" = 0 ] || { echo "CI failed (exit $result)"; status=1; }
exit "$status"
