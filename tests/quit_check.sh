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
# The keyboard speaks Russian, as the menus do, and only Russian letters and
# keys outside the letters are sent: a letter the layout lacks is lent a
# spare key for each press, and a program busy when the loan ends reads the
# key as nothing (a menu's mnemonic lost on a loaded machine).
setxkbmap -layout ru >/dev/null 2>&1 || fail "setxkbmap could not set the keyboard"
# The program's menus on the screen, told by the type the toolkit gives a
# menu dropped from the bar: a count of all its windows was fooled by a
# tooltip or a panel showing meanwhile, and the keys meant for the menu
# then went to the document.
menus_shown() {
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null
    done | grep -c _NET_WM_WINDOW_TYPE_DROPDOWN_MENU
}
a_menu_shown() { [ "$(menus_shown)" -gt 0 ]; }
no_menu_shown() { [ "$(menus_shown)" -eq 0 ]; }
main_window() { wmctrl -l | awk '/ Zelkora - /{print $1; exit}'; }
# A menu of the bar by its mnemonic, Alt held around the letter. The next keys
# wait for the menu to show: on a loaded machine it shows late, and keys
# sent before it would land in the document.
# A key sent while the window is still busy may be lost: asked up to three
# times, the window activated first.
bar_menu() {
    for _ in 1 2 3; do
        xdotool windowactivate --sync "$(main_window)" >/dev/null 2>&1 || true
        xdotool keydown alt key "$1" keyup alt
        wait_for 200 a_menu_shown && { sleep 0.5; return 0; }
    done
    fail "the menu of $1 did not show"
}
# After a menu's item is chosen the menu goes; a key sent before that would
# go to the menu.
menu_gone() {
    wait_for 200 no_menu_shown || fail "the menu stayed open after its item was chosen"
    xdotool windowactivate --sync "$(main_window)" >/dev/null 2>&1 || true
}

printf '<?php\nfunction draw($a) {\n  return $a;\n}\n$count = draw(1);\n?>\n<a href="http://example.com/">x</a>\n' > "$work/code.php"
printf '<html><head><title>Quit page</title></head><body><p>Text</p></body></html>\n' > "$work/page.html"
start_program "$work/code.php" "$work/page.html"
wait_for 600 has_window 'Zelkora - [page.html]' || fail "the main window did not show"
xdotool windowactivate --sync "$(listed 'Zelkora - [page.html]')" >/dev/null 2>&1 || true
sleep 2

# Вид › Справочники: "С" marks it and "Пои&ск в файлах", so it is chosen
# and then run.
bar_menu Cyrillic_ve
xdotool key Cyrillic_es
sleep 0.5
xdotool key Return
menu_gone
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
