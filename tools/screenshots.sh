#!/usr/bin/env bash
# Makes the README's pictures of the sample game: builds the game and the screenshot tool, then
# plays the tool's replay of the sample under Xvfb and saves four frames (menu, room, close-up,
# "Level complete") as PNG files.
#   tools/screenshots.sh [output folder]      (default: docs/screenshots)
# QZ_PRESET picks the CMake preset (default: release); QZ_JOBS the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-docs/screenshots}"
preset="${QZ_PRESET:-release}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${QZ_JOBS:-$(nproc)}" --target qzgame screenshots

# A display of its own, the size the tests use; the game's sound goes nowhere.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" env ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 \
  "build/$preset/tools/screenshots" "build/$preset/game" "$out"
