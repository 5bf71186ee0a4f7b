#!/bin/sh
# The main window as the window manager sees it across the first preview:
# the real program on a private X display with a window manager, a page
# opened, F9 pressed. The window the manager listed before the preview must
# be the one it lists after it (same id, still there), and a close request
# sent to it (as the title bar's close button sends it) must still ask about
# an unsaved document, keep the program on Cancel, and close it once nothing
# is unsaved. The offscreen platform has no graphics for the browser, so
# this needs X.
# Usage: preview_window_check.sh BUILD_DIR
set -eu
check="preview window check"
. "$(dirname "$0")/x_session.sh"
asks() { wmctrl -l | grep -q 'Подтверждение'; }

printf '<html><head><title>Check page</title></head><body><p>Text</p></body></html>\n' > "$work/page.html"
start_program "$work/page.html"
wait_for 600 has_window 'Zelkora - [page.html]' || fail "the main window did not show"
main=$(listed 'Zelkora - [page.html]')
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true

# The first preview: the title names the page once it is shown.
xdotool key F9
wait_for 600 has_window 'Zelkora - [Check page]' || fail "the preview did not show: $(wmctrl -l)"
# The engine draws the page a moment after the title changes: watch the
# window for a while.
for _ in $(seq 50); do
    now=$(listed 'Zelkora - [Check page]')
    [ "$now" = "$main" ] || fail "the main window changed from $main to ${now:-none} with the first preview"
    sleep 0.1
done
xwininfo -id "$main" >/dev/null 2>&1 || fail "the main window $main is gone after the first preview"

# Back to the editor, one key typed: the document is unsaved.
xdotool key F9
wait_for 100 has_window 'Zelkora - [page.html]' || fail "F9 did not return to the editor"
xdotool type x
sleep 0.5

# The close button's request, to the window first shown: the question comes.
wmctrl -i -c "$main"
wait_for 100 asks || fail "a close request after the preview asked nothing about the unsaved document"
# The question takes no key in its first second (it may come amid typing):
# the user reads it, then answers.
sleep 1.5
xdotool key Escape
sleep 1
alive || fail "Cancel did not keep the program open"
# Nothing unsaved any more: the same request closes the program.
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key ctrl+z
sleep 0.5
wmctrl -i -c "$main"
wait_for 300 ended || fail "a close request after the preview did not close the program"
pid=
echo "preview window check: the main window $main stayed through the first preview and closed on request"
