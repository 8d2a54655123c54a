#!/bin/sh
# Times a clean compile of the script-interface objects (src/bindings, with their precompiled
# headers) in a configured build folder, with ccache out of the way: wall and CPU time of the whole
# run, then each file's own time (from ninja's log), slowest first. The machine's load is printed
# before and after, since the figures mean little without it.
#
#   tools/bindings_build_time.sh [build folder, default build/test] [jobs, default 2]
set -eu
dir=${1:-build/test}
jobs=${2:-2}

outputs=$(ninja -C "$dir" -t targets all |
  sed -n 's#^\(src/CMakeFiles/qz_bind_[a-z]*\.dir/[^:]*\.\(o\|gch\)\):.*#\1#p' | sort -u)
[ -n "$outputs" ] || { echo "no src/bindings objects in $dir (configure it first)" >&2; exit 1; }

# What the objects wait for (generated files) is built first, so only their own compiles are timed.
ninja -C "$dir" -j "$jobs" $(ninja -C "$dir" -t targets all |
  sed -n 's/^\(cmake_object_order_depends_target_qz_bind_[a-z]*\):.*/\1/p' | sort -u) >/dev/null
for o in $outputs; do rm -f "$dir/$o"; done

echo "load before: $(uptime)"
start_line=$(wc -l < "$dir/.ninja_log")
CCACHE_DISABLE=1 /usr/bin/time -f "wall %e s, CPU %U s user + %S s system" \
  ninja -C "$dir" -j "$jobs" $outputs >/dev/null
echo "load after:  $(uptime)"

# .ninja_log lines: start ms, end ms, mtime, output, command hash.
tail -n +"$((start_line + 1))" "$dir/.ninja_log" |
  awk -F'\t' '$4 ~ /qz_bind_/ { printf "%6.1f s  %s\n", ($2 - $1) / 1000, $4 }' |
  sed 's#src/CMakeFiles/qz_bind_[a-z]*\.dir/##' | sort -rn
