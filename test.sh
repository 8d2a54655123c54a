#!/usr/bin/env bash
# Installs what is missing, builds the test preset (ASan + UBSan) and runs every test under one Xvfb.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
# The tests share one precompiled header; ccache may cache what uses it.
export CCACHE_SLOPPINESS=pch_defines,time_macros
cmake --preset test >/dev/null
jobs=$(nproc)
cmake --build --preset test -j "$jobs"

export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# -noreset keeps the server up between clients: see tests/support/own_display.sh.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
