#!/usr/bin/env bash
# Installs what is missing, builds the release preset and plays the sample game.
# Extra arguments go to the program: ./run.sh --version
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

game=build/release/game/qzgame
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # Nobody could close the version box on a virtual display: print the text instead.
  case "$*" in *--version*) exec env SDL_VIDEODRIVER=dummy "$game" "$@" ;; esac
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$game" "$@"
fi
exec "$game" "$@"
