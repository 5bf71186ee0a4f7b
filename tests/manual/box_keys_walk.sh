#!/bin/sh
# Keys typed at a box in the real program, on a private X display with a
# window manager, judged by the files' bytes:
# 1. Ctrl+F4 on an edited document, Alt+Н 0.3 s later, then "нужно" typed
#    1.3 s later: the close question takes neither, both land in the
#    document (Alt+Н without its letter); Escape once it could be read
#    keeps it, and Ctrl+S writes "oldnewнужно".
# 2. Keys typed across two boxes in a row (a refused character's notice,
#    then Ctrl+S's question about another program's change, with its
#    reload question still waiting): every key lands in the document.
# Screenshots go to $ZKL_WALK_SHOTS (default /tmp). Only Russian letters are
# typed: a letter the layout lacks is lent a spare key for each press, and
# a key read after the loan ends is read as nothing.
# Usage: box_keys_walk.sh BUILD_DIR
set -eu
check="box keys walk"
. "$(dirname "$0")/../x_session.sh"
shots=${ZKL_WALK_SHOTS:-/tmp}
setxkbmap -layout ru >/dev/null 2>&1 || fail "setxkbmap could not set the keyboard"
expect_bytes() { # file, expected bytes as printf's octal escapes
    printf "$2" > "$work/expected"
    cmp -s "$1" "$work/expected" || fail "$(basename "$1") holds $(od -c "$1" | head -3)"
}

printf 'old' > "$work/doc.html"
printf 'old\n' > "$work/e.html"
start_program "$work/doc.html" "$work/e.html"
wait_for 600 has_window 'Zelkora - [e.html]' || fail "the main window did not show"
win=$(listed 'Zelkora - [e.html]')

# 1. The close question.
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
sleep 2
xdotool key ctrl+shift+Tab
sleep 1
win=$(listed 'Zelkora - [doc.html]')
[ -n "$win" ] || fail "doc.html is not in front"
xdotool key ctrl+End
xdotool type --delay 66 'new'
sleep 0.5
xdotool key ctrl+F4
sleep 0.3
xdotool keydown alt key Cyrillic_en keyup alt
sleep 1.3
xdotool key --delay 66 Cyrillic_en Cyrillic_u Cyrillic_zhe Cyrillic_en Cyrillic_o
sleep 0.3
import -window root "$shots/box_keys_close.png"
has_window 'Подтверждение' || fail "the close question did not wait"
sleep 1.5
xdotool key Escape
sleep 1
has_window 'Zelkora - [doc.html]' || fail "doc.html was closed"
xdotool key ctrl+s
sleep 1.5
expect_bytes "$work/doc.html" 'oldnew\355\363\346\355\356\n'

# 2. Two boxes in a row.
xdotool key ctrl+Tab
sleep 1
win=$(listed 'Zelkora - [e.html]')
[ -n "$win" ] || fail "e.html is not in front"
xdotool key ctrl+End
printf 'THEIRS\n' >> "$work/e.html"
wait_for 100 has_window 'Подтверждение' || fail "no reload question"
sleep 0.5
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
sleep 0.5
xdotool key --delay 66 Cyrillic_ha rightarrow Cyrillic_u ctrl+s Cyrillic_ef Cyrillic_yeru Cyrillic_ve Cyrillic_a
sleep 0.3
import -window root "$shots/box_keys_two.png"
sleep 1.5
# The overwrite question keeps the file; its default is Отмена.
xdotool key Escape
sleep 1.5
expect_bytes "$work/e.html" 'old\nTHEIRS\n'
# The document's text, as autosave copies it.
wait_for 200 test -f "$work/e~.html" || fail "no autosave copy"
sleep 1
expect_bytes "$work/e~.html" 'old\n\365\363\364\373\342\340\n'
echo "$check: passed"
