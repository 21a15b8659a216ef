#!/usr/bin/env bash
# Runs the Godot peer and Contrail at the same three loads in one go and prints
# frames per wall second of each, the ratio, and the load each reached.
# Absolute figures drift between machines; the ratio is the figure to quote.
#
#   bench/compare.sh                    # uses build/ ; BUILD=build-xyz to choose
#   RUNS=1 bench/compare.sh             # fewer peer runs (default 3)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${BUILD:-$root/build}"
peer="${PEER:-$root/../shared/peer-godot/run.sh}"
out="$(mktemp -d /tmp/contrail-compare.XXXXXX)"

for b in contrail_program_bench contrail_frame_bench; do
    [ -x "$build/bench/$b" ] || { echo "missing $build/bench/$b: build with -DCONTRAIL_BENCH=ON" >&2; exit 1; }
done

echo "peer: $peer" >&2
RUNS="${RUNS:-3}" "$peer" > "$out/peer.txt"
echo "contrail: whole program, 600 game seconds per load" >&2
"$build/bench/contrail_program_bench" --benchmark_filter='HeadlessRun600' \
    --benchmark_format=json --benchmark_out="$out/program.json" --benchmark_out_format=json > /dev/null
echo "contrail: per-frame times in play" >&2
"$build/bench/contrail_frame_bench" --benchmark_format=json --benchmark_out="$out/frame.json" \
    --benchmark_out_format=json > /dev/null

python3 - "$out" <<'PY'
import json, re, statistics, sys
out = sys.argv[1]
peer = {}
for line in open(f"{out}/peer.txt"):
    m = re.match(r"^(\w+)\s+frames=.*frames_per_wall_s=([\d.]+).*alive_missiles avg=([\d.]+) max=(\d+) "
                 r"field_objects avg=([\d.]+)", line)
    if m:
        peer[m.group(1)] = (float(m.group(2)), f"{m.group(3)}/{m.group(4)}, {m.group(5)}")

def runs(path, prefix):
    by = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "iteration" and b["name"].startswith(prefix):
            by.setdefault(b["name"][len(prefix):].split("/")[0], []).append(b)
    return by

def med(rs, key):
    return statistics.median(r[key] for r in rs) if rs else float("nan")

program = runs(f"{out}/program.json", "BM_HeadlessRun600/")
frame = runs(f"{out}/frame.json", "BM_Frame/")
print(f"{'load':8} {'peer f/s':>9} {'contrail f/s':>12} {'ratio':>6} | {'p50 µs':>7} {'p10–p90 µs':>12} | "
      f"load reached: peer (missiles avg/max, field avg) | contrail")
for name in ("default", "m100", "m1000"):
    pf, pl = peer.get(name, (float("nan"), "-"))
    cf = med(program.get(name, []), "frames_per_wall_s")
    fr = frame.get(name, [])
    cl = (f"{med(fr, 'missiles_avg'):.1f}/{max(r['missiles_max'] for r in fr):.0f}, {med(fr, 'field_avg'):.1f}"
          if fr else "-")
    span = f"{med(fr, 'p10_us'):.2f}–{med(fr, 'p90_us'):.2f}"
    print(f"{name:8} {pf:>9.0f} {cf:>12.0f} {cf / pf:>5.1f}x | {med(fr, 'p50_us'):>7.2f} {span:>12} | "
          f"{pl:>20} | {cl}")
PY
echo "raw results: $out" >&2
