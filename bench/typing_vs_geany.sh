#!/usr/bin/env bash
# Typing against Geany (a GTK editor on the same editing component), as a
# user sees it: the time from a key to the next drawing on the screen, at the
# end of a 5 MB and a 50 MB file of every language the program colours, and
# in a 5 MB file of one line of JavaScript ("var a=[0,1,2,...];"). Both
# programs open the same file on a private X display in windows of the same
# size; keys go in through XTest (bench/key_to_draw.cpp times them with the
# DAMAGE extension). Runs are interleaved, ours and Geany's in turn. Prints
# medians, 95th percentiles, maxima and ratios per language and size, and
# how many keys of each took over twice its median; the keys of a run cover
# an autosave tick and the code explorer's passes after each key.
#
#   bench/typing_vs_geany.sh [build dir] [display number] [rounds]
#
# Environment: LANGS (default "html php css js perl java xml vbs"), SIZES
# (default "5 50", in MB), KEYS (keys per run, default 40), LONGLINE=0 skips
# the one-line file. Needs Xvfb, openbox, xdotool, geany and, to build the
# timer, g++ with libx11-dev libxdamage-dev libxfixes-dev libxtst-dev. Touches
# no settings of the user: every store lives in a temporary folder that is
# removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
disp=${2:-89}
rounds=${3:-3}
langs=${LANGS:-html php css js perl java xml vbs}
sizes=${SIZES:-5 50}
keys=${KEYS:-40}
prog=$build/zelkora
[ -x "$prog" ] || { echo "no program at $prog" >&2; exit 1; }
command -v geany >/dev/null || { echo "geany is not installed" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb_pid= wm_pid= app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
timer=$tmp/key_to_draw
g++ -O2 -o "$timer" "$here/bench/key_to_draw.cpp" -lX11 -lXdamage -lXfixes -lXtst

Xvfb ":$disp" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$disp"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

# The files: real files of each language written by others, repeated.
d=$here/tests/data
declare -A src ext
src[html]="$d/html/nodejs-synopsis.html $d/html/zlib_how.html"; ext[html]=html
src[php]="$d/php/wp-header.php $d/php/Base32.php $d/php/EnumMap.php $d/php/wp-footer.php"; ext[php]=php
src[css]="$d/css/gitweb.css $d/css/nodejs-style.css"; ext[css]=css
src[js]="$d/js/underscore.js $d/js/searchtools.js $d/debian/doctools.js"; ext[js]=js
src[perl]="$d/perl/Collate.pm $d/perl/ParseWords.pm $d/perl/Utilities.pm $d/perl/Wrap.pm"; ext[perl]=pl
src[java]="$d/java/Base64.java $d/java/StringTokenizer.java"; ext[java]=java
src[xml]="$d/xml/PackageKit.xml $d/xml/apache-site.xml"; ext[xml]=xml
src[vbs]="$d/vbs/ArchRegistry.vbs $d/vbs/regUtil.vbs $d/vbs/util.vbs"; ext[vbs]=vbs
mkdir -p "$tmp/files"
for lang in $langs; do
    f5=$tmp/files/${lang}5.${ext[$lang]}
    # shellcheck disable=SC2086
    while [ "$(stat -c %s "$f5" 2>/dev/null || echo 0)" -lt 5242880 ]; do cat ${src[$lang]} >> "$f5"; done
    case " $sizes " in *" 50 "*) for _ in $(seq 10); do cat "$f5"; done > "$tmp/files/${lang}50.${ext[$lang]}" ;; esac
done
long=$tmp/files/longline.js
python3 -c "
import sys
n = 0; parts = []; size = 0
while size < 5 * 1024 * 1024:
    s = str(n); parts.append(s); size += len(s) + 1; n += 1
sys.stdout.write('var a=[' + ','.join(parts) + '];\n')" > "$long"

export ZKL_REGISTRY=$tmp/registry.db ZKL_PROGRAM_DIR=$tmp/program
mkdir -p "$ZKL_PROGRAM_DIR" "$tmp/geany"

# Starts $1 (ours|geany) on file $2 and waits for its window: sets app_pid
# and wid. The window gets the same size for both.
start_app() {
    local who=$1 file=$2 title
    export XDG_RUNTIME_DIR=$tmp/run.$RANDOM
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    if [ "$who" = ours ]; then
        title="Zelkora - \\[$(basename "$file")"
        "$prog" "$file" >/dev/null 2>&1 &
    else
        title="$(basename "$file")"
        geany -i -c "$tmp/geany" "$file" >/dev/null 2>&1 &
    fi
    app_pid=$!
    wid=
    for _ in $(seq 12000); do
        wid=$(xdotool search --onlyvisible --pid "$app_pid" --name "$title" 2>/dev/null | head -1) && [ -n "$wid" ] && break
        sleep 0.01
    done
    xdotool windowsize "$wid" 1400 900 windowmove "$wid" 0 0 2>/dev/null || true
    # Keys go to the focused window (GTK ignores keys sent to a window).
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
}

stop_app() {
    # A typed-into document would ask to be saved: killed instead.
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    # Killed with unsaved text, ours left copies to recover: back to the
    # stores as they were, so the next start opens no recovery dialog.
    rm -rf "$ZKL_PROGRAM_DIR" "$ZKL_REGISTRY"*
    cp -a "$tmp/clean/program" "$ZKL_PROGRAM_DIR"
    cp -a "$tmp/clean/"registry.db* "$tmp/" 2>/dev/null || true
    rm -rf "$XDG_RUNTIME_DIR"
}

# Settled after opening: the first passes over the file are done.
settle() { sleep "$(( $1 == 50 ? 12 : 4 ))"; }

# One run at the end of a file: prints the key times, one a line.
typing_run() {
    local who=$1 file=$2 size=$3
    start_app "$who" "$file"
    settle "$size"
    xdotool key ctrl+End
    sleep 1
    xdotool key Return
    "$timer" -q 120 -m 1500 "$keys" x BackSpace
    stop_app
}

# The one-line file: the first key after the window showed, Ctrl+End, then
# keys at the line's start. Prints "answer ms", "ctrlend ms", then "key ms"
# lines.
longline_run() {
    local who=$1
    start_app "$who" "$long"
    echo "answer $("$timer" -q 0 -m 0 -t 120000 1 x)"
    echo "ctrlend $("$timer" -q 150 -m 30000 -t 120000 1 ctrl+End)"
    "$timer" -q 150 -m 30000 -t 120000 1 ctrl+Home >/dev/null
    "$timer" -q 150 -m 30000 -t 120000 6 x BackSpace | sed 's/^/key /'
    stop_app
}

# The first start of each installs its files and settings; not counted.
start_app ours "$tmp/files/$(ls "$tmp/files" | head -1)"; sleep 3; kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
start_app geany "$long"; sleep 3; kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
app_pid=
mkdir -p "$tmp/clean"
cp -a "$ZKL_PROGRAM_DIR" "$tmp/clean/program"
cp -a "$ZKL_REGISTRY"* "$tmp/clean/"

median() { sort -n | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)]; else print "nan" }'; }
maxof() { sort -n | tail -1; }
p95() { sort -n | awk '{ a[NR] = $1 } END { if (NR) { i = int(NR * 0.95 + 0.999); if (i > NR) i = NR; print a[i] } else print "nan" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

for r in $(seq "$rounds"); do
    # Who goes first changes from round to round.
    order="ours geany"; [ $((r % 2)) = 0 ] && order="geany ours"
    for size in $sizes; do
        for lang in $langs; do
            for who in $order; do
                typing_run "$who" "$tmp/files/${lang}${size}.${ext[$lang]}" "$size" \
                    | grep -v timeout >> "$tmp/$who.$lang.$size" || true
            done
        done
    done
    if [ "${LONGLINE:-1}" = 1 ]; then
        for who in $order; do longline_run "$who" >> "$tmp/$who.long"; done
    fi
done

printf '%-16s %9s %9s %6s   %9s %9s   %9s %9s   %s\n' "key at the end" "ours ms" "Geany ms" ratio "ours p95" "Geany p95" \
    "ours max" "Geany max" "keys over 2x median: ours, Geany"
for size in $sizes; do
    for lang in $langs; do
        o=$(median < "$tmp/ours.$lang.$size"); g=$(median < "$tmp/geany.$lang.$size")
        om=$(maxof < "$tmp/ours.$lang.$size"); gm=$(maxof < "$tmp/geany.$lang.$size")
        op=$(p95 < "$tmp/ours.$lang.$size"); gp=$(p95 < "$tmp/geany.$lang.$size")
        over=$(awk -v m="$o" '$1 > 2 * m { n++ } END { print n + 0 "/" NR }' "$tmp/ours.$lang.$size")
        gover=$(awk -v m="$g" '$1 > 2 * m { n++ } END { print n + 0 "/" NR }' "$tmp/geany.$lang.$size")
        printf '%-16s %9s %9s %6s   %9s %9s   %9s %9s   %s, %s\n' "$lang $size MB" "$o" "$g" "$(ratio "$o" "$g")" \
            "$op" "$gp" "$om" "$gm" "$over" "$gover"
    done
done
if [ "${LONGLINE:-1}" = 1 ]; then
    echo
    echo "one 5 MB line of JavaScript"
    for what in answer ctrlend key; do
        o=$(awk -v w=$what '$1 == w { print $2 }' "$tmp/ours.long" | grep -v timeout | median)
        g=$(awk -v w=$what '$1 == w { print $2 }' "$tmp/geany.long" | grep -v timeout | median)
        label=$what
        case $what in
        answer) label="first key after the window showed" ;;
        ctrlend) label="Ctrl+End" ;;
        key) label="a key at the line's start" ;;
        esac
        printf '%-36s %9s %9s %6s\n' "$label" "$o" "$g" "$(ratio "$o" "$g")"
    done
fi
echo "(medians of $rounds interleaved rounds of $keys keys, x and BackSpace in turn; milliseconds from the key"
echo " to the next drawing on the screen)"
