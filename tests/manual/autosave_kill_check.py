#!/usr/bin/env python3
"""Reliability check of autosave and crash recovery (run by hand, not by ctest).

Starts the program under its own Xvfb, types into two documents (a file and
an unnamed one) through xdotool, saves the file now and then, and kills the
process with SIGKILL at a random moment, half of the rounds a few
milliseconds after a Ctrl+S. After each restart it reads what each editor
holds (select all, copy, read the clipboard with xclip) and checks:
  * every token typed more than one autosave interval (plus a margin) before
    the kill is in the restored editor, and so is every token typed before
    the moment the document's last copy was written;
  * the restored text is a run of whole tokens in the order typed (the last
    one may be cut by a tick that came while it was typed): nothing garbled,
    nothing foreign;
  * the saved file is always one whole saved state (a run of whole tokens),
    never a torn or empty write, and holds everything up to the save before
    the last one sent.

Every key the harness pressed is released after each use, so nothing can
auto-repeat into the editor. Needs Xvfb, xdotool and xclip (Debian: xvfb,
xdotool, xclip). Everything runs in a private
temporary folder (settings store, program and data folder, documents).

usage: autosave_kill_check.py PATH/TO/zelkora [--rounds 12] [--seed 1]
"""
import argparse
import os
import random
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

INTERVAL = 10.0  # the default autosave interval, seconds
MARGIN = 0.8     # keys reach the editor a little after xdotool returns
UNNAMED = "Документ 1"
# Each token starts with the digit of the document it was typed for, so a
# key that reached the other editor (the harness's focus, not the program)
# is told apart from a lost one.
PREFIX = {"page.html": "1", UNNAMED: "2"}
# Tokens are runs of digits wherever they stand, markup glued to them or not.
TOKEN = re.compile(r"\d+")
MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}


def start_own_xvfb():
    """An Xvfb on a free display it picks itself (-displayfd): the display
    number comes from the server that is running, never from a guess. The
    screen gets a size of its own, and the display must answer with it, so
    the harness never drives another server."""
    width, height = 1280 + os.getpid() % 61, 1024 + os.getpid() % 37
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
                             "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            if not chunk:
                break
            number += chunk
    number = number.strip().decode()
    if not number.isdigit() or xvfb.poll() is not None:
        xvfb.kill()
        raise SystemExit("Xvfb did not start")
    display = ":" + number
    env = dict(os.environ, DISPLAY=display)
    geometry = subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True, text=True).stdout.split()
    lock = "/tmp/.X%s-lock" % number
    owner = None
    if os.path.exists(lock):
        with open(lock) as f:
            owner = int(f.read().strip() or 0)
    if geometry != [str(width), str(height)] or (owner is not None and owner != xvfb.pid) or xvfb.poll() is not None:
        xvfb.kill()
        raise SystemExit("display %s is not the Xvfb this check started" % display)
    return xvfb, display


def sh(*args, env=None, check=True):
    return subprocess.run(list(args), env=env, check=check, capture_output=True, text=True).stdout.strip()


class Run:
    def __init__(self, exe, seed):
        self.exe = os.path.abspath(exe)
        self.rng = random.Random(seed)
        self.tmp = tempfile.mkdtemp(prefix="zkl-kill-")
        self.docs = os.path.join(self.tmp, "docs")
        self.program = os.path.join(self.tmp, "program")
        runtime = os.path.join(self.tmp, "runtime")
        for d in (self.docs, self.program, runtime):
            os.makedirs(d)
        os.chmod(runtime, 0o700)
        self.page = os.path.join(self.docs, "page.html")
        with open(self.page, "wb") as f:
            f.write(b"start\r\n")
        self.xvfb, self.display = start_own_xvfb()
        self.pressed = set(MODIFIERS.values()) | {"Control_R", "Shift_R", "Alt_R"}
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.display,
            "HOME": os.path.join(self.tmp, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_DATA_HOME": os.path.join(self.tmp, "data"),
            "XDG_RUNTIME_DIR": runtime,
            "ZKL_REGISTRY": os.path.join(self.tmp, "registry.db"),
            "ZKL_PROGRAM_DIR": self.program,
            "QT_QPA_PLATFORM": "xcb",
        })
        if os.geteuid() == 0:
            self.env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        # Tokens typed into each document, with the moment each was complete.
        self.typed = {"page.html": [], UNNAMED: []}
        self.saves = []  # (tokens of page.html at the save, moment the keys were sent)
        self.proc = None
        self.win = None
        self.counter = 0
        self.failures = []
        self.lost = []
        self.misdirected = set()
        self.kill_delays = []

    # ------------------------------------------------------------ program

    def start(self):
        log = open(os.path.join(self.tmp, "program.log"), "a")
        self.proc = subprocess.Popen([self.exe, self.page], env=self.env, stdout=log, stderr=log)
        for _ in range(120):
            time.sleep(0.25)
            out = sh("xdotool", "search", "--onlyvisible", "--name", "^Zelkora", env=self.env, check=False)
            if out:
                self.win = out.split()[0]
                break
        else:
            raise SystemExit("the main window did not appear")
        # The recovery notice comes up at the first showing; its OK closes it.
        self.notices = getattr(self, "notices", 0)
        deadline = time.time() + 4.0
        while time.time() < deadline:
            out = sh("xdotool", "search", "--onlyvisible", "--name", "^Восстановление файлов", env=self.env,
                     check=False)
            if out:
                notice = out.split()[0]
                sh("xdotool", "windowfocus", "--sync", notice, env=self.env, check=False)
                self.key("Return")
                self.notices += 1
                time.sleep(0.5)
                break
            time.sleep(0.25)
        time.sleep(0.5)
        self.started = time.time()

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        return time.time()

    def title(self):
        return sh("xdotool", "getwindowname", self.win, env=self.env, check=False)

    def key(self, *keys):
        for k in keys:
            for part in k.split("+"):
                self.pressed.add(MODIFIERS.get(part.lower(), part))
        sh("xdotool", "key", "--clearmodifiers", *keys, env=self.env, check=False)
        self.release_keys()

    def release_keys(self):
        # Every key this harness ever pressed goes up: xdotool can leave a
        # modifier it restored held down (digits would then run editor
        # commands), and a key left down auto-repeats into the editor.
        sh("xdotool", "keyup", *sorted(self.pressed), env=self.env, check=False)

    release_modifiers = release_keys

    def focus_editor(self):
        sh("xdotool", "windowfocus", "--sync", self.win, env=self.env, check=False)
        geo = sh("xdotool", "getwindowgeometry", "--shell", self.win, env=self.env, check=False)
        g = dict(line.split("=") for line in geo.splitlines() if "=" in line)
        x, y = int(g.get("WIDTH", 800)) // 2, int(g.get("HEIGHT", 600)) // 2
        sh("xdotool", "mousemove", "--window", self.win, str(x), str(y), "click", "1", env=self.env, check=False)
        self.key("ctrl+End")

    def active_doc(self):
        t = self.title()
        if "[page.html]" in t:
            return "page.html"
        if "[" + UNNAMED + "]" in t:
            return UNNAMED
        return None

    # ------------------------------------------------------------ state on disk

    def listed_copies(self):
        try:
            db = sqlite3.connect("file:%s?mode=ro" % self.env["ZKL_REGISTRY"], uri=True)
            rows = db.execute("SELECT v.name FROM vals v JOIN keys k ON v.key_id = k.id "
                              "WHERE k.folded = 'autosave' OR k.name = 'AutoSave'").fetchall()
            db.close()
            return [r[0] for r in rows]
        except sqlite3.Error:
            return []

    def copy_of(self, doc):
        if doc == "page.html":
            return os.path.join(self.docs, "page~.html")
        return os.path.join(self.program, "ZKL_Main", "ZKL_Save", UNNAMED + "~.tmp")

    @staticmethod
    def tokens_in(path):
        with open(path, "rb") as f:
            data = f.read()
        return TOKEN.findall(data.decode("cp1251")), data

    def editor_text(self, doc):
        """What the editor of a document holds, through the clipboard; None
        when no window of that document is open."""
        for _ in range(4):
            if self.active_doc() == doc:
                break
            self.key("ctrl+Tab")
            time.sleep(0.3)
        else:
            return None
        self.focus_editor()
        # An empty clipboard first, so a copy that did not happen reads as
        # nothing rather than as the other document. xclip stays to serve
        # the selection: its output must not be waited for.
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.key("ctrl+a")
        self.key("ctrl+c")
        time.sleep(0.3)
        text = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env, capture_output=True,
                              timeout=10).stdout.decode("utf-8", "replace")
        self.key("ctrl+End")
        return text

    # ------------------------------------------------------------ checks

    def own(self, doc, tokens):
        """The document's own tokens; the other document's go to the harness's account."""
        mine = []
        for t in tokens:
            if t.startswith(PREFIX[doc]):
                mine.append(t)
                continue
            self.misdirected.add(t)
            for other in self.typed:
                self.typed[other] = [(x, done) for x, done in self.typed[other] if x != t]
        return mine

    def check_sequence(self, doc, tokens, what):
        typed = [t for t, _ in self.typed[doc]]
        n = len(tokens)
        # A tick may come in the middle of a token: the last one may be cut.
        whole = tokens[:n - 1] == typed[:n - 1] and n <= len(typed) and typed[n - 1].startswith(tokens[-1]) \
            if n else True
        if not whole:
            at = next((i for i, (x, y) in enumerate(zip(tokens, typed)) if x != y), min(len(tokens), len(typed)))
            self.failures.append("%s of %s is not a run of whole typed tokens: from token %d it holds %s, "
                                 "typed were %s" % (what, doc, at, tokens[max(0, at - 2):at + 3],
                                                    typed[max(0, at - 2):at + 3]))
            return False
        return True

    def check_after_kill(self, killed):
        """The copies as the kill left them (what the recovery will read)."""
        self.before = {}
        for doc in self.typed:
            copy = self.copy_of(doc)
            if os.path.exists(copy):
                tokens, _ = self.tokens_in(copy)
                tokens = self.own(doc, tokens)
                self.check_sequence(doc, tokens, "the copy")
                self.before[doc] = (tokens, os.path.getmtime(copy))
        file_tokens, data = self.tokens_in(self.page)
        file_tokens = self.own("page.html", file_tokens)
        if not data.endswith(b"\r\n"):
            self.failures.append("the saved file is torn: %r" % data[-40:])
        self.check_sequence("page.html", file_tokens, "the saved file")
        if len(self.saves) >= 2:
            must = self.saves[-2][0]
            if len(file_tokens) < must:
                self.failures.append("the saved file lost a completed save: %d < %d tokens" % (len(file_tokens), must))
        self.killed = killed

    def check_restored(self):
        """After the restart: what the restored editors hold."""
        for doc in self.typed:
            text = self.editor_text(doc)
            tokens = TOKEN.findall(text) if text is not None else None
            if tokens is not None:
                tokens = self.own(doc, tokens)
            typed = self.typed[doc]
            if tokens is None:
                if typed and typed[0][1] < self.killed - INTERVAL - MARGIN:
                    self.failures.append("%s was not restored" % doc)
                self.typed[doc] = []
                self.need_blank = True
                continue
            if not self.check_sequence(doc, tokens, "the restored text"):
                self.typed[doc] = [(t, 0.0) for t in tokens]  # go on from what is there
                continue
            deadline = self.killed - INTERVAL - MARGIN
            if doc in self.before:
                deadline = max(deadline, self.before[doc][1] - MARGIN)
            due = sum(1 for _, done in typed if done < deadline)
            if len(tokens) < due:
                self.failures.append("%s lost %d tokens typed before the last autosave tick"
                                     % (doc, due - len(tokens)))
            self.lost.append(len(typed) - len(tokens))
            # What was typed after the last tick is gone: go on from the restored
            # text, a cut last token included as it stands.
            kept = typed[:len(tokens)]
            if kept and kept[-1][0] != tokens[-1]:
                kept[-1] = (tokens[-1], kept[-1][1])
            self.typed[doc] = kept

    # ------------------------------------------------------------ one round

    def save_and_kill(self):
        """Ctrl+S in page.html, then the kill a few milliseconds later, in the
        middle of the save more often than not."""
        for _ in range(4):
            if self.active_doc() == "page.html":
                break
            self.key("ctrl+Tab")
            time.sleep(0.3)
            self.focus_editor()
        if self.active_doc() != "page.html":
            return self.kill()
        time.sleep(0.3)  # let the last keys arrive
        sh("xdotool", "key", "--clearmodifiers", "ctrl+s", env=self.env, check=False)
        sent = time.time()
        time.sleep(self.rng.uniform(0.001, 0.030))
        killed = self.kill()
        self.release_keys()
        self.saves.append((len(self.typed["page.html"]), sent))
        self.kill_delays.append(killed - sent)
        return killed

    def type_for(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            doc = self.active_doc()
            if doc is None:
                print("  waiting: the window is titled %r" % self.title(), flush=True)
                time.sleep(1.0)
                continue
            r = self.rng.random()
            if r < 0.15:
                self.key("ctrl+Tab")
                time.sleep(0.3)
                self.focus_editor()  # the switch leaves the focus outside the editor
                continue
            if r < 0.25 and doc == "page.html":
                time.sleep(0.3)  # let the last keys arrive
                self.key("ctrl+s")
                self.saves.append((len(self.typed[doc]), time.time()))
                continue
            self.counter += 1
            token = PREFIX[doc] + "%05d" % self.counter
            self.release_modifiers()
            sh("xdotool", "type", "--delay", "15", token + " ", env=self.env, check=False)
            self.typed[doc].append((token, time.time()))

    def round(self, first):
        self.start()
        self.focus_editor()  # keys reach the program only once its window has the focus
        if first:
            self.key("ctrl+n")  # the unnamed document
            time.sleep(0.5)
        else:
            self.need_blank = False
            self.check_restored()
            if self.need_blank:
                self.key("ctrl+n")  # nothing of it reached a tick: start it again
                time.sleep(0.5)
        self.focus_editor()
        self.type_for(self.rng.uniform(2.0, 2.5 * INTERVAL))
        self.rounds = getattr(self, "rounds", 0) + 1
        killed = self.save_and_kill() if self.rounds % 2 == 0 else self.kill()
        self.check_after_kill(killed)

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
        self.xvfb.terminate()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--rounds", type=int, default=12)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    run = Run(a.exe, a.seed)
    try:
        for i in range(a.rounds):
            run.round(i == 0)
            print("round %d: typed %d tokens so far, page.html %d, %s %d, saves %d, failures %d"
                  % (i + 1, run.counter, len(run.typed["page.html"]), UNNAMED, len(run.typed[UNNAMED]),
                     len(run.saves), len(run.failures)), flush=True)
        run.start()
        run.check_restored()
        run.kill()
    finally:
        run.close()
    print("recovery notices answered:", run.notices)
    print("keys that reached the other editor (harness focus):", len(run.misdirected))
    print("tokens lost per restart (typed after the last tick):", run.lost)
    print("kills after Ctrl+S, ms:", ["%.1f" % (d * 1000) for d in run.kill_delays])
    print("work folder:", run.tmp)
    if run.failures:
        print("FAILED:")
        for f in run.failures:
            print("  " + f)
        return 1
    print("OK: nothing typed before the last autosave tick was lost; the saved file was always whole")
    return 0


if __name__ == "__main__":
    sys.exit(main())
