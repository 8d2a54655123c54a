#!/usr/bin/env bash
# Damages the staged sample game's files one at a time and reports what the program did: a
# developer's sweep, not part of ./test.sh (it takes many minutes).
#
#   tools/damage_sweep.sh files [build folder] [jobs]
#       every file of the game folder (the executable aside) emptied, cut in half, with three bytes
#       flipped, replaced by garbage and removed, the dumps that --create-dumps writes included.
#       Each run starts as a new user would, waits for the game to settle, gets SIGTERM and must end
#       within 15 s. Counts runs, crashes, hangs and runs whose log (or standard error, when there
#       is no log) holds no warning or error line naming the damaged file.
#   tools/damage_sweep.sh dumps [build folder]
#       each description removed, emptied, cut in half and replaced by garbage in turn, then
#       --create-dumps: its exit status and the dumps it wrote (their sizes), and whether any
#       dump was written that holds nothing.
#
# The build folder defaults to build/test; it needs a display (DISPLAY, e.g. under xvfb-run -a -s -noreset).
# SWEEP_ONLY=<extended regex> limits the files of the first form to the paths that match.
# Details of every run stay in the work folder it prints.
set -u
mode=${1:-files}
build=${2:-build/test}
jobs=${3:-4}
here=$(cd "$(dirname "$0")/.." && pwd)
[[ $build = /* ]] || build="$here/$build"
staged="$build/game"
[[ -x "$staged/qzgame" ]] || { echo "no staged game in $staged (build first)" >&2; exit 2; }
[[ -n "${DISPLAY:-}" ]] || { echo "needs a display: run under xvfb-run -a -s -noreset" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/qz_damage_sweep.XXXXXX")
echo "work folder: $work"
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
dumps=(properties/resources.bindump properties/sounds.bindump properties/clips.bindump
       properties/particles.bindump strings.xml.bin_utf16le strings.xml.bin_utf32le
       fonts/sample.xml.bindump properties/quest.bindump)

# A copy of the staged game (the executable linked) with its own data and runtime folders.
copy_game() {
    local root=$1
    mkdir -p "$root/data" "$root/run"
    cp -r "$staged" "$root/game"
    rm -f "$root/game/qzgame" "$root/game/.sample.stamp" "$root/game/.assets.stamp"
    ln "$staged/qzgame" "$root/game/qzgame" 2>/dev/null || cp "$staged/qzgame" "$root/game/qzgame"
}

damage() {
    local file=$1 how=$2
    case $how in
        empty) : > "$file" ;;
        half) truncate -s $(( $(stat -c %s "$file") / 2 )) "$file" ;;
        flip3)
            local size; size=$(stat -c %s "$file")
            (( size > 0 )) || return 0
            for at in $(( size / 4 )) $(( size / 2 )) $(( size * 3 / 4 )); do
                printf '\xA5' | dd of="$file" bs=1 seek="$at" count=1 conv=notrunc status=none
            done ;;
        garbage) head -c 2048 /dev/urandom > "$file" ;;
        missing) rm -f "$file" ;;
    esac
}

# One run of the damaged game: "<result> <told>" on stdout; result ok, crash or hang; told yes
# when a warning or error names the file (its path, or its name).
run_one() {
    local rel=$1 how=$2 root=$3
    copy_game "$root"
    if [[ $rel == "dump:"* ]]; then
        # A dump exists only after --create-dumps: write them, then damage one.
        rel=${rel#dump:}
        (cd "$root/game" && XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/run" \
            timeout 120 ./qzgame --create-dumps >/dev/null 2>&1)
        rm -rf "$root/data"/* "$root/run"/*
        [[ -e "$root/game/$rel" ]] || { echo "skip no"; return; }
    fi
    damage "$root/game/$rel" "$how"
    local log="$root/data/QZ Samples/Hidden Garden/log.qzlog"
    (cd "$root/game" && exec env XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/run" ./qzgame >"$root/output.txt" 2>&1) &
    local pid=$!
    # Settled: the loading is over, or the program is gone, or 20 s have passed.
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        grep -q "loading complete" "$log" 2>/dev/null && { sleep 2; break; }
        sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null
    local result=ok code=0
    for _ in $(seq 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        result=hang
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid"; code=$?
    if [[ $result == ok ]] && { (( code >= 128 )) || grep -q "ERROR: AddressSanitizer\|runtime error:" "$root/output.txt"; }; then
        result=crash
    fi
    echo "$code" > "$root/exit_code"
    local name; name=$(basename "$rel")
    local told=no
    if grep -F -e "$rel" -e "$name" "$log" 2>/dev/null | grep -q '\]\[[23]\]: '; then told=yes
    elif grep -F -q -e "$rel" -e "$name" "$root/output.txt" 2>/dev/null; then told=yes
    fi
    echo "$result $told"
}

sweep_files() {
    local list=()
    while IFS= read -r f; do list+=("$f"); done < <(cd "$staged" && find . -type f ! -name qzgame ! -name '.*stamp' | sed 's|^\./||' | sort)
    for d in "${dumps[@]}"; do list+=("dump:$d"); done
    if [[ -n "${SWEEP_ONLY:-}" ]]; then
        local kept=()
        for f in "${list[@]}"; do [[ $f =~ $SWEEP_ONLY ]] && kept+=("$f"); done
        list=("${kept[@]}")
    fi
    local hows=(empty half flip3 garbage missing)
    local results="$work/results.txt"
    : > "$results"
    local n=0
    for rel in "${list[@]}"; do
        for how in "${hows[@]}"; do
            n=$((n + 1))
            local root="$work/run$n"
            ( r=$(run_one "$rel" "$how" "$root"); echo "$rel $how $r" >> "$results"
              [[ $r == "ok yes" ]] && rm -rf "$root" ) &
            while (( $(jobs -rp | wc -l) >= jobs )); do wait -n; done
        done
    done
    wait
    local runs crashes hangs untold
    runs=$(grep -vc " skip " "$results")
    crashes=$(grep -c " crash " "$results")
    hangs=$(grep -c " hang " "$results")
    untold=$(grep -v " skip " "$results" | grep -c " no$")
    echo "runs $runs, crashes $crashes, hangs $hangs, no warning or error naming the damaged file: $untold"
    echo "--- not told, crashed or hung:"
    grep -v " skip " "$results" | grep -v " ok yes$" | sort
}

sweep_dumps() {
    local descriptions=(properties/resources.xml properties/sounds.xml properties/clips.xml properties/particle.xml
                        properties/strings.xml properties/fonts.xml fonts/sample.xml properties/quest.xml)
    local hows=(missing empty half garbage)
    printf '%-26s %-8s %-5s %-6s %s\n' "description" "damage" "exit" "empty" "dumps written (bytes)"
    local n=0 wrong=0
    for rel in "${descriptions[@]}"; do
        for how in "${hows[@]}"; do
            n=$((n + 1))
            local root="$work/dumps$n"
            copy_game "$root"
            damage "$root/game/$rel" "$how"
            (cd "$root/game" && XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/run" \
                timeout 120 ./qzgame --create-dumps >"$root/output.txt" 2>&1)
            local code=$? written="" missing=0 empty=no
            for d in "${dumps[@]}"; do
                if [[ -f "$root/game/$d" ]]; then
                    local size; size=$(stat -c %s "$root/game/$d")
                    written+="$(basename "$d")=$size "
                    # A dump of its header alone holds nothing.
                    (( size <= 8 )) && empty=yes
                else
                    missing=$((missing + 1))
                fi
            done
            # Exit 1 exactly when a dump whose description is there was not written.
            printf '%-26s %-8s %-5s %-6s %s\n' "$rel" "$how" "$code" "$empty" "$written"
            [[ $empty == yes ]] && wrong=$((wrong + 1))
        done
    done
    echo "runs $n, runs that wrote a dump holding nothing: $wrong"
}

case $mode in
    files) sweep_files ;;
    dumps) sweep_dumps ;;
    *) echo "usage: $0 files|dumps [build folder] [jobs]" >&2; exit 2 ;;
esac
