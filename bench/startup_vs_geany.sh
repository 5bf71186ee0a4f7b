#!/usr/bin/env bash
# Start-up and memory against Geany (a GTK editor on the same editing
# component), as a user sees them: the time from starting the program to its
# main window shown (with no file, and with a 5 MB page to its window title
# naming the file), and the resident size once it has settled; then the
# resident size with a 50 MB page open and after a few keys typed at its end
# (and the peak over that run), and after a few keys typed at the end of the
# 5 MB page. Medians of interleaved runs on a private X display (the
# memory cases print, never judge). Run by hand:
#   bench/startup_vs_geany.sh [build dir] [display number] [runs]
# Needs Xvfb, xdotool and geany. Touches no settings of the user: every
# store lives in a temporary folder that is removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
disp=${2:-88}
runs=${3:-7}
prog=$build/zelkora
[ -x "$prog" ] || { echo "no program at $prog" >&2; exit 1; }
command -v geany >/dev/null || { echo "geany is not installed" >&2; exit 1; }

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
rss_mib() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
peak_mib() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# One start: prints "milliseconds resident-MiB" (and, with $3 set, the
# resident MiB after typing). $1 ours|geany, $2 a file or "".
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
    for _ in $(seq 6000); do
        xdotool search --onlyvisible --pid "$pid" --name "$title" >/dev/null 2>&1 && break
        sleep 0.01
    done
    t1=$(now)
    # Settled: idle timers and lazy work done (a big page's passes take longer).
    [ "$file" = "$big" ] && settle=15
    sleep $settle
    local rss
    rss=$(rss_mib "$pid")
    if [ -n "$typing" ]; then
        local wid
        wid=$(xdotool search --onlyvisible --pid "$pid" --name "$title" | head -1)
        # Keys go to the focused window (GTK ignores keys sent to a window).
        xdotool windowfocus --sync "$wid" 2>/dev/null || true
        xdotool key ctrl+End
        xdotool type --delay 50 "typed <p>at the end</p>"
        sleep 8 # the passes after typing
        [ "$file" = "$big" ] && sleep 12
        typed=" $(rss_mib "$pid") $(peak_mib "$pid")"
    fi
    echo "$(( (t1 - t0) / 1000000 )) $rss$typed"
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

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
declare -A ms mib typedmib
for case in empty file; do
    f=; [ "$case" = file ] && f=$page
    for who in ours geany; do : > "$tmp/$who.$case"; done
    for _ in $(seq "$runs"); do
        for who in ours geany; do start_once "$who" "$f" ${f:+typing} >> "$tmp/$who.$case"; done
    done
    for who in ours geany; do
        ms[$who.$case]=$(cut -d' ' -f1 "$tmp/$who.$case" | median)
        mib[$who.$case]=$(cut -d' ' -f2 "$tmp/$who.$case" | median)
        [ "$case" = file ] && typedmib[$who]=$(cut -d' ' -f3 "$tmp/$who.$case" | median)
    done
done
# The 50 MB page: memory only, fewer runs (each takes a while).
bigruns=$(( runs < 3 ? runs : 3 ))
for who in ours geany; do : > "$tmp/$who.big"; done
for _ in $(seq "$bigruns"); do
    for who in ours geany; do start_once "$who" "$big" typing >> "$tmp/$who.big"; done
done
declare -A bigtyped bigpeak
for who in ours geany; do
    mib[$who.big]=$(cut -d' ' -f2 "$tmp/$who.big" | median)
    bigtyped[$who]=$(cut -d' ' -f3 "$tmp/$who.big" | median)
    bigpeak[$who]=$(cut -d' ' -f4 "$tmp/$who.big" | median)
done
printf '%-26s %10s %10s %7s   %12s %12s %7s\n' "" "ours ms" "Geany ms" ratio "ours MiB" "Geany MiB" ratio
for case in empty file; do
    label="no file"; [ "$case" = file ] && label="a 5 MB page"
    printf '%-26s %10s %10s %7.2f   %12s %12s %7.2f\n' "start-up, $label" "${ms[ours.$case]}" "${ms[geany.$case]}" \
        "$(echo "${ms[ours.$case]} / ${ms[geany.$case]}" | bc -l)" "${mib[ours.$case]}" "${mib[geany.$case]}" \
        "$(echo "${mib[ours.$case]} / ${mib[geany.$case]}" | bc -l)"
done
ratio() { echo "$1 / $2" | bc -l; }
printf '%-26s %10s %10s %7s   %12s %12s %7.2f\n' "typed into the 5 MB page" "" "" "" "${typedmib[ours]}" \
    "${typedmib[geany]}" "$(ratio "${typedmib[ours]}" "${typedmib[geany]}")"
printf '%-26s %10s %10s %7s   %12s %12s %7.2f\n' "a 50 MB page open" "" "" "" "${mib[ours.big]}" "${mib[geany.big]}" \
    "$(ratio "${mib[ours.big]}" "${mib[geany.big]}")"
printf '%-26s %10s %10s %7s   %12s %12s %7.2f\n' "typed into the 50 MB page" "" "" "" "${bigtyped[ours]}" \
    "${bigtyped[geany]}" "$(ratio "${bigtyped[ours]}" "${bigtyped[geany]}")"
printf '%-26s %10s %10s %7s   %12s %12s %7.2f\n' "peak, 50 MB page" "" "" "" "${bigpeak[ours]}" \
    "${bigpeak[geany]}" "$(ratio "${bigpeak[ours]}" "${bigpeak[geany]}")"
echo "(medians of $runs interleaved runs, $bigruns for 50 MB; memory is the resident size 2 s after the window"
echo " showed, 15 s with 50 MB, 8 s after typing, 20 s with 50 MB; the peak is the highest resident size)"
