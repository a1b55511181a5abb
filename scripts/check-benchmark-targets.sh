#!/usr/bin/env bash
# Runs the host benchmarks once and states each window and block target as PASS or FAIL: the
# master's first window (opened at load, and half a second later) within 100 ms and within twice
# the empty plug-in's, its block within 1.1 times the empty plug-in's (both measured side by side),
# with nothing playing and with everything playing. Timings depend on the machine, so this is a
# report, not a CI gate.
# Usage: scripts/check-benchmark-targets.sh [build directory] [--load]
set -euo pipefail

build_dir="${1:-build/tests}"
shift || true
bench="$build_dir/benchmarks/orvantis_host_benchmarks"
[[ -x "$bench" ]] || { echo "no $bench: build the target orvantis_host_benchmarks first" >&2; exit 2; }

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$(dirname "$0")/on-test-display.sh" "$bench" "$@" --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1

python3 - "$json" <<'PY'
import json, sys

# "masterEditorShown/0/iterations:8/manual_time" -> "masterEditorShown/0"
def key(name): return "/".join(p for p in name.split("/") if p.isdigit() or p == name.split("/")[0])
runs = {key(b["name"]): b for b in json.load(open(sys.argv[1]))["benchmarks"]}

def first(name, pause): return runs[f"{name}/{pause}"]["firstMs"]
def time_ns(name): return runs[name]["real_time"]

checks = []
failed_early = 0
for pause, when in ((0, "opened at load"), (500, "opened 500 ms after load")):
    master, empty = first("masterEditorShown", pause), first("emptyEditorShown", pause)
    print(f"first window {when}: master {master:.1f} ms, empty {empty:.1f} ms; later windows: master "
          f"{runs[f'masterEditorShown/{pause}']['real_time']:.1f} ms, empty {runs[f'emptyEditorShown/{pause}']['real_time']:.1f} ms")
    checks += [(f"master first window {when} <= 100 ms", master, 100.0),
               (f"master first window {when} <= 2x empty", master / empty, 2.0)]
# The block's ratio comes from the two plug-ins measured side by side in alternating rounds (the
# median of the rounds), not from two runs made one after the other in different conditions.
side_by_side = runs["masterAgainstEmptyBlockThroughHost"]
checks.append(("master block <= 1.1x empty", side_by_side["ratio"], 1.1))
print(f"block side by side: master {side_by_side['masterNs']:.0f} ns, empty {side_by_side['emptyNs']:.0f} ns, "
      f"allocations per block {side_by_side['masterAllocationsPerBlock']:g}; on their own: "
      f"master {time_ns('masterBlockThroughHost'):.0f} ns, empty {time_ns('emptyBlockThroughHost'):.0f} ns, "
      f"allocations per block {runs['masterBlockThroughHost']['allocationsPerBlock']:g}")
# The same with everything playing (reached through the master's window, so built with the
# tests): the master's own note-ons are what it puts out beyond the host's, which both let through.
playing = runs.get("masterWithEverythingPlayingAgainstEmptyBlockThroughHost")
if playing is None or "ratio" not in playing:
    print("FAIL  block with everything playing: not measured (" + (playing or {}).get("error_message", "not built") + ")")
    failed_early = 1
else:
    print(f"block with everything playing, side by side: master {playing['masterNs']:.0f} ns, empty {playing['emptyNs']:.0f} ns, "
          f"allocations per block {playing['masterAllocationsPerBlock']:g}; note-ons per round: the master's own "
          f"{playing['masterNoteOnsPerRound'] - playing['emptyNoteOnsPerRound']:.1f}, the receiver's {playing['receiverNoteOnsPerRound']:.1f}")
    checks.append(("master block with everything playing <= 1.1x empty", playing["ratio"], 1.1))
    own_notes = playing["masterNoteOnsPerRound"] - playing["emptyNoteOnsPerRound"]
    if own_notes < 1.0 or playing["receiverNoteOnsPerRound"] < 1.0:
        print("FAIL  with everything playing, the master or the receiver put out no notes of its own")
        failed_early = 1
failed = failed_early
for label, value, limit in checks:
    ok = value <= limit
    failed += not ok
    print(f"{'PASS' if ok else 'FAIL'}  {label}: {value:.2f}")
sys.exit(1 if failed else 0)
PY
