#!/usr/bin/env bash
# Runs the whole test suite N times (default 5) while every core is kept busy, and prints for each
# test how many runs it failed, with the load average seen during each run. A test that fails here
# fails by chance somewhere else. A developer's tool: ./test.sh does not run it.
#
#   tools/stress_tests.sh [N] [ctest arguments...]
#
# Extra arguments go to every ctest run (e.g. -R 'video|gl_test' or --repeat until-fail:30).
# The load is stress-ng --cpu <cores> when stress-ng is installed, otherwise a busy loop per core.
# Each run's output is kept in build/test/stress/run-<k>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
[ $# -gt 0 ] && shift
case $runs in
  '' | *[!0-9]* | 0) echo "usage: $0 [N >= 1] [ctest arguments...]" >&2; exit 2 ;;
esac
cores=$(nproc)

# Built the way ./test.sh builds it (nothing is rebuilt when nothing changed).
export CCACHE_SLOPPINESS=pch_defines,time_macros
cmake --preset test >/dev/null
cmake --build --preset test -j "$cores"

export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

out=build/test/stress
rm -rf "$out"
mkdir -p "$out"

load_pids=()
stop_load() {
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${load_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  load_pids=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM

if command -v stress-ng >/dev/null 2>&1; then
  echo "load: stress-ng --cpu $cores"
  stress-ng --cpu "$cores" --quiet &
  load_pids+=($!)
else
  echo "load: a busy loop on each of $cores cores (stress-ng is not installed)"
  for _ in $(seq "$cores"); do
    bash -c 'while :; do :; done' &
    load_pids+=($!)
  done
fi

# Every test's name, in ctest's order.
mapfile -t tests < <(ctest --test-dir build/test -N "$@" | sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p')
[ ${#tests[@]} -gt 0 ] || { echo "no tests found" >&2; exit 1; }
declare -A failed=()

loads=()
list=build/test/Testing/Temporary/LastTestsFailed.log
for run in $(seq "$runs"); do
  log="$out/run-$run.log"
  echo "run $run of $runs (load $(cut -d' ' -f1-3 /proc/loadavg) at the start)"
  rm -f "$list"
  set +e
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir build/test --output-on-failure -j "$cores" "$@" >"$log" 2>&1
  set -e
  loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
  # ctest lists the tests that failed (or timed out) in the run, a "number:name" line each.
  if [ -f "$list" ]; then
    while IFS=: read -r _ name; do
      [ -n "$name" ] && failed[$name]=$((${failed[$name]:-0} + 1))
    done <"$list"
  fi
  grep -E "tests passed|tests failed" "$log" | tail -1 || true
done
stop_load

echo
echo "load average (1, 5, 15 min) at the end of each run:"
for run in $(seq "$runs"); do
  echo "  run $run: ${loads[$((run - 1))]}"
done
echo
printf '%-60s %s\n' "test" "failed runs"
any=0
for name in "${tests[@]}"; do
  n=${failed[$name]:-0}
  printf '%-60s %d of %d\n' "$name" "$n" "$runs"
  [ "$n" -eq 0 ] || any=1
done
echo
if [ "$any" -eq 0 ]; then
  echo "every test passed in all $runs runs"
else
  echo "tests that failed at least once:"
  for name in "${tests[@]}"; do
    [ "${failed[$name]:-0}" -eq 0 ] || echo "  $name: ${failed[$name]} of $runs"
  done
fi
exit "$any"
