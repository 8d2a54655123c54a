#!/usr/bin/env bash
# Runs a test under an X server of its own: tests that show a game window which must hold the
# input focus (a game without it stands still) can then run beside one another. Without Xvfb the
# test runs on the display it was given, if any.
#   own_display.sh <test executable> [arguments...]
set -u
command -v Xvfb >/dev/null 2>&1 || exec "$@"
dir=$(mktemp -d "${TMPDIR:-/tmp}/qz_display.XXXXXX")
# -displayfd: the server picks a free display itself and writes its number once it takes clients.
# -noreset: by default the server starts over whenever its last client leaves, and a client that
# connects meanwhile is turned away; tests connect and leave all the time (a window search is a
# connection of its own), so a game's window or message box would now and then find no display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/number" >"$dir/server.log" 2>&1 &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP
for _ in $(seq 1200); do
  [ -s "$dir/number" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "own_display.sh: Xvfb ended before it took clients:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.05
done
[ -s "$dir/number" ] || { echo "own_display.sh: Xvfb took no clients in 60 s" >&2; exit 1; }
DISPLAY=":$(head -n1 "$dir/number")" "$@"
