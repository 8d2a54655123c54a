#!/usr/bin/env bash
# Damages the staged sample game's files one at a time and reports what the program did: a
# developer's sweep, not part of ./test.sh (it takes many minutes).
#
#   tools/damage_sweep.sh files [build folder] [jobs]
#       every file of the game folder (the executable aside) emptied, cut in half, with three bytes
#       flipped, replaced by garbage and removed, and the dumps that --create-dumps writes and the
#       program reads (a dump is damaged, not removed: a game without one reads its description).
#       Each run starts as a new user would, waits for the menu to settle, gets SIGTERM and must end
#       within 15 s. Counts runs, crashes, hangs and runs whose log (or standard error) holds no
#       warning, error or message box naming the damaged file.
#   tools/damage_sweep.sh play [build folder] [jobs]
#       as files, but each run plays the sample's replay (tools/screenshots --prepare) through the
#       level before the SIGTERM (its records written, or 180 s): for the files a run that stops at
#       the menu never opens (the level's pictures, sounds, scripts and shader; pick them with
#       SWEEP_ONLY). The logos are left out, as the replay expects.
#   tools/damage_sweep.sh dumps [build folder]
#       each description removed, emptied, cut in half and replaced by garbage in turn, then
#       --create-dumps: its exit status and the dumps it wrote (their sizes), and whether any
#       dump was written that holds nothing.
#
# The build folder defaults to build/test; each run gets an X server of its own (Xvfb), and the
# dumps form needs a display (DISPLAY, e.g. under xvfb-run -a -s -noreset).
# SWEEP_ONLY=<extended regex> limits the files of the first two forms to the paths that match.
# Details of every run stay in the work folder it prints.
set -u
mode=${1:-files}
build=${2:-build/test}
jobs=${3:-4}
here=$(cd "$(dirname "$0")/.." && pwd)
[[ $build = /* ]] || build="$here/$build"
staged="$build/game"
[[ -x "$staged/qzgame" ]] || { echo "no staged game in $staged (build first)" >&2; exit 2; }
if [[ $mode == dumps ]]; then
    [[ -n "${DISPLAY:-}" ]] || { echo "needs a display: run under xvfb-run -a -s -noreset" >&2; exit 2; }
else
    command -v Xvfb >/dev/null || { echo "needs Xvfb" >&2; exit 2; }
fi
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
    local rel=$1 how=$2 root=$3 play=$4
    copy_game "$root"
    if [[ $rel == "dump:"* ]]; then
        # A dump exists only after --create-dumps: write them, then damage one.
        rel=${rel#dump:}
        (cd "$root/game" && XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/run" \
            timeout 120 ./qzgame --create-dumps >/dev/null 2>&1)
        rm -rf "$root/data"/* "$root/run"/*
        [[ -e "$root/game/$rel" ]] || { echo "skip no"; return; }
    fi
    local arguments=()
    if [[ $play == yes ]]; then
        # Without the logos, which the replay's first steps would land on.
        rm -rf "$root/game/branch"
        "$build/tools/screenshots" --prepare "$root/game" || { echo "skip no"; return; }
        arguments=(playback screenshots.replay)
    fi
    damage "$root/game/$rel" "$how"
    local log="$root/data/QZ Samples/Hidden Garden/log.qzlog"
    # An X server for each run: a game without the input focus stands still, and only one window
    # of a display has it.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$root/display" >/dev/null 2>&1 &
    local server=$!
    local until=$((SECONDS + 60))
    while [[ ! -s $root/display ]] && (( SECONDS < until )); do sleep 0.1; done
    [[ -s $root/display ]] || { kill "$server" 2>/dev/null; echo "skip no"; return; }
    (cd "$root/game" && exec env DISPLAY=":$(head -n1 "$root/display")" XDG_DATA_HOME="$root/data" \
        XDG_RUNTIME_DIR="$root/run" ./qzgame "${arguments[@]}" >"$root/output.txt" 2>&1) &
    local pid=$!
    # Settled: the loading is over and the menu has drawn for a few seconds (or the replay has
    # reached the level's end), or the program is gone, or the bound has passed (a sanitized build
    # beside other runs starts slowly).
    local settle=$((SECONDS + 240)) settled="loading complete" after=5
    [[ $play == yes ]] && { settled="Records: Ann scored"; after=2; settle=$((SECONDS + 180)); }
    while (( SECONDS < settle )); do
        kill -0 "$pid" 2>/dev/null || break
        grep -a -q "$settled" "$log" 2>/dev/null && { sleep "$after"; break; }
        sleep 0.2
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
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    if [[ $result == ok ]] && { (( code >= 128 )) || grep -q "ERROR: AddressSanitizer\|runtime error:" "$root/output.txt"; }; then
        result=crash
    fi
    echo "$code" > "$root/exit_code"
    local name; name=$(basename "$rel")
    # A line of the log names the file: a warning or an error, or the text of a message box (the
    # box's lines follow its "[message]" line). The log may hold the damaged bytes: read as text.
    local told=no
    if [[ -f $log ]] && awk -v path="$rel" -v name="$name" '
            /^\[[0-9:]+\]\[/ { box = ($0 ~ /\]\[message\]\[/); warns = ($0 ~ /\]\[[23]\]: /) }
            (index($0, path) || index($0, name)) && (box || warns) { found = 1 }
            END { exit !found }' "$log"; then told=yes
    elif grep -a -F -q -e "$rel" -e "$name" "$root/output.txt" 2>/dev/null; then told=yes
    fi
    echo "$result $told"
}

sweep_files() {
    local play=$1 list=()
    while IFS= read -r f; do list+=("$f"); done < <(cd "$staged" && find . -type f ! -name qzgame ! -name '.*stamp' | sed 's|^\./||' | sort)
    # The dumps the program reads (the string table's twins at the top are written for other
    # builds, never read); a play run damages no dump.
    [[ $play == yes ]] || for d in "${dumps[@]}"; do [[ $d == */* ]] && list+=("dump:$d"); done
    if [[ -n "${SWEEP_ONLY:-}" ]]; then
        local kept=()
        for f in "${list[@]}"; do [[ $f =~ $SWEEP_ONLY ]] && kept+=("$f"); done
        list=("${kept[@]}")
    fi
    local hows=(empty half flip3 garbage missing)
    local results="$work/results.txt"
    : > "$results"
    # SWEEP_LIST=<file> runs only its "<file> <damage>" lines (the untold runs of an earlier sweep,
    # say) instead of every damage of every file.
    local pairs=()
    for rel in "${list[@]}"; do
        for how in "${hows[@]}"; do
            # A missing dump is a game as shipped (its description is read): no damage.
            [[ $rel == dump:* && $how == missing ]] && continue
            [[ -z ${SWEEP_LIST:-} ]] || grep -qxF "$rel $how" "$SWEEP_LIST" && pairs+=("$rel $how")
        done
    done
    local n=0 pair
    for pair in "${pairs[@]}"; do
        rel=${pair% *} how=${pair##* }
        n=$((n + 1))
        local root="$work/run$n"
        ( r=$(run_one "$rel" "$how" "$root" "$play"); echo "$rel $how $r" >> "$results"
          [[ $r == "ok yes" ]] && rm -rf "$root" ) &
        while (( $(jobs -rp | wc -l) >= jobs )); do wait -n; done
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
    files) sweep_files no ;;
    play) sweep_files yes ;;
    dumps) sweep_dumps ;;
    *) echo "usage: $0 files|play|dumps [build folder] [jobs]" >&2; exit 2 ;;
esac
