#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the desktop game costs the processor in the menu, in play and paused
# (the pause popup open, nothing moving), side by side in one window under
# Xvfb, driven by xdotool as a player would (the game's CPU time over the same
# number of seconds in each):
#   bench/idle_cpu.sh [BINARY] [SECONDS]
set -euo pipefail
game=$(realpath "${1:-build/release/contrail}")
seconds=${2:-5}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "idle_cpu: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 2; }
done
work=$(mktemp -d)
server=""
player=""
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 540x960x24 >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

SDL_AUDIODRIVER=dummy "$game" --window 540x960 --data-dir "$work/data" >"$work/log" 2>&1 &
player=$!
sleep 2

ticks() { awk '{print $14 + $15}' "/proc/$player/stat"; }
measure() {  # measure NAME: the game's share of one core over the next seconds
  local before after
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  echo "$1: $(( (after - before) * 100 / $(getconf CLK_TCK) / seconds )) % of a core"
}
tap() { xdotool mousemove "$1" "$2" click 1; }

tap 170 705   # Accept the policy
sleep 1
measure "menu"
tap 270 518   # Play
sleep 1
measure "play"
xdotool key p
sleep 1
measure "paused"
