#!/bin/sh
# An installed copy as a packager makes it and a user runs it: `cmake
# --install` into a fresh prefix, the prefix made read-only, the program
# started by an ordinary user (nobody, when this runs as root). The copy
# must find its browser module relative to itself (no path of this build
# folder is compiled in), keep its data in the user's own data folder and
# write nothing under the prefix.
# Usage: install_check.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
prefix=$work/prefix
fail() { echo "install check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/bin/zelkora
[ -x "$program" ] || fail "no program in bin"
module=$(find "$prefix" -name libzkl_preview_browser.so)
[ -n "$module" ] || fail "no browser module installed"
[ -f "$prefix/share/applications/zelkora.desktop" ] || fail "no menu entry"
grep -q '^Exec=zelkora %F$' "$prefix/share/applications/zelkora.desktop" || fail "menu entry does not pass every file"
[ -f "$prefix/share/icons/hicolor/32x32/apps/zelkora.png" ] || fail "no icon"
# Debug information (a sanitized build's) names the folder it was compiled
# in; the program's code and data must not.
objcopy --strip-debug "$program" "$work/program-code"
if grep -aqF "$build" "$work/program-code"; then fail "the program names its build folder"; fi
rm -f "$work/program-code"
find "$prefix" -exec touch -d '2001-01-01' {} +
chmod -R a-w "$prefix"

home=$work/home
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
printf 'text\n' > "$work/doc.txt"
run=
if [ "$(id -u)" = 0 ]; then
    chown -R nobody "$home"
    chmod 644 "$work/doc.txt"
    run="setpriv --reuid=nobody --regid=nogroup --clear-groups --"
fi
env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$home/runtime" \
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    $run "$program" "$work/doc.txt" > "$work/out.txt" 2>&1 &
pid=$!

# The first start writes its data folder into the user's data folder.
schemes=$home/data/Zelkora/ZKL_Main/HL/HTML.hlr
for _ in $(seq 1 300); do
    [ -f "$schemes" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt" >&2; fail "the program ended"; }
    sleep 0.1
done
[ -f "$schemes" ] || { cat "$work/out.txt" >&2; fail "no data folder in the user's data folder"; }
[ -f "$home/config/Zelkora/registry.db" ] || fail "no settings store in the user's config folder"
sleep 1
kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt" >&2; fail "the program ended"; }
changed=$(find "$prefix" -newermt '2002-01-01' | head -1)
[ -z "$changed" ] || fail "the program wrote under the prefix: $changed"
echo "install check: ok ($module)"
