#!/bin/sh
# "Выход" ends the real program in bounded time: on a private X display with
# a window manager, a PHP page and an HTML page open, the code explorer
# shown (the first start's layout) and filled, the reference panel shown
# from its menu, the page previewed (the browser running), then Файл ›
# Выход chosen from the keyboard. The program must be gone within two
# minutes (a hang guard, not a speed figure) and end with status 0.
# Usage: quit_check.sh BUILD_DIR
set -eu
check="quit check"
. "$(dirname "$0")/x_session.sh"
# The program's windows on the screen (a menu that drops down is one more).
shown() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
more_shown_than() { [ "$(shown)" -gt "$1" ]; }
# A menu of the bar by its mnemonic: Alt held around the letter (a letter
# outside the keyboard's layout loses the modifier otherwise). The next keys
# wait for the menu to show: on a loaded machine it shows late, and keys
# sent before it would land in the document.
# A key sent while the window is still busy may be lost: asked up to three
# times, the window activated first.
bar_menu() {
    before=$(shown)
    for _ in 1 2 3; do
        xdotool windowactivate --sync "$(listed "$(wmctrl -l | awk '/Zelkora - /{sub(/^[^ ]+ +[^ ]+ +[^ ]+ +/, ""); print; exit}')")" \
            >/dev/null 2>&1 || true
        xdotool keydown alt key "$1" keyup alt
        wait_for 200 more_shown_than "$before" && { sleep 0.5; return 0; }
    done
    fail "the menu of $1 did not show"
}

printf '<?php\nfunction draw($a) {\n  return $a;\n}\n$count = draw(1);\n?>\n<a href="http://example.com/">x</a>\n' > "$work/code.php"
printf '<html><head><title>Quit page</title></head><body><p>Text</p></body></html>\n' > "$work/page.html"
start_program "$work/code.php" "$work/page.html"
wait_for 600 has_window 'Zelkora - [page.html]' || fail "the main window did not show"
xdotool windowactivate --sync "$(listed 'Zelkora - [page.html]')" >/dev/null 2>&1 || true
sleep 2

# Вид › Справочники: "С" marks it and "Пои&ск в файлах", so it is chosen
# and then run (a key apart: the letter's borrowed key must be let go first).
bar_menu Cyrillic_ve
xdotool key Cyrillic_es
sleep 0.5
xdotool key Return
sleep 1
# The page previewed: the title names it once it shows.
xdotool key F9
wait_for 600 has_window 'Zelkora - [Quit page]' || fail "the preview did not show: $(wmctrl -l)"
sleep 2
# Back to the PHP page's editor (the explorer lists its function).
xdotool key ctrl+Tab
sleep 2
alive || fail "the program ended before Выход"

# Файл › Выход: the last item, one step up from the first.
bar_menu Cyrillic_ef
xdotool key Up Return
wait_for 1200 ended || fail "the program did not end within two minutes of Выход: $(wmctrl -l)"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "the program ended with status $status after Выход"
echo "quit check: Выход ended the program with the panels shown and a page previewed"
