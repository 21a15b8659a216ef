#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the Godot peer and Contrail at the same three loads and prints frames
# per wall second of each, the ratio, and the load each reached.
# Absolute figures drift between machines, and on a shared machine from one
# minute to the next: the two sides take turns, load by load, for ROUNDS
# rounds, each round gives a ratio from runs made side by side, and the ratio
# quoted is the median of the rounds (their lowest and highest beside it).
#
# The peer is not part of this repository: its folder (the one holding its
# run.sh) is a required setting, the first argument or PEER_DIR.
#
#   bench/compare.sh PEER_DIR           # uses build/ ; BUILD=build-xyz to choose
#   PEER_DIR=... bench/compare.sh       # the same
#   ROUNDS=1 bench/compare.sh PEER_DIR  # fewer rounds (default 3)
set -euo pipefail

usage="usage: bench/compare.sh PEER_DIR (or PEER_DIR=... bench/compare.sh)"
[ $# -le 1 ] || { echo "$usage" >&2; exit 2; }
peer_dir="${1:-${PEER_DIR:-}}"
if [ -z "$peer_dir" ]; then
    echo "bench/compare.sh: the peer's folder is not set: give it as the first argument or in PEER_DIR" >&2
    echo "$usage" >&2
    exit 2
fi
if [ ! -d "$peer_dir" ]; then
    echo "bench/compare.sh: the peer's folder $peer_dir (PEER_DIR) does not exist" >&2
    exit 2
fi
peer="$(cd "$peer_dir" && pwd)/run.sh"
if [ ! -x "$peer" ]; then
    echo "bench/compare.sh: the peer's folder $peer_dir (PEER_DIR) holds no executable run.sh" >&2
    exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${BUILD:-$root/build}"
rounds="${ROUNDS:-3}"

for b in contrail_program_bench contrail_frame_bench; do
    [ -x "$build/bench/$b" ] || { echo "missing $build/bench/$b: build with -DCONTRAIL_BENCH=ON" >&2; exit 1; }
done
out="$(mktemp -d /tmp/contrail-compare.XXXXXX)"

echo "peer: $peer; $rounds round(s), the peer and Contrail in turn at each load" >&2
for r in $(seq 1 "$rounds"); do
    for v in default m100 m1000; do
        echo "round $r, $v: peer" >&2
        RUNS=1 VARIANTS="$v" "$peer" > "$out/peer.$r.$v.txt"
        echo "round $r, $v: contrail, whole program, 600 game seconds" >&2
        "$build/bench/contrail_program_bench" --benchmark_filter="HeadlessRun600/$v/" \
            --benchmark_format=json --benchmark_out="$out/program.$r.$v.json" \
            --benchmark_out_format=json > /dev/null
    done
done
echo "contrail: per-frame times in play" >&2
"$build/bench/contrail_frame_bench" --benchmark_format=json --benchmark_out="$out/frame.json" \
    --benchmark_out_format=json > /dev/null

python3 - "$out" "$rounds" <<'PY'
import json, re, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
loads = ("default", "m100", "m1000")

def peer_line(path):
    for line in open(path):
        m = re.match(r"^(\w+)\s+frames=.*frames_per_wall_s=([\d.]+).*alive_missiles avg=([\d.]+) max=(\d+) "
                     r"field_objects avg=([\d.]+)", line)
        if m:
            return float(m.group(2)), f"{m.group(3)}/{m.group(4)}, {m.group(5)}"
    return float("nan"), "-"

def iterations(path, prefix):
    by = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "iteration" and b["name"].startswith(prefix):
            by.setdefault(b["name"][len(prefix):].split("/")[0], []).append(b)
    return by

def med(rs, key):
    return statistics.median(r[key] for r in rs) if rs else float("nan")

frame = iterations(f"{out}/frame.json", "BM_Frame/")
print(f"{'load':8} {'peer f/s':>9} {'contrail f/s':>12} {'ratio':>6} {'rounds':>11} | {'p50 µs':>7} {'p10–p90 µs':>12} | "
      f"load reached: peer (missiles avg/max, field avg) | contrail")
for name in loads:
    peer_fs, ours_fs, ratios, peer_load = [], [], [], "-"
    for r in range(1, rounds + 1):
        pf, peer_load = peer_line(f"{out}/peer.{r}.{name}.txt")
        cf = med(iterations(f"{out}/program.{r}.{name}.json", "BM_HeadlessRun600/").get(name, []),
                 "frames_per_wall_s")
        peer_fs.append(pf); ours_fs.append(cf); ratios.append(cf / pf)
    fr = frame.get(name, [])
    cl = (f"{med(fr, 'missiles_avg'):.1f}/{max(r['missiles_max'] for r in fr):.0f}, {med(fr, 'field_avg'):.1f}"
          if fr else "-")
    span = f"{med(fr, 'p10_us'):.2f}–{med(fr, 'p90_us'):.2f}"
    spread = f"{min(ratios):.1f}–{max(ratios):.1f}x"
    print(f"{name:8} {statistics.median(peer_fs):>9.0f} {statistics.median(ours_fs):>12.0f} "
          f"{statistics.median(ratios):>5.1f}x {spread:>11} | {med(fr, 'p50_us'):>7.2f} {span:>12} | "
          f"{peer_load:>20} | {cl}")
PY
echo "raw results: $out" >&2
