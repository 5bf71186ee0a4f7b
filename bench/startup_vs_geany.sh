#!/usr/bin/env bash
# Start-up and memory against Geany (a GTK editor on the same editing
# component), as a user sees them: the time from starting the program to its
# first window shown (with no file, and with a 5 MB page to its window title
# naming the file), the time until it answers (its window thread has done
# its start-up work and waits for the user), and the resident size once it
# has settled; then the
# resident size with a 50 MB page open and after a few keys typed at its end
# (and the peak over that run), and the same three for the 5 MB page, each
# with the ratio ours/Geany. Medians of interleaved runs on a private X
# display (the memory cases print, never judge). A start whose process ended
# before it was measured is reported on stderr and left out of the medians.
# Run by hand:
#   bench/startup_vs_geany.sh [build dir] [display number] [runs] [startup]
# With "startup" as the fourth word only the start-up rows are measured
# (no typing, no memory, no 50 MB page): a quick check of a change.
# Needs Xvfb, xdotool, geany and python3. Touches no settings of the user: every
# store lives in a temporary folder that is removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
disp=${2:-88}
runs=${3:-7}
only=${4:-}
prog=$build/zelkora
[ -x "$prog" ] || { echo "no program at $prog" >&2; exit 1; }
command -v geany >/dev/null || { echo "geany is not installed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is not installed" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb ":$disp" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$disp"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A 5 MB page made of real HTML files written by others.
page=$tmp/page.html
while [ "$(stat -c %s "$page" 2>/dev/null || echo 0)" -lt 5242880 ]; do
    cat "$here"/tests/data/html/nodejs-synopsis.html "$here"/tests/data/html/zlib_how.html >> "$page"
done
big=$tmp/big.html
for _ in $(seq 10); do cat "$page" >> "$big"; done

export ZKL_REGISTRY=$tmp/registry.db ZKL_PROGRAM_DIR=$tmp/program
mkdir -p "$ZKL_PROGRAM_DIR" "$tmp/geany"

now() { date +%s%N; }
# The moment the program's window thread goes quiet after its window
# showed: the start of the first 50 ms in which that thread ran under 2 ms
# (its start-up work done, it waits for the user), in nanoseconds; NA
# after 60 s or once the process is gone. The thread's own CPU time comes
# from /proc/<pid>/schedstat.
cat > "$tmp/quiet.py" <<'QUIET'
import sys, time
pid = sys.argv[1]
def ran():
    with open('/proc/%s/schedstat' % pid) as f:
        return int(f.read().split()[0])
try:
    end = time.time() + 60
    start, base = time.time_ns(), ran()
    while time.time() < end:
        time.sleep(0.005)
        now, used = time.time_ns(), ran()
        if used - base > 2000000:
            start, base = now, used
        elif now - start >= 50000000:
            print(start)
            sys.exit(0)
except OSError:
    pass
print('NA')
QUIET
# Read from the process's own status; "NA" (and a note on stderr) once it
# has ended, so one lost start never stops the whole run.
status_mib() {
    local field=$1 pid=$2 who=$3 value
    if value=$(awk -v f="^$field:" '$0 ~ f { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null) \
        && [ -n "$value" ]; then
        echo "$value"
    else
        echo "startup_vs_geany: $who (pid $pid) ended before its $field could be read; run left out" >&2
        echo NA
    fi
}
rss_mib() { status_mib VmRSS "$@"; }
peak_mib() { status_mib VmHWM "$@"; }
alive() { kill -0 "$1" 2>/dev/null && [ -r "/proc/$1/status" ]; }

# One start: prints "window-ms answer-ms resident-MiB" (and, with $3 set,
# the resident MiB after typing and the peak). $1 ours|geany, $2 a file or "".
start_once() {
    local who=$1 file=$2 typing=${3:-} pid t0 t1 title settle=2 typed=
    export XDG_RUNTIME_DIR=$tmp/run.$RANDOM
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    if [ "$who" = ours ]; then
        title=${file:+"Zelkora - \\["}
        title=${title:-"^Zelkora"}
        t0=$(now); "$prog" ${file:+"$file"} >/dev/null 2>&1 & pid=$!
    else
        title=${file:+"$(basename "$file")"}
        title=${title:-"Geany"}
        t0=$(now); geany -i -c "$tmp/geany" ${file:+"$file"} >/dev/null 2>&1 & pid=$!
    fi
    # Polled every 10 ms (xdotool's own --sync waits half a second a try).
    local shown=
    for _ in $(seq 6000); do
        xdotool search --onlyvisible --pid "$pid" --name "$title" >/dev/null 2>&1 && { shown=1; break; }
        alive "$pid" || break
        sleep 0.01
    done
    t1=$(now)
    local answered=NA
    [ -n "$shown" ] && answered=$(python3 "$tmp/quiet.py" "$pid" 2>/dev/null || echo NA)
    if [ -z "$shown" ]; then
        if alive "$pid"; then
            echo "startup_vs_geany: $who (pid $pid) showed no window titled '$title'; run left out" >&2
        else
            local st=0
            wait "$pid" 2>/dev/null || st=$?
            echo "startup_vs_geany: $who (pid $pid) ended (status $st) before its window showed; run left out" >&2
        fi
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        echo "NA NA NA${typing:+ NA NA}"
        rm -rf "$XDG_RUNTIME_DIR"
        return
    fi
    # Settled: idle timers and lazy work done (a big page's passes take longer).
    [ "$file" = "$big" ] && settle=15
    sleep $settle
    local rss
    rss=$(rss_mib "$pid" "$who")
    if [ -n "$typing" ] && ! alive "$pid"; then
        typed=" NA NA"
    elif [ -n "$typing" ]; then
        local wid
        wid=$(xdotool search --onlyvisible --pid "$pid" --name "$title" | head -1)
        # Keys go to the focused window (GTK ignores keys sent to a window).
        xdotool windowfocus --sync "$wid" 2>/dev/null || true
        xdotool key ctrl+End
        xdotool type --delay 50 "typed <p>at the end</p>"
        sleep 8 # the passes after typing
        [ "$file" = "$big" ] && sleep 12
        typed=" $(rss_mib "$pid" "$who") $(peak_mib "$pid" "$who")"
    fi
    local ms=$(( (t1 - t0) / 1000000 )) answer=NA
    [ "$answered" != NA ] && answer=$(( (answered - t0) / 1000000 ))
    [ "$rss" = NA ] && ms=NA && answer=NA
    echo "$ms $answer $rss$typed"
    # A typed-into document would ask to be saved first.
    kill ${typing:+-KILL} "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Killed with unsaved text, it left copies to recover: back to the stores
    # as they were, so the next start opens no recovery dialog.
    if [ -n "$typing" ] && [ "$who" = ours ]; then
        rm -rf "$ZKL_PROGRAM_DIR" "$ZKL_REGISTRY"*
        cp -a "$tmp/clean/program" "$ZKL_PROGRAM_DIR"
        cp -a "$tmp/clean/"registry.db* "$tmp/"
    fi
    rm -rf "$XDG_RUNTIME_DIR"
}

# The first start of each installs its files and settings; not counted.
start_once ours "" >/dev/null
start_once geany "" >/dev/null
mkdir -p "$tmp/clean"
cp -a "$ZKL_PROGRAM_DIR" "$tmp/clean/program"
cp -a "$ZKL_REGISTRY"* "$tmp/clean/"

# Runs marked NA are left out; NA when none is left.
median() { awk '$1 != "NA"' | sort -n | awk '{ a[NR] = $1 } END { print (NR ? a[int((NR + 1) / 2)] : "NA") }'; }
declare -A ms answer mib typedmib peakmib
for case in empty file; do
    f=; [ "$case" = file ] && f=$page
    for who in ours geany; do : > "$tmp/$who.$case"; done
    for _ in $(seq "$runs"); do
        for who in ours geany; do
            if [ "$only" = startup ]; then start_once "$who" "$f" >> "$tmp/$who.$case"
            else start_once "$who" "$f" ${f:+typing} >> "$tmp/$who.$case"; fi
        done
    done
    for who in ours geany; do
        ms[$who.$case]=$(cut -d' ' -f1 "$tmp/$who.$case" | median)
        answer[$who.$case]=$(cut -d' ' -f2 "$tmp/$who.$case" | median)
        mib[$who.$case]=$(cut -d' ' -f3 "$tmp/$who.$case" | median)
        if [ "$case" = file ]; then
            typedmib[$who]=$(cut -d' ' -f4 "$tmp/$who.$case" | median)
            peakmib[$who]=$(cut -d' ' -f5 "$tmp/$who.$case" | median)
        fi
    done
done
# The 50 MB page: memory only, fewer runs (each takes a while).
bigruns=$(( runs < 3 ? runs : 3 ))
[ "$only" = startup ] && bigruns=0
for who in ours geany; do : > "$tmp/$who.big"; done
for _ in $(seq "$bigruns"); do
    for who in ours geany; do start_once "$who" "$big" typing >> "$tmp/$who.big"; done
done
declare -A bigtyped bigpeak
for who in ours geany; do
    mib[$who.big]=$(cut -d' ' -f3 "$tmp/$who.big" | median)
    bigtyped[$who]=$(cut -d' ' -f4 "$tmp/$who.big" | median)
    bigpeak[$who]=$(cut -d' ' -f5 "$tmp/$who.big" | median)
done
# ours/Geany, or n/a when either side has no measurement.
ratio() {
    if [ "$1" = NA ] || [ "$2" = NA ]; then echo n/a; else printf '%.2f' "$(echo "$1 / $2" | bc -l)"; fi
}
printf '%-26s %10s %10s %7s   %12s %12s %7s\n' "" "ours ms" "Geany ms" ratio "ours MiB" "Geany MiB" ratio
for case in empty file; do
    label="no file"; [ "$case" = file ] && label="a 5 MB page"
    printf '%-26s %10s %10s %7s   %12s %12s %7s\n' "to the window, $label" "${ms[ours.$case]}" "${ms[geany.$case]}" \
        "$(ratio "${ms[ours.$case]}" "${ms[geany.$case]}")" "${mib[ours.$case]}" "${mib[geany.$case]}" \
        "$(ratio "${mib[ours.$case]}" "${mib[geany.$case]}")"
    printf '%-26s %10s %10s %7s\n' "to an answer, $label" "${answer[ours.$case]}" "${answer[geany.$case]}" \
        "$(ratio "${answer[ours.$case]}" "${answer[geany.$case]}")"
done
if [ "$only" = startup ]; then
    echo "(medians of $runs interleaved runs; an answer is the window thread's first 50 ms under 2 ms of work"
    echo " after the window showed; memory 2 s after the window showed)"
    exit 0
fi
row() { printf '%-26s %10s %10s %7s   %12s %12s %7s\n' "$1" "" "" "" "$2" "$3" "$(ratio "$2" "$3")"; }
row "a 5 MB page open" "${mib[ours.file]}" "${mib[geany.file]}"
row "typed into the 5 MB page" "${typedmib[ours]}" "${typedmib[geany]}"
row "peak, 5 MB page" "${peakmib[ours]}" "${peakmib[geany]}"
row "a 50 MB page open" "${mib[ours.big]}" "${mib[geany.big]}"
row "typed into the 50 MB page" "${bigtyped[ours]}" "${bigtyped[geany]}"
row "peak, 50 MB page" "${bigpeak[ours]}" "${bigpeak[geany]}"
echo "(medians of $runs interleaved runs, $bigruns for 50 MB; an answer is the window thread's first 50 ms under"
echo " 2 ms of work after the window showed; memory is the resident size 2 s after the window"
echo " showed, 15 s with 50 MB, 8 s after typing, 20 s with 50 MB; the peak is the highest resident size;"
echo " a start whose process ended before it was measured is left out, n/a when none was measured)"
