#!/usr/bin/env bash
# Runs the host benchmarks once and states each window and block target as PASS or FAIL: the
# master's first window (opened at load, and half a second later) within 100 ms and within twice
# the empty plug-in's, its block within 1.1 times the empty plug-in's (both measured side by side),
# with nothing playing and with everything playing, and the effect receiver's block with no heap
# call. Timings depend on the machine, so this is a report, not a CI gate.
# Usage: scripts/check-benchmark-targets.sh [build directory] [--load]
set -euo pipefail

build_dir="${1:-build/tests}"
shift || true
bench="$build_dir/benchmarks/orvantis_host_benchmarks"
[[ -x "$bench" ]] || { echo "no $bench: build the target orvantis_host_benchmarks first" >&2; exit 2; }

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
status=0
"$(dirname "$0")/on-test-display.sh" "$bench" "$@" --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1 || status=$?

python3 - "$json" "$status" <<'PY'
import json, sys

class NotMeasured(Exception):
    pass

def load(path, status):
    try:
        return json.load(open(path))["benchmarks"]
    except (OSError, ValueError, KeyError) as error:
        print(f"NOT MEASURED  the benchmark (exit status {status}) wrote no results: {error}")
        sys.exit(1)

# "masterEditorShown/0/iterations:8/manual_time" -> "masterEditorShown/0"
def key(name): return "/".join(p for p in name.split("/") if p.isdigit() or p == name.split("/")[0])
runs = {key(b["name"]): b for b in load(sys.argv[1], sys.argv[2])}

# A row the benchmark skipped with an error (no display to open a window on, say) has no
# counters; it is reported as not measured with the benchmark's own message.
def row(name):
    if name not in runs:
        raise NotMeasured(f"{name}: not in the benchmark's output")
    run = runs[name]
    if run.get("error_occurred"):
        raise NotMeasured(f"{name}: {run.get('error_message', 'skipped with an error')}")
    return run

def first(name, pause): return row(f"{name}/{pause}")["firstMs"]
def time_ns(name): return row(name)["real_time"]

checks, failed = [], 0

def not_measured(label, error):
    global failed
    failed += 1
    print(f"NOT MEASURED  {label}: {error}")

for pause, when in ((0, "opened at load"), (500, "opened 500 ms after load")):
    try:
        master, empty = first("masterEditorShown", pause), first("emptyEditorShown", pause)
        print(f"first window {when}: master {master:.1f} ms, empty {empty:.1f} ms; later windows: master "
              f"{time_ns(f'masterEditorShown/{pause}'):.1f} ms, empty {time_ns(f'emptyEditorShown/{pause}'):.1f} ms")
        checks += [(f"master first window {when} <= 100 ms", master, 100.0),
                   (f"master first window {when} <= 2x empty", master / empty, 2.0)]
    except NotMeasured as error:
        not_measured(f"first window {when}", error)

# The block's ratio comes from the two plug-ins measured side by side in alternating rounds (the
# median of the rounds), not from two runs made one after the other in different conditions.
try:
    side_by_side = row("masterAgainstEmptyBlockThroughHost")
    print(f"block side by side: master {side_by_side['masterNs']:.0f} ns, empty {side_by_side['emptyNs']:.0f} ns, "
          f"allocations per block {side_by_side['masterAllocationsPerBlock']:g}; on their own: "
          f"master {time_ns('masterBlockThroughHost'):.0f} ns, empty {time_ns('emptyBlockThroughHost'):.0f} ns, "
          f"allocations per block {row('masterBlockThroughHost')['allocationsPerBlock']:g}")
    checks.append(("master block <= 1.1x empty", side_by_side["ratio"], 1.1))
except NotMeasured as error:
    not_measured("block", error)

# The same with everything playing (reached through the master's window, so built with the
# tests): the master's own note-ons are what it puts out beyond the host's, which both let through.
try:
    playing = row("masterWithEverythingPlayingAgainstEmptyBlockThroughHost")
    own_notes = playing["masterNoteOnsPerRound"] - playing["emptyNoteOnsPerRound"]
    print(f"block with everything playing, side by side: master {playing['masterNs']:.0f} ns, empty {playing['emptyNs']:.0f} ns, "
          f"allocations per block {playing['masterAllocationsPerBlock']:g}; note-ons per round: the master's own "
          f"{own_notes:.1f}, the receiver's {playing['receiverNoteOnsPerRound']:.1f}")
    checks.append(("master block with everything playing <= 1.1x empty", playing["ratio"], 1.1))
    if own_notes < 1.0 or playing["receiverNoteOnsPerRound"] < 1.0:
        print("FAIL  with everything playing, the master or the receiver put out no notes of its own")
        failed += 1
except NotMeasured as error:
    not_measured("block with everything playing", error)

# The effect receiver's block, its audio input passed through the wrapper, makes no heap call.
try:
    receiver = row("receiverFxBlockThroughHost")
    print(f"effect receiver block: {time_ns('receiverFxBlockThroughHost'):.0f} ns, "
          f"allocations per block {receiver['allocationsPerBlock']:g}")
    checks.append(("effect receiver block allocations per block <= 0", receiver["allocationsPerBlock"], 0.0))
except NotMeasured as error:
    not_measured("effect receiver block", error)

for label, value, limit in checks:
    ok = value <= limit
    failed += not ok
    print(f"{'PASS' if ok else 'FAIL'}  {label}: {value:.2f}")
sys.exit(1 if failed else 0)
PY
