#!/bin/sh
# An ordinary site in the real program's preview, on a private X display with
# a window manager: index.html, css/, js/, images/ and sub/page.html, whose
# page reads ../css/site.css, ../js/site.js and ../images/logo.png. The page
# is previewed with F9 itself, then reached by a click from the previewed
# start page; each time the screen must show the site's style (a blue page),
# its script (a red band it draws) and its picture (a green square). Then
# "Внешний просмотр" (Ctrl+F9) starts the system's opener (a stand-in here),
# which must get the environment the program was started with, none of the
# browser engine's own switches.
# Usage: site_check.sh BUILD_DIR
set -eu
check="preview site check"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../x_session.sh"
for tool in import convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (deps.sh installs imagemagick)"
done
shots=${ZKL_SHOTS:-$work}

site=$work/site
mkdir -p "$site/css" "$site/js" "$site/images" "$site/sub"
printf 'html, body { background: rgb(0, 128, 255); margin: 0; height: 100%%; }\n' > "$site/css/site.css"
printf "document.addEventListener('DOMContentLoaded', function () {
  var band = document.createElement('div');
  band.style.cssText = 'height:60px;background:rgb(255,0,0)';
  document.body.insertBefore(band, document.body.firstChild); });\n" > "$site/js/site.js"
# The picture: a green square (drawn with a colour or two of difference).
convert -size 120x120 xc:'rgb(0,200,0)' "$site/images/logo.png"
cat > "$site/index.html" <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>Start</title>
<link rel="stylesheet" href="css/site.css"></head><body>
<a href="sub/page.html" style="display:block;width:100%;height:100%">page</a></body></html>
PAGE
cat > "$site/sub/page.html" <<'PAGE'
<!DOCTYPE html><html><head><meta charset="utf-8"><title>Sub page</title>
<link rel="stylesheet" href="../css/site.css"><script src="../js/site.js"></script></head>
<body><img src="../images/logo.png" alt="logo"></body></html>
PAGE

# The share of the screen in a colour, give or take a little (0 to 1).
share() { convert "$1" -fuzz 6% -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean]' info:; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
# Waits until the screen shows the site's page whole, keeping the last shot.
shows_whole() {
    import -window root "$1"
    at_least "$(share "$1" 'rgb(0,128,255)')" 0.2 && at_least "$(share "$1" 'rgb(255,0,0)')" 0.01 \
        && at_least "$(share "$1" 'rgb(0,200,0)')" 0.005
}
judge() {
    shot=$shots/$1.png
    wait_for 300 shows_whole "$shot" || fail "$1: the page shows without the site's style, script or picture:" \
        "blue $(share "$shot" 'rgb(0,128,255)'), red $(share "$shot" 'rgb(255,0,0)'), green $(share "$shot" 'rgb(0,200,0)') ($shot)"
    echo "$check: $1 shows with the site's style, script and picture"
}

# The page in a subfolder, previewed itself.
start_program "$site/sub/page.html"
wait_for 600 has_window 'Zelkora - [page.html]' || fail "the main window did not show"
xdotool windowactivate --sync "$(listed 'Zelkora - [page.html]')" >/dev/null 2>&1 || true
xdotool key F9
wait_for 600 has_window 'Zelkora - [Sub page]' || fail "the preview did not show: $(wmctrl -l)"
judge previewed
kill "$pid"
wait "$pid" 2>/dev/null || true

# The same page reached by a click from the previewed start page, the
# external view's opener a stand-in that writes what it got.
mkdir -p "$work/bin"
printf '#!/bin/sh\nenv > "%s/opener-env.txt"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
PATH=$work/bin:$PATH
export PATH
start_program "$site/index.html"
wait_for 600 has_window 'Zelkora - [index.html]' || fail "the main window did not show (start page)"
main=$(listed 'Zelkora - [index.html]')
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key F9
wait_for 600 has_window 'Zelkora - [Start]' || fail "the start page's preview did not show: $(wmctrl -l)"
shown() { import -window root "$1" && at_least "$(share "$1" 'rgb(0,128,255)')" 0.2; }
wait_for 300 shown "$shots/start.png" || fail "the start page shows without the site's style ($shots/start.png)"
# The link fills the page: a click in the middle of the window follows it.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 0.5
xdotool click 1
judge clicked
wait_for 100 has_window 'Zelkora - [Sub page]' || fail "the title does not name the page reached: $(wmctrl -l)"

xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key ctrl+F9
wait_for 300 test -s "$work/opener-env.txt" || fail "\"Внешний просмотр\" started no opener"
sleep 0.5
! grep '^QTWEBENGINE_' "$work/opener-env.txt" || fail "the opener got the browser engine's switches"
echo "$check: the external view's opener got the user's environment"
