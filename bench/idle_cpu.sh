#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the desktop game costs the processor in the menu, under the menu's
# popups (settings, store, best players), in play and paused (the pause popup
# open, nothing moving), side by side in one window under Xvfb, driven by
# xdotool as a player would (the game's CPU time over the same number of
# seconds in each), and how much of the picture changes in half a second on
# each (a screen where the world moves behind cannot wait for events), and
# the watch screen of a recorded game, playing and paused:
#   bench/idle_cpu.sh [BINARY] [SECONDS]
set -euo pipefail
game=$(realpath "${1:-build/release/contrail}")
seconds=${2:-5}
for tool in Xvfb xdotool import compare; do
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
changing() {  # the share of the window's pixels that change in half a second
  import -window root "$work/a.png"
  sleep 0.5
  import -window root "$work/b.png"
  local changed
  changed=$(compare -metric AE -fuzz 2% "$work/a.png" "$work/b.png" null: 2>&1 || true)
  echo "$(( ${changed%%.*} * 100 / (540 * 960) ))"
}
measure() {  # measure NAME: the game's share of one core over the next seconds
  local before after moving
  moving=$(changing)
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  echo "$1: $(( (after - before) * 100 / $(getconf CLK_TCK) / seconds )) % of a core, $moving % of the picture changing"
}
tap() { xdotool mousemove "$1" "$2" click 1; }

tap 170 705   # Accept the policy
sleep 1
measure "menu"
tap 60 57     # Settings
sleep 1
measure "settings popup"
tap 425 123   # Close
sleep 1
tap 270 632   # Store
sleep 1
measure "store popup"
tap 450 198   # Close
sleep 1
tap 145 775   # Best players
sleep 1
measure "best players"
tap 270 805   # Close
sleep 1
tap 270 487   # Play
sleep 1
measure "play"
xdotool key p
sleep 1
measure "paused"

# The watch screen of a recorded game: playing, and paused (nothing moves).
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
"$game" --headless --autopilot --seed 7 --games 1 --data-dir "$work/recorded" >/dev/null
SDL_AUDIODRIVER=dummy "$game" --window 540x960 --data-dir "$work/watch" \
  --replay "$work/recorded/replays/last.replay" >"$work/watch.log" 2>&1 &
player=$!
sleep 2
measure "watching a replay"
xdotool key space
sleep 1
measure "replay paused"
