#!/bin/sh
# SPDX-License-Identifier: MIT
# Plays a short game in a real window with real key presses, under an X
# server (run it in xvfb-run):  drive_window.sh CONTRAIL DATA_DIR
# Enter presses Play (the menu's focus), the arrows steer in turns, P pauses,
# and the pause popup's second button quits to the menu, which ends the game
# (DATA_DIR/replays/last.replay). Exit status 3: no window opened.
SDL_AUDIODRIVER=dummy "$1" --data-dir "$2" --window 540x960 >"$2/../game.txt" 2>&1 &
pid=$!
w=
for i in $(seq 100); do
  w=$(xdotool search --pid $pid 2>/dev/null | head -1)
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || { kill $pid; exit 3; }
sleep 1
xdotool windowfocus --sync "$w" 2>/dev/null
xdotool key --window "$w" Return; sleep 0.5
for k in Left Right Left Left Right; do xdotool keydown $k; sleep 0.35; xdotool keyup $k; sleep 0.25; done
xdotool key --window "$w" p; sleep 0.5
xdotool key --window "$w" Down; sleep 0.2
xdotool key --window "$w" Return; sleep 1
kill -TERM $pid
wait $pid
exit 0
