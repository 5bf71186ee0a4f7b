# Sourced by the checks that run the real program on a private X display
# with a window manager (POSIX sh), with the build folder as $1 and the
# check's name in $check. Sets $program, $work (a private folder), $DISPLAY
# and $pid (the program, once the caller starts it); fail() reports with the
# program's last output. Everything started here goes at exit.
build=$(cd "$1" && pwd)
program=$build/zelkora
work=$(mktemp -d)
fail() {
    echo "$check: $*" >&2
    [ -f "$work/out.txt" ] && tail -30 "$work/out.txt" >&2
    exit 1
}
xvfb= wm= pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for tool in Xvfb openbox xdotool wmctrl xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (deps.sh installs it)"
done

# A display of its own (Xvfb names a free one), whatever platform the
# other tests run on.
unset QT_QPA_PLATFORM
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
# On a loaded two-core machine the window manager has been seen to take
# more than ten seconds to answer: it gets a minute, and is started again
# if it ended before answering.
wm_up=
for _ in 1 2 3; do
    openbox --sm-disable >>"$work/wm.txt" 2>&1 &
    wm=$!
    for _ in $(seq 600); do
        wmctrl -m >/dev/null 2>&1 && { wm_up=1; break; }
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$wm_up" ] && break
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
done
[ -n "$wm_up" ] || fail "the window manager did not start: $(tail -5 "$work/wm.txt")"

# Waits up to $1 tenths of a second for a command to succeed.
wait_for() {
    n=$1
    shift
    while [ "$n" -gt 0 ]; do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
        n=$((n - 1))
    done
    return 1
}
# The windows the window manager lists under a title, by id.
listed() { wmctrl -l | while read -r id desk host title; do [ "$title" = "$1" ] && echo "$id"; done; }
has_window() { [ -n "$(listed "$1")" ]; }
alive() { kill -0 "$pid" 2>/dev/null; }
ended() { ! alive; }

# Starts the program (with the arguments given) on a private program
# folder, settings store and runtime folder; its output goes to $work/out.txt.
start_program() {
    mkdir -p "$work/program" "$work/config" "$work/runtime"
    chmod 700 "$work/runtime"
    ZKL_REGISTRY=$work/registry.db ZKL_PROGRAM_DIR=$work/program XDG_CONFIG_HOME=$work/config \
        XDG_RUNTIME_DIR=$work/runtime "$program" "$@" > "$work/out.txt" 2>&1 &
    pid=$!
}
