#!/bin/bash
# The sprite scene drawn by the peer engine (LÖVE 11.4, `love`) and by peer_sprites, turn about,
# ROUNDS times for each N, on Mesa's llvmpipe; prints each run's frame rate and processor time per
# frame (every thread, the driver's included) and the ratios ours / peer, then the machine's load.
# BEFORE=<another peer_sprites> adds a third program to each round (an older build, say).
#   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bench/peer_compare.sh <peer scene folder> [build folder]
# The peer's scene is copied with one change: its report line gains the processor time per frame.
set -u
ours=${2:-build/bench}/bench/peer_sprites
scene=$(mktemp -d)
trap 'rm -rf "$scene"' EXIT
cp "${1:?peer scene folder}"/*.lua "$scene"/
sed -i -e 's/t0 = love.timer.getTime()$/t0 = love.timer.getTime(); c0 = os.clock()/' \
  -e 's|ms/frame=%.2f", N, frames/t, 1000\*t/frames)|ms/frame=%.2f cpu_ms/frame=%.2f", N, frames/t, 1000*t/frames, 1000*(os.clock()-c0)/frames)|' \
  "$scene/main.lua"
export LIBGL_ALWAYS_SOFTWARE=1
field() { sed -n "s|.* $1=\([0-9.]*\).*|\1|p" <<<"$2" | tail -1; }
run() { # label, output: prints "label fps cpu"
  echo "$1 fps=$(field fps "$2") cpu_ms=$(field cpu_ms/frame "$2")"
}
for n in ${N_LIST:-1000 10000 30000}; do
  for round in $(seq 1 "${ROUNDS:-3}"); do
    a=$(N=$n "$ours" 2>/dev/null)
    [ -n "${BEFORE:-}" ] && o=$(N=$n "$BEFORE" 2>/dev/null)
    b=$(N=$n love "$scene" 2>/dev/null)
    line="N=$n $(run ours "$a") | $(run peer "$b")"
    [ -n "${BEFORE:-}" ] && line="$line | $(run before "$o")"
    echo "$line"
    awk -v a="$(field fps "$a")" -v b="$(field fps "$b")" -v ca="$(field cpu_ms/frame "$a")" -v cb="$(field cpu_ms/frame "$b")" \
      'BEGIN { printf "    fps ours/peer=%.2f  cpu per frame peer/ours=%.2f\n", (b > 0 ? a / b : 0), (ca > 0 ? cb / ca : 0) }'
  done
done
uptime
