#!/usr/bin/env bash
# Runs the host benchmarks once and states each window and block target as PASS or FAIL: the
# master's first window within 100 ms and within twice the empty plug-in's, its block within 1.1
# times the empty plug-in's. Timings depend on the machine, so this is a report, not a CI gate.
# Usage: scripts/check-benchmark-targets.sh [build directory] [--load]
set -euo pipefail

build_dir="${1:-build/tests}"
shift || true
bench="$build_dir/benchmarks/orvantis_host_benchmarks"
[[ -x "$bench" ]] || { echo "no $bench: build the target orvantis_host_benchmarks first" >&2; exit 2; }

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
xvfb-run -a -s "-screen 0 1600x1200x24" "$bench" "$@" --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1

python3 - "$json" <<'PY'
import json, sys

runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}

def first(name): return runs[name]["firstMs"]
def time_ns(name): return runs[name]["real_time"]

checks = [
    ("master first window <= 100 ms", first("masterEditorShown"), 100.0),
    ("master first window <= 2x empty", first("masterEditorShown") / first("emptyEditorShown"), 2.0),
    ("master block <= 1.1x empty", time_ns("masterBlockThroughHost") / time_ns("emptyBlockThroughHost"), 1.1),
]

print(f"first window: master {first('masterEditorShown'):.1f} ms, empty {first('emptyEditorShown'):.1f} ms; "
      f"later windows: master {runs['masterEditorShown']['real_time']:.1f} ms, empty {runs['emptyEditorShown']['real_time']:.1f} ms")
print(f"block: master {time_ns('masterBlockThroughHost'):.0f} ns, empty {time_ns('emptyBlockThroughHost'):.0f} ns, "
      f"allocations per block {runs['masterBlockThroughHost']['allocationsPerBlock']:g}")
failed = 0
for label, value, limit in checks:
    ok = value <= limit
    failed += not ok
    print(f"{'PASS' if ok else 'FAIL'}  {label}: {value:.2f}")
sys.exit(1 if failed else 0)
PY
