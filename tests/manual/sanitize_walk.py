#!/usr/bin/python3
"""Walks every menu command of the real program, then types random keys into
it, and lists every AddressSanitizer and UBSan report it causes (run by hand
or by sanitize_check.sh, not by ctest).

The program runs under an Xvfb of its own display with openbox as the window
manager (one desktop, none of its own keys: every key goes to the program), inside a private D-Bus session whose accessibility bus tells this
script where each menu and item is; the script then works as a user does:
it moves the mouse onto the bar's title, hovers each sub-menu, clicks the
item (a drop-down item is hovered before the click, so its delayed drop-down
is armed as a user's hand arms it) and closes what the command opened with
Escape (a box that Escape leaves open gets its "Нет"/"Отмена" button). Check
items are run twice so the program's state is back as it was.

Two real documents are open throughout: a Perl module and an HTML page from
Debian packages (copies in a private folder). A first run ended by "Выход"
leaves what the lists of the menus show (the documents among the recent
files; its workset, copied under a name of its own, among the projects);
hidden items are left out. Any command the walk could not reach is reported
and fails the walk, as a sanitizer report does. Commands that close documents
are followed by handing the documents over again. The last step is "Выход"
(the real shut-down, every save question answered "Нет").

A finding ends the sanitized program: it is logged with the step that caused
it, the program starts again and the walk goes on with the next item. At the
end every report is printed with its stack; the exit status is 1 when there
was any.

Needs: Xvfb, openbox, xdotool, dbus (dbus-run-session), at-spi2-core and
python3-pyatspi (Debian packages); the script re-runs itself inside
dbus-run-session.

usage: sanitize_walk.py PATH/TO/zelkora [--display 18] [--seed N]
                        [--keys-seconds 180] [--only REGEX]
  --only REGEX: only the menu commands whose path ("Файл > Выход") it
  matches, to look at a finding again; the random keys and "Выход" follow.
"""
import argparse
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

PERL_MODULE = "/usr/share/perl/5.36/File/Temp.pm"          # perl-modules-5.36
HTML_PAGE = "/usr/share/doc/python3/python-policy.html"    # python3

# The engine behind the preview frees one of its own objects with a delete
# whose size does not match its new (Chromium's code, none of ours on the
# stack); the check is off for that reason only. Every other check stays on.
ASAN_OPTIONS = ("new_delete_type_mismatch=0:detect_leaks=1:abort_on_error=0:"
                "halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1:"
                "check_initialization_order=1:detect_invalid_pointer_pairs=0:"
                "handle_abort=1:allocator_may_return_null=0")
UBSAN_OPTIONS = "print_stacktrace=1:halt_on_error=0:report_error_type=1"

# Commands that close documents: the documents are handed over again after them.
CLOSING = {"Закрыть окно", "Закрыть все окна", "Оставить текущее", "Закрыть проект",
           "Открыть проект..."}
# Left for the end (the shut-down itself).
LAST = {"Выход"}
# Buttons that close a box without doing anything, tried in this order.
DISMISS_BUTTONS = ["Нет", "Отмена", "Закрыть", "No", "Cancel", "Close", "OK", "ОК"]

KEYS = (["a", "b", "x", "space", "Return", "BackSpace", "Delete", "Tab", "less", "greater",
         "slash", "quotedbl", "dollar", "braceleft", "braceright", "semicolon",
         "Cyrillic_a", "Cyrillic_ya", "Cyrillic_ZHE",
         "Left", "Right", "Up", "Down", "Home", "End", "Page_Up", "Page_Down",
         "shift+Left", "shift+Right", "shift+Up", "shift+Down", "shift+End", "shift+Home",
         "alt+shift+Down", "alt+shift+Right", "alt+shift+Up",
         "ctrl+z", "ctrl+y", "ctrl+shift+z", "ctrl+c", "ctrl+x", "ctrl+v", "ctrl+a",
         "ctrl+Home", "ctrl+End", "ctrl+space", "ctrl+k", "ctrl+d", "ctrl+Tab",
         "ctrl+shift+i", "ctrl+shift+u", "F3", "F9", "Escape", "Insert"])
KEY_WEIGHTS = None  # uniform


def log(*a):
    print(*a, flush=True)


def is_report(path):
    """A sanitizer's log file that holds a finding: LeakSanitizer also
    writes its table of the leaks let pass ("Suppressions used") when
    there was nothing else."""
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except OSError:
        return False
    return "ERROR:" in text or "runtime error:" in text or "SUMMARY:" in text


class Walk:
    def __init__(self, args):
        import pyatspi  # only inside the D-Bus session
        self.at = pyatspi
        self.args = args
        self.exe = os.path.abspath(args.program)
        self.tmp = tempfile.mkdtemp(prefix="zkl-san-")
        self.program = os.path.join(self.tmp, "program")
        self.docs = os.path.join(self.tmp, "docs")
        self.reports = os.path.join(self.tmp, "reports")
        bin_dir = os.path.join(self.tmp, "bin")
        runtime = os.path.join(self.tmp, "runtime")
        for d in (self.program, self.docs, self.reports, bin_dir, runtime):
            os.makedirs(d)
        os.chmod(runtime, 0o700)
        self.doc_paths = []
        for src in (PERL_MODULE, HTML_PAGE):
            if not os.path.exists(src):
                raise SystemExit("missing %s (Debian packages perl-modules, python3)" % src)
            dst = os.path.join(self.docs, os.path.basename(src))
            shutil.copyfile(src, dst)
            self.doc_paths.append(dst)
        # The browser, mail and help commands hand an address to the desktop:
        # nothing outside starts during the walk.
        for tool in ("xdg-open", "x-www-browser", "sensible-browser"):
            p = os.path.join(bin_dir, tool)
            with open(p, "w") as f:
                f.write("#!/bin/sh\nexit 0\n")
            os.chmod(p, 0o755)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": ":%d" % args.display,
            "HOME": os.path.join(self.tmp, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_DATA_HOME": os.path.join(self.tmp, "data"),
            "XDG_RUNTIME_DIR": runtime,
            "ZKL_REGISTRY": os.path.join(self.tmp, "registry.db"),
            "ZKL_PROGRAM_DIR": self.program,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "PATH": bin_dir + ":" + os.environ.get("PATH", ""),
            "BROWSER": os.path.join(bin_dir, "xdg-open"),
            "ASAN_OPTIONS": ASAN_OPTIONS + ":log_path=" + os.path.join(self.reports, "asan"),
            "UBSAN_OPTIONS": UBSAN_OPTIONS + ":log_path=" + os.path.join(self.reports, "ubsan"),
        })
        if os.geteuid() == 0:
            self.env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        self.proc = None
        self.steps = 0
        self.findings = []  # (step, report file)
        self.seen_reports = set()
        self.current_step = "start-up"
        self.done = set()       # labels of the items activated
        self.unreached = []     # labels of the items the walk could not activate
        self.paths = []
        self.walked = 0         # the menu commands the walk was to activate
        self.t0 = time.time()
        self.log_offset = 0

    # ------------------------------------------------------------ X and the program

    def x(self, *a):
        subprocess.run(["xdotool", *a], env=self.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def start_display(self):
        self.xvfb = subprocess.Popen(["Xvfb", self.env["DISPLAY"], "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.5)
        if self.xvfb.poll() is not None:
            raise SystemExit("Xvfb did not start on %s (display taken?)" % self.env["DISPLAY"])
        self.wm = subprocess.Popen(["openbox", "--sm-disable", *self.wm_config()], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        # The accessibility bus must run before the program starts, or the
        # program never joins it.
        self.at.Registry.getDesktop(0).childCount

    def wm_config(self):
        """openbox's own settings without a key of its own and with one
        desktop: its default keys (Shift+Alt+arrows send the window to
        another desktop, Alt+F4 and others) are the editor's keys here, and
        random keys must reach the program."""
        src = "/etc/xdg/openbox/rc.xml"
        if not os.path.exists(src):
            return []
        with open(src) as f:
            rc = f.read()
        rc = re.sub(r"<keybind\b.*?</keybind>", "", rc, flags=re.S)
        rc = re.sub(r"<number>\d+</number>", "<number>1</number>", rc, count=1)
        path = os.path.join(self.tmp, "openbox-rc.xml")
        with open(path, "w") as f:
            f.write(rc)
        return ["--config-file", path]

    def stop_display(self):
        for p in (self.wm, self.xvfb):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()

    def start_program(self):
        out = open(os.path.join(self.tmp, "program.log"), "a")
        # Started in the private folder: a relative name typed at random
        # into a save dialog lands there, not in the caller's tree.
        self.proc = subprocess.Popen([self.exe, *self.doc_paths[:1]], env=self.env, stdout=out, stderr=out,
                                     cwd=self.docs)
        for _ in range(240):
            time.sleep(0.5)
            if self.proc.poll() is not None:
                break
            if self.main_frame() is not None:
                break
        self.hand_over_documents()
        time.sleep(2)

    def hand_over_documents(self):
        # A second start hands its file to the running program and ends.
        if not self.alive():
            return
        for doc in self.doc_paths:
            subprocess.run([self.exe, doc], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=120, check=False, cwd=self.docs)
        time.sleep(1.5)

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def app(self):
        desk = self.at.Registry.getDesktop(0)
        for i in range(desk.childCount):
            a = desk.getChildAtIndex(i)
            try:
                if a is not None and a.name == "Zelkora" and a.get_process_id() == self.proc.pid:
                    return a
            except Exception:
                continue
        return None

    def main_frame(self):
        a = self.app()
        if a is None:
            return None
        for w in self.children(a):
            if self.role(w) == "frame" and self.name(w).startswith("Zelkora"):
                return w
        return None

    # ------------------------------------------------------------ accessibility helpers

    @staticmethod
    def children(o):
        out = []
        try:
            for i in range(o.childCount):
                c = o.getChildAtIndex(i)
                if c is not None:
                    out.append(c)
        except Exception:
            pass
        return out

    @staticmethod
    def role(o):
        try:
            return o.getRoleName()
        except Exception:
            return ""

    @staticmethod
    def name(o):
        try:
            return o.name or ""
        except Exception:
            return ""

    def extents(self, o):
        try:
            e = o.queryComponent().getExtents(self.at.DESKTOP_COORDS)
            return e.x, e.y, e.width, e.height
        except Exception:
            return None

    def showing(self, o):
        try:
            return o.getState().contains(self.at.STATE_SHOWING)
        except Exception:
            return False

    def visible(self, o):
        try:
            return o.getState().contains(self.at.STATE_VISIBLE)
        except Exception:
            return False

    def center(self, o):
        e = self.extents(o)
        if not e or e[2] <= 0 or e[3] <= 0 or e[0] < 0 or e[1] < 0:
            return None
        return e[0] + e[2] // 2, e[1] + e[3] // 2

    def menubar(self):
        f = self.main_frame()
        if f is None:
            return None
        for c in self.children(f):
            if self.role(c) == "menu bar":
                return c
        return None

    @staticmethod
    def popup_of(item):
        for c in Walk.children(item):
            if Walk.role(c) in ("popup menu", "menu"):
                return c
        return None

    def menu_items(self, popup):
        out = []
        for c in self.children(popup):
            if self.role(c) in ("menu item", "check menu item", "radio menu item", "menu"):
                if self.name(c):
                    out.append(c)
        return out

    def other_windows(self):
        """Top-level windows of the program other than the main one that show."""
        a = self.app()
        if a is None:
            return []
        out = []
        for w in self.children(a):
            if self.role(w) == "frame" and self.name(w).startswith("Zelkora"):
                continue
            if self.showing(w):
                out.append(w)
        return out

    def find_button(self, o, names, depth=0):
        if depth > 8:
            return None
        for c in self.children(o):
            if self.role(c) == "push button" and self.name(c).replace("&", "") in names and self.showing(c):
                return c
            b = self.find_button(c, names, depth + 1)
            if b is not None:
                return b
        return None

    # ------------------------------------------------------------ menu walking

    def menu_showing(self):
        bar = self.menubar()
        for top in self.children(bar) if bar is not None else []:
            popup = self.popup_of(top)
            if popup is not None and self.showing(popup):
                return True
        a = self.app()
        # A drop-down opened from a toolbar or a pop-up menu of its own.
        return any(self.role(w) in ("popup menu", "menu") and self.showing(w)
                   for w in (self.children(a) if a is not None else []))

    def close_menus(self):
        if self.menu_showing():
            self.x("key", "Escape", "Escape", "Escape", "Escape")
            time.sleep(0.1)

    def open_path(self, path):
        """Opens the bar menu and the sub-menus of path[:-1]; returns the item
        path[-1] (a (name, index) pair each), or None."""
        bar = self.menubar()
        if bar is None:
            return None
        level = bar
        node = None
        for depth, (name, index) in enumerate(path):
            node = None
            try:
                c = level.getChildAtIndex(index) if depth == 0 else None
                if c is not None and self.name(c) == name:
                    node = c
            except Exception:
                pass
            if node is None:
                items = self.children(level) if depth == 0 else self.menu_items(level)
                node = items[index] if index < len(items) and self.name(items[index]) == name else None
            if node is None:
                node = next((i for i in items if self.name(i) == name), None)
            if node is None:
                return None
            c = None
            for _ in range(20):
                c = self.center(node)
                if c:
                    break
                time.sleep(0.1)
            if c is None:
                return None
            if depth == len(path) - 1:
                return node
            if depth == 0:
                self.x("mousemove", str(c[0]), str(c[1]), "click", "1")
            else:
                self.x("mousemove", str(c[0]), str(c[1]))
            level = self.popup_of(node)
            if level is None:
                return None
            for _ in range(40):
                time.sleep(0.1)
                if self.showing(level):
                    break
        return node

    def collect(self):
        """Every item of every bar menu, depth first: a list of paths."""
        paths = []
        bar = self.menubar()
        for ti, top in enumerate(self.children(bar)):
            for attempt in range(3):
                before = len(paths)
                self.collect_under([(self.name(top), ti)], paths)
                self.close_menus()
                if len(paths) > before:
                    break
                time.sleep(2)  # the first opening of a menu may be slow
        return paths

    def collect_under(self, prefix, paths):
        self.close_menus()
        node = self.open_path(prefix)
        if node is None:
            return
        c = self.center(node)
        if len(prefix) == 1:
            self.x("mousemove", str(c[0]), str(c[1]), "click", "1")
        else:
            self.x("mousemove", str(c[0]), str(c[1]))
        popup = self.popup_of(node)
        time.sleep(0.8)
        # Hidden items (a list's "<нет ...>" while the list has entries, an
        # empty list's own sub-menu) are no commands a user can reach now.
        items = [(self.name(i), k, self.role(i), self.popup_of(i) is not None)
                 for k, i in enumerate(self.menu_items(popup)) if self.visible(i)] if popup else []
        for name, k, role, sub in items:
            path = prefix + [(name, k)]
            paths.append((path, role, sub))
            if sub:
                self.collect_under(path, paths)

    def click_item(self, path):
        self.close_menus()
        node = self.open_path(path)
        if node is None:
            return False
        c = self.center(node)
        if c is None:
            return False
        # Hover first, as a hand does, then click.
        self.x("mousemove", str(c[0]), str(c[1]))
        time.sleep(0.15)
        self.x("click", "1")
        return True

    def screenshot(self, name):
        """The screen as it is (ImageMagick's import, when installed): ": path"."""
        if not shutil.which("import"):
            return ""
        path = os.path.join(self.tmp, name + ".png")
        subprocess.run(["import", "-window", "root", "-display", self.env["DISPLAY"], path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        return ": " + path

    def wait_idle(self, limit=60):
        """Waits until the program answers at once. A sanitized program busy
        on its window thread (a print preview laying out its pages, the
        browser starting) shows what it opens only when it is done, and
        takes no click meanwhile."""
        end = time.time() + limit
        while time.time() < end and self.alive():
            t = time.time()
            f = self.main_frame()
            if f is not None:
                self.extents(f)
                if time.time() - t < 0.3:
                    return True
            time.sleep(0.2)
        return False

    def dismiss(self, settle=1.5):
        """Closes what the last action opened: waits a moment for a window to
        show, then Escape, then a button that changes nothing."""
        deadline = time.time() + settle
        while not self.other_windows():
            if time.time() > deadline or not self.alive():
                return
            time.sleep(0.15)
        for attempt in range(10):
            time.sleep(0.4)
            wins = self.other_windows()
            if not wins or not self.alive():
                return
            if attempt < 3:
                self.x("key", "Escape")
                continue
            # The newest window (a question over its dialog) first.
            for w in reversed(wins):
                b = self.find_button(w, DISMISS_BUTTONS)
                c = self.center(b) if b is not None else None
                if c:
                    self.x("mousemove", str(c[0]), str(c[1]), "click", "1")
                    break
            else:
                self.x("key", "Escape")
        log("  (a window stayed open: %s)" % ", ".join(self.name(w) or self.role(w) for w in self.other_windows()))

    # ------------------------------------------------------------ findings

    def log_reports(self):
        """Reports written to the program's output since the last look (UBSan
        goes on after a finding and writes there), one text per report."""
        path = os.path.join(self.tmp, "program.log")
        if not os.path.exists(path):
            return []
        with open(path, errors="replace") as f:
            f.seek(self.log_offset)
            text = f.read()
            self.log_offset = f.tell()
        out, cur = [], None
        for line in text.splitlines():
            if "runtime error:" in line or "ERROR: AddressSanitizer" in line or "ERROR: LeakSanitizer" in line:
                if cur:
                    out.append("\n".join(cur))
                cur = [line]
            elif cur is not None:
                # The report runs to the end of its stack.
                if line.strip() == "" and any(l.lstrip().startswith("#") for l in cur):
                    out.append("\n".join(cur))
                    cur = None
                else:
                    cur.append(line)
        if cur:
            out.append("\n".join(cur))
        return out

    def check(self, step):
        for text in self.log_reports():
            self.findings.append((step, text))
            log("  !! sanitizer report after: %s: %s" % (step, text.splitlines()[0][:160]))
        new = []
        for f in sorted(glob.glob(os.path.join(self.reports, "*"))):
            if f not in self.seen_reports and os.path.getsize(f) > 0:
                self.seen_reports.add(f)
                if is_report(f):
                    new.append(f)
        for f in new:
            self.findings.append((step, f))
            log("  !! sanitizer report after: %s (%s)" % (step, os.path.basename(f)))
        if not self.alive():
            code = self.proc.returncode if self.proc else None
            if not new:
                self.findings.append((step, None))
                log("  !! the program ended (status %s) after: %s" % (code, step))
            self.start_program()

    def ensure_program(self):
        if not self.alive():
            self.start_program()

    def step(self, label, act):
        self.steps += 1
        log("[%d] %4.0fs %s" % (self.steps, time.time() - self.t0, label))
        self.ensure_program()
        act()
        self.check(label)

    def run_item(self, path, role):
        label = " > ".join(n for n, _ in path)
        last = path[-1][0]

        def act():
            # Whatever the last step left open goes first.
            self.dismiss(settle=0)
            for settle in (3, 6, 10, 15, 25):
                if self.click_item(path):
                    break
                # A sanitized program may still be bringing up what the last
                # step opened (a print preview of a long text, the preview
                # page): wait for it, close it and try again.
                self.close_menus()
                self.wait_idle()
                self.dismiss(settle=settle)
            else:
                log("  !! not reached%s" % self.screenshot("unreached-%d" % self.steps))
                self.unreached.append(label)
                self.close_menus()
                return
            self.done.add(label)
            self.wait_idle()
            self.dismiss()
            if role == "check menu item" and self.alive():
                # Back as it was.
                if self.click_item(path):
                    self.dismiss()
            if last in CLOSING:
                self.hand_over_documents()
                self.dismiss()
        self.step(label, act)

    def focus_editor(self):
        f = self.main_frame()
        e = self.extents(f) if f else None
        if not e:
            return
        self.x("mousemove", str(e[0] + e[2] // 2), str(e[1] + e[3] // 2), "click", "1")

    def random_keys(self, seconds, seed):
        rng = random.Random(seed)
        end = time.time() + seconds
        batch = 0
        while time.time() < end:
            batch += 1

            def act():
                self.focus_editor()
                keys = [rng.choice(KEYS) for _ in range(40)]
                self.x("key", "--delay", "25", *keys)
                self.dismiss()
            self.step("random keys, batch %d (seed %d)" % (batch, seed), act)

    def quit(self, label="Файл > Выход"):
        def act():
            # Whatever random keys left open goes first (a dialog over the
            # main window would take the click, or the Alt+F4).
            self.close_menus()
            self.dismiss(settle=0)
            # By name: the index is looked up when it does not match.
            path = [("Файл", 0), ("Выход", 999)]
            for settle in (3, 10, 25):
                if self.click_item(path):
                    self.done.add("Файл > Выход")
                    break
                self.close_menus()
                self.dismiss(settle=settle)
            else:
                log("  (Выход not reached in the menu: Alt+F4)")
                self.x("key", "alt+F4")
            # Every save question: "Нет"; any other box: a button that ends
            # it. Never Escape here: on the shut-down's question it is
            # "Отмена", and the program rightly stays.
            for _ in range(40):
                time.sleep(1)
                if not self.alive():
                    break
                for w in reversed(self.other_windows()):  # the newest first
                    b = self.find_button(w, ["Нет", "No"]) or self.find_button(w, ["OK", "ОК", "Закрыть", "Close"])
                    c = self.center(b) if b is not None else None
                    if c:
                        log("  (%s: %s)" % (self.name(w) or self.role(w), self.name(b).replace("&", "")))
                        self.x("mousemove", str(c[0]), str(c[1]), "click", "1")
                        break
            try:
                self.proc.wait(60)
            except subprocess.TimeoutExpired:
                log("  !! the program did not end within 100 s of Выход%s" % self.screenshot("no-end"))
                self.findings.append(("Выход: no end", self.where_it_stands()))
                self.proc.kill()
        self.steps += 1
        log("[%d] %4.0fs %s" % (self.steps, time.time() - self.t0, label))
        act()
        new = [f for f in sorted(glob.glob(os.path.join(self.reports, "*")))
               if f not in self.seen_reports and os.path.getsize(f) > 0]
        self.seen_reports.update(new)
        new = [f for f in new if is_report(f)]
        for f in new:
            self.findings.append((label + " (shut-down)", f))
            log("  !! sanitizer report at shut-down (%s)" % os.path.basename(f))
        for text in self.log_reports():
            self.findings.append((label + " (shut-down)", text))
            log("  !! sanitizer report at shut-down: %s" % text.splitlines()[0][:160])
        if self.proc is not None and self.proc.returncode not in (0, None) and not new:
            self.findings.append((label + " (shut-down)", None))
            log("  !! the program ended with status %s" % self.proc.returncode)

    def where_it_stands(self):
        """What a program that does not end is doing: the windows it still
        shows and every thread's stack (gdb, when installed)."""
        lines = ["windows still shown: %s" % (", ".join(
            "%s (%s)" % (self.name(w), self.role(w)) for w in self.other_windows()) or "none")]
        if shutil.which("gdb"):
            r = subprocess.run(["gdb", "-p", str(self.proc.pid), "-batch", "-ex", "thread apply all bt 30"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                               timeout=300, check=False)
            lines.append(r.stdout)
        return "\n".join(lines)

    # ------------------------------------------------------------ the run

    def run(self):
        seed = self.args.seed if self.args.seed is not None else random.SystemRandom().randrange(1, 10**6)
        log("random keys seed: %d (again: --seed %d)" % (seed, seed))
        log("private folder: %s" % self.tmp)
        self.start_display()
        try:
            self.start_program()
            if not self.alive():
                raise SystemExit("the program did not start; see %s/program.log" % self.tmp)
            self.wait_for_menubar()
            # A first run ended by "Выход" leaves what the lists of the menus
            # show: the documents among the recent files and the last
            # workset among the projects.
            self.quit("Файл > Выход (a first run, to fill the recent lists)")
            # The shut-down's own workset is not listed among the projects:
            # a copy under a name of its own is.
            for wg in glob.glob(os.path.join(self.program, "**", "*.wg"), recursive=True):
                shutil.copyfile(wg, os.path.join(os.path.dirname(wg), "Обход.wg"))
                break
            self.start_program()
            if not self.alive():
                raise SystemExit("the program did not start again; see %s/program.log" % self.tmp)
            self.wait_for_menubar()
            self.paths = self.collect()
            if len(self.paths) < 50:
                time.sleep(5)
                self.paths = self.collect()
            log("%d menu items" % len(self.paths))
            only = re.compile(self.args.only) if self.args.only is not None else None
            for path, role, sub in self.paths:
                if path[-1][0] in LAST:
                    continue
                if only is not None and not only.search(" > ".join(n for n, _ in path)):
                    continue
                self.walked += 1
                self.run_item(path, role)
            self.random_keys(self.args.keys_seconds, seed)
            self.quit()
        finally:
            if self.alive():
                self.proc.kill()
            self.stop_display()
        return self.report(seed)

    def wait_for_menubar(self):
        # A sanitized start is slow: the bar and its menus come late.
        for _ in range(120):
            bar = self.menubar()
            if bar is not None and bar.childCount > 0 and self.center(bar.getChildAtIndex(0)):
                return
            time.sleep(0.5)

    def report(self, seed):
        log("")
        log("=" * 72)
        log("%d of %d menu commands activated." % (len(self.done - {"Файл > Выход"}), self.walked))
        if self.unreached:
            # A command the walk could not reach is a command left unchecked.
            log("Not reached (%d): %s" % (len(self.unreached), "; ".join(self.unreached)))
        if not self.findings:
            log("No sanitizer report: %d steps, random keys seed %d." % (self.steps, seed))
            return 1 if self.unreached else 0
        log("%d finding(s) in %d steps (random keys seed %d):" % (len(self.findings), self.steps, seed))
        for step, f in self.findings:
            log("-" * 72)
            log("after: %s" % step)
            if f is None:
                log("(no report written; the program ended or hung)")
                continue
            if not os.path.exists(f):  # the report's text itself
                log(f)
                continue
            with open(f, errors="replace") as fh:
                log(fh.read().rstrip())
        log("program output: %s/program.log" % self.tmp)
        return 1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("program")
    ap.add_argument("--display", type=int, default=18)
    ap.add_argument("--seed", type=int)
    ap.add_argument("--keys-seconds", type=float, default=180)
    ap.add_argument("--only", help="a regular expression: only the menu commands whose path it matches")
    args = ap.parse_args()
    if "ZKL_WALK_IN_DBUS" not in os.environ:
        # A private session bus, so the accessibility bus is ours alone.
        env = dict(os.environ, ZKL_WALK_IN_DBUS="1")
        sys.exit(subprocess.call(["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__),
                                  *sys.argv[1:]], env=env))
    sys.exit(Walk(args).run())


if __name__ == "__main__":
    main()
