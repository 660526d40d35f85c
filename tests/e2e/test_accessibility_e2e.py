#!/usr/bin/env python3
"""The real program as a screen reader reads it: through a real accessibility
bus (at-spi2-core, in a D-Bus session of the test's own, see
tarnelo_harness.AccessibilityBus) with pyatspi, as Orca would. Both windows
are frames named by their captions, the launcher's two self-painted labels and
the browser window's notice are labels with their texts, a second guide button
changes the notice's name and announces it, the action buttons come into the
window with a reveal, and the message box reads with its text and OK. A
user's session bus that has no address in the environment ($XDG_RUNTIME_DIR/bus)
leads to the accessibility bus as well.

The web page reads too once a screen reader is on: the document named by the
page's title, holding its fields, which take the focus and text through AT-SPI
as the page's own script sees; so does the program's own page shown after the
page stopped twice, whose link loads the page again. Without an assistive
technology on, the web engine starts as it always did: nothing about
accessibility in its processes' environment or on their command lines."""

import os
import re
import signal
import urllib.parse

import tarnelo_harness as th
from actionsession import (ACTIONS, BROWSER, GUIDE_BUTTON, LAUNCHER, NO_STORE, PRESS_TIMEOUT, REQUEST_TIMEOUT,
                           REVEAL_BUTTONS, START_TIMEOUT, ActionSession, Traced, descendants, lines_body, renderers,
                           route_key)

LAUNCHER_CAPTION = "Tarnelo"
BROWSER_CAPTION = BROWSER.strip("^$")
BOX_CAPTION = "信息："
READ_TIMEOUT = 30

# The launcher's controls in creation order, as a screen reader lists them.
LAUNCHER_CONTROLS = [
    ("push button", "点亮QQ空间"), ("push button", "点亮QQ邮箱"), ("push button", "点亮WEBQQ"),
    ("push button", "点亮手机QQ"), ("push button", "点亮DNF7级非原创"), ("push button", "点亮QQ西游非原创"),
    ("push button", "点亮搜搜百科"), ("push button", "点亮搜搜个人中心"), ("push button", "点亮QQ相册"),
    ("push button", "点亮QQ家园"), ("push button", "点亮QQ书签"), ("push button", "点亮财付通"),
    ("label", "点亮图标，让你的QQ更闪亮"), ("label", "标签"),
    ("push button", "点亮丝路英雄"), ("push button", "点亮小熊梦工厂"), ("push button", "点亮3366小游戏"),
    ("push button", "点亮企鹅宝贝"), ("push button", "点亮游戏人生"), ("push button", "点亮QQ宝贝"),
    ("push button", "点亮QQ播客非原创"), ("push button", "点亮QQ朋友"),
]
DESIGNED_NOTICE = "如果点亮失败,尝试重试即可！"
# Two guide buttons, each with its client rectangle and its notice.
FIRST_GUIDE = (GUIDE_BUTTON[1], "先登陆自己的QQ空间,填写好信息后点确认即可瞬间点亮图标!")
SECOND_GUIDE = ((248, 169, 104, 25), "成功登陆了QQ邮箱之后,在顶部找到[设置]-[常规]- 往下拽 - [√]在QQ中就可以点亮邮箱图标")
ACTION_CAPTIONS = ["点亮DNF7级", "点亮QQ西游6级", "点亮QQ播客"]

# The page that the first guide button opens, served as a log-in form: its
# script reports to the server when the first field gains the focus and what
# it then holds after each change.
PAGE_HOST, PAGE_PATH = GUIDE_BUTTON[2], GUIDE_BUTTON[3].rstrip("?")
PAGE_TITLE = "QQ空间 登录"
REPORT_PATH = "/qzone/reg/report"
LOGIN_FORM = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>%s</title></head><body>
<p>Log in with your QQ number, then confirm.</p>
<p><label>QQ number <input id="account" type="text"></label></p>
<p><label>Password hint <input id="hint" type="text"></label></p>
<script>
const account = document.getElementById("account");
function report(what) {
  fetch("%s?" + what + "=" + encodeURIComponent(account.value), {cache: "no-store"});
}
account.addEventListener("focus", () => report("focus"));
account.addEventListener("input", () => report("input"));
</script></body></html>""" % (PAGE_TITLE, REPORT_PATH)
TYPED = "10001"
# The program's own page after the page's renderer stopped twice (English: LANG=C.UTF-8).
STOPPED_TITLE = "This page stopped working"
RELOAD_LINK = "Load the page again"
PAGE_ROLE = "document web"
FIELD_ROLE = "text"  # what Qt's bridge calls a web page's text field
FIELDS = ["QQ number", "Password hint"]  # named by their labels
# What would switch the page's accessibility on, in an environment or on a command line.
ACCESSIBILITY_VARIABLE = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY="
ACCESSIBILITY_WORD = "accessibility"
# strace -v: PID execve("path", [argument, ...], [variable, ...]) = result
# (or "<unfinished ...>" after the variables, when another thread runs meanwhile)
EXECVE = re.compile(r'^\d+\s+execve\("([^"]*)", \[(.*?)\], \[(.*)\]')


def nodes(node):
    """The node and everything under it, depth first."""
    yield node
    for child in node["children"]:
        yield from nodes(child)


def find(tree, role, name=None):
    """Every node of that role (and name) in the tree."""
    return [n for n in nodes(tree) if n["role"] == role and (name is None or n["name"] == name)] if tree else []


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


class ReaderSession(ActionSession):
    """A session read through an accessibility bus of the test's own."""

    def setUp(self):
        super().setUp()
        self.bus = th.AccessibilityBus(self.harness)

    def read_until(self, probe, what):
        """Reads the program's tree until probe(tree) gives something; returns that."""
        readings = []

        def attempt():
            readings.append(self.bus.read(self.app.pid))
            return probe(readings[-1])
        found = th.wait_until(attempt, READ_TIMEOUT, 0.3)
        if not found:
            shown = [(n["role"], n["name"]) for n in nodes(readings[-1])] if readings[-1] else None
            self.fail("%s: not read within %s s; last reading: %s" % (what, READ_TIMEOUT, shown))
        return found

    def frame(self, caption):
        return lambda tree: (find(tree, "frame", caption) or [None])[0]


class ScreenReaderTest(ReaderSession):

    def browser_when(self, condition):
        """A probe: the browser window's frame in a reading, once condition(frame) holds."""
        def probe(tree):
            frame = self.frame(BROWSER_CAPTION)(tree)
            return frame if frame and condition(frame) else None
        return probe

    @staticmethod
    def action_buttons(frame):
        return [n for n in frame["children"] if n["role"] == "push button"]

    def notice_of(self, frame):
        labels = [n for n in frame["children"] if n["role"] == "label"]
        return labels[0]["name"] if len(labels) == 1 else None

    def test_windows_labels_notice_buttons_and_box(self):
        # Listening before the program starts: Qt asks the registry at start-up
        # which events anyone listens to, and sends only those.
        _, events = self.bus.listen()
        self.routes({route_key("按钮1"): {"body": lines_body(1)}})
        self.start(self.bus.env())

        launcher = self.read_until(self.frame(LAUNCHER_CAPTION), "the launcher as a frame")
        self.assertEqual([(n["role"], n["name"]) for n in launcher["children"]], LAUNCHER_CONTROLS)
        self.assertEqual(find(self.bus.read(self.app.pid), "filler"), [], "a window or control read as a filler")

        self.click_launcher(FIRST_GUIDE[0])
        browser = self.read_until(self.browser_when(lambda f: self.notice_of(f) == FIRST_GUIDE[1]),
                                  "the browser window with the first notice")
        self.assertEqual([b["name"] for b in self.action_buttons(browser)], ACTION_CAPTIONS)
        for button in self.action_buttons(browser):
            self.assertFalse(inside(button["extents"], browser["extents"]),
                             "%s is in view before a reveal" % button["name"])

        # The next instruction is announced: a name change of the notice label.
        before = len(events())
        self.click_launcher(SECOND_GUIDE[0])
        announced = th.wait_until(lambda: [e for e in events()[before:] if e["role"] == "label"], 15)
        self.assertEqual([e["name"] for e in announced or []], [SECOND_GUIDE[1]],
                         "name changes after the second guide button: %s" % events()[before:])
        self.read_until(self.browser_when(lambda f: self.notice_of(f) == SECOND_GUIDE[1]), "the second notice")

        self.reveal()
        browser = self.read_until(self.browser_when(lambda f: all(
            inside(b["extents"], f["extents"]) for b in self.action_buttons(f))),
            "the action buttons in view after a reveal")
        self.assertEqual([b["name"] for b in self.action_buttons(browser)], ACTION_CAPTIONS)
        self.assertEqual(self.notice_of(browser), SECOND_GUIDE[1], "a reveal keeps the notice")
        # In creation order: the browser box (a plain holder of the page, which
        # reads as the web document inside it), the notice, the three buttons.
        self.assertEqual([n["role"] for n in browser["children"]], ["filler", "label"] + ["push button"] * 3)
        self.assertTrue(find(browser["children"][0], "document web"), "no web document inside the browser box")

        after = self.last_seq()
        self.press("按钮1")
        box_window, _, _ = self.watch_for_box("按钮1", after, timeout=PRESS_TIMEOUT)
        box = self.read_until(lambda t: (find(t, "alert", BOX_CAPTION) or [None])[0], "the message box")
        self.assertIn(("label", lines_body(1)), [(n["role"], n["name"]) for n in nodes(box)])
        self.assertIn(("push button", "OK"), [(n["role"], n["name"]) for n in nodes(box)])
        self.dismiss(box_window)
        self.launcher.key("Escape")
        self.assertEqual(self.app.wait(20), 0, "exit code; stderr:\n" + self.app.stderr()[-3000:])


def form_route():
    return {"html": LOGIN_FORM, "headers": [["Cache-Control", "no-store"]]}


def reports(server, after=0):
    """The page's reports since `after`: (what, the first field's value)."""
    found = []
    for request in server.requests():
        target = urllib.parse.urlsplit(request["target"])
        if request["seq"] > after and target.path == REPORT_PATH:
            found.extend(urllib.parse.parse_qsl(target.query, keep_blank_values=True))
    return found


class WebPageTest(ReaderSession):
    """The page inside the browser window, read and filled in as a screen reader does."""

    def page_requests(self, after):
        return [r for r in self.harness.server.requests() if r["seq"] > after and r["target"] == GUIDE_BUTTON[3]]

    @staticmethod
    def has_fields(document):
        return [n["name"] for n in find(document, FIELD_ROLE)] == FIELDS

    def document(self, title, holds):
        """A probe: the web document named `title`, once holds(document) is true."""
        def probe(tree):
            found = [d for d in find(tree, PAGE_ROLE, title) if holds(d)]
            return found[0] if found else None
        return probe

    def read_page_until(self, probe, what):
        readings = []

        def attempt():
            readings.append(self.bus.read(self.app.pid, page=True))
            return probe(readings[-1])
        found = th.wait_until(attempt, READ_TIMEOUT, 0.3)
        if not found:
            pages = [[(d["role"], d["name"]) for d in nodes(n)]
                     for n in nodes(readings[-1]) if n["role"] == PAGE_ROLE] if readings[-1] else None
            self.fail("%s: not read within %s s; web documents read: %s; stderr:\n%s"
                      % (what, READ_TIMEOUT, pages, self.app.stderr()[-2000:]))
        return found

    def stop_renderer(self):
        pids = th.wait_until(lambda: renderers(self.app.pid), REQUEST_TIMEOUT)
        self.assertTrue(pids, "no renderer below the program")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        th.wait_until(lambda: not set(pids) & set(renderers(self.app.pid)), 5)

    def test_page_read_and_filled_in_then_its_stopped_page(self):
        self.harness.server.set_routes({PAGE_HOST + PAGE_PATH: form_route()}, default=NO_STORE)
        # No QT_LINUX_ACCESSIBILITY_ALWAYS_ON: the screen reader is on, as Orca
        # turns it on, before the program starts.
        self.bus.turn_on_screen_reader()
        self.start(self.bus.env(always_on=False))
        self.read_until(self.frame(LAUNCHER_CAPTION), "the launcher as a frame")
        self.click_launcher(FIRST_GUIDE[0])
        self.assertTrue(self.harness.server.wait_requests(1, REQUEST_TIMEOUT, lambda r: self.page_requests(0)),
                        "the page was not asked for; stderr:\n" + self.app.stderr()[-3000:])

        page = self.read_page_until(self.document(PAGE_TITLE, self.has_fields), "the page as a document with its fields")
        browser = self.frame(BROWSER_CAPTION)(self.bus.read(self.app.pid, page=True))
        self.assertTrue(browser and find(browser, PAGE_ROLE, PAGE_TITLE), "the document is not in the browser window")
        self.assertIn("Log in with your QQ number, then confirm.", [n["name"] for n in nodes(page)],
                      "the page's text is not read")

        # The first field takes the focus from the screen reader, then what is
        # typed, as the page's script sees. (Qt WebEngine 6.4 offers no
        # EditableText for a web page's field: keys are typed into the focus.)
        window = self.harness.wait_window(BROWSER, self.app)
        window.activate()
        after = self.last_seq()
        self.assertTrue(self.bus.act(self.app.pid, FIELD_ROLE, 0, "focus"), "grabFocus refused")
        self.assertTrue(th.wait_until(lambda: ("focus", "") in reports(self.harness.server, after), REQUEST_TIMEOUT),
                        "the page did not report the focus: %s" % reports(self.harness.server, after))
        window.type(TYPED)
        self.assertTrue(th.wait_until(lambda: ("input", TYPED) in reports(self.harness.server, after), REQUEST_TIMEOUT),
                        "the page did not see the text: %s" % reports(self.harness.server, after))

        # Stopped twice: the program's own page, read with its link, which
        # loads the page again when a screen reader user follows it (Qt
        # WebEngine 6.4 gives a link no action of its own but the focus: the
        # reader focuses it and Return follows it).
        for _ in range(2):
            self.stop_renderer()
        self.read_page_until(self.document(STOPPED_TITLE, lambda d: find(d, "link", RELOAD_LINK)),
                             "the stopped page with its link")
        after = self.last_seq()
        self.assertTrue(self.bus.act(self.app.pid, "link", 0, "focus"), "grabFocus of the link refused")
        window.key("Return")
        self.assertTrue(self.harness.server.wait_requests(1, REQUEST_TIMEOUT, lambda r: self.page_requests(after)),
                        "the link did not load the page again: %s"
                        % [r["target"] for r in self.harness.server.requests() if r["seq"] > after])
        self.read_page_until(self.document(PAGE_TITLE, self.has_fields), "the page again after the link")


class EngineStartTest(ActionSession):
    """What the web engine's processes start with: the page's accessibility
    asked for only while an assistive technology is on, and never against what
    the user set. The engine writes its helpers' titles over their environment
    in memory, so /proc/PID/environ reads empty there: their environments are
    the ones each was started with (execve, followed by strace -f); their
    command lines, the renderers' included, are read from /proc."""

    # name, the program on the session bus, screen reader on, environment,
    # asked for. One accessibility bus serves all rows, and a screen reader
    # once on stays on: the rows without one come first.
    ROWS = [
        ("no session bus", False, False, {}, False),
        ("bus, nothing on", True, False, {}, False),
        ("always on", True, False, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}, True),
        ("bus, screen reader on", True, True, {}, True),
        ("screen reader on, the engine told otherwise", True, True,
         {"QTWEBENGINE_CHROMIUM_FLAGS": "--disable-renderer-accessibility"}, False),
    ]

    def command_lines(self):
        """The command line of each web engine process below the program, by pid."""
        found = {}
        for pid in descendants(self.app.pid):
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    # Rewritten titles: the whole line in one word, split at spaces.
                    words = f.read().decode(errors="replace").replace("\0", " ").split()
            except OSError:
                continue
            if words and words[0].endswith("QtWebEngineProcess"):
                found[pid] = words
        return found

    def test_engine_environment_and_switches(self):
        self.harness.server.set_routes({PAGE_HOST + PAGE_PATH: form_route()}, default=NO_STORE)
        bus = th.AccessibilityBus(self.harness)
        for row, (name, on_bus, screen_reader, env, asked) in enumerate(self.ROWS):
            with self.subTest(name):
                if screen_reader:
                    bus.turn_on_screen_reader()
                trace = os.path.join(self.harness.workdir, "execve-%d.trace" % row)
                argv = ["strace", "-f", "--seccomp-bpf", "-qq", "-v", "-s", "4096", "-e", "trace=execve",
                        "-o", trace, th.paths.tarnelo]
                env = dict(bus.env(always_on=False) if on_bus else {}, **env)
                if os.geteuid() == 0:
                    env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
                self.app = Traced(self.harness.start(argv, env, "tarnelo-%d" % row))
                self.launcher = self.harness.wait_window(LAUNCHER, self.app, timeout=START_TIMEOUT * 2)
                after = self.last_seq()
                self.click_launcher(FIRST_GUIDE[0])
                self.assertTrue(self.harness.server.wait_requests(
                    1, REQUEST_TIMEOUT, lambda r: r["seq"] > after and r["target"] == GUIDE_BUTTON[3]),
                    "the page was not asked for; stderr:\n" + self.app.stderr()[-3000:])
                self.assertTrue(th.wait_until(lambda: renderers(self.app.pid), REQUEST_TIMEOUT), "no renderer")

                started = engine_starts(trace)
                self.assertTrue(started, "no web engine process started")
                variable = [ACCESSIBILITY_VARIABLE + "1"] if asked else []
                self.assertEqual({i: given for i, (_, given) in enumerate(started)},
                                 {i: variable for i in range(len(started))}, "the helpers' environments")
                user_words = env.get("QTWEBENGINE_CHROMIUM_FLAGS", "").split()
                lines = self.command_lines()
                self.assertTrue(any("--type=renderer" in w for w in lines.values()), "no renderer's command line")
                for source, words in [("started", w) for w, _ in started] + [("/proc", w) for w in lines.values()]:
                    switches = [w for w in words if ACCESSIBILITY_WORD in w and w not in user_words]
                    self.assertEqual(switches, [], "%s: %s" % (source, " ".join(words)))
                self.launcher.key("Escape")
                self.assertTrue(th.wait_until(lambda: not os.path.exists("/proc/%d" % self.app.pid), 20),
                                "still running after Esc")
                self.assertEqual(self.app.wait(10), 0, "exit code; stderr:\n" + self.app.stderr()[-3000:])


def engine_starts(trace_path):
    """(command line, accessibility variables) of each web engine process started, from strace's execve lines."""
    found = []
    with open(trace_path, errors="replace") as f:
        for line in f:
            match = EXECVE.match(line)
            if match and match.group(1).endswith("QtWebEngineProcess"):
                words = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(2))
                environment = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(3))
                found.append((words, [v for v in environment if v.startswith(ACCESSIBILITY_VARIABLE)]))
    return found


class UserBusTest(th.TestCase):

    def test_user_bus_without_address_is_used(self):
        bus = th.AccessibilityBus(self.harness, at_user_bus=True)
        app = self.harness.start_tarnelo(env=bus.env())
        self.harness.wait_window("^%s$" % LAUNCHER_CAPTION, app, timeout=60)
        read = th.wait_until(lambda: find(bus.read(app.pid), "frame", LAUNCHER_CAPTION), READ_TIMEOUT, 0.3)
        self.assertTrue(read, "the launcher was not read through the user's bus; stderr:\n" + app.stderr())


if __name__ == "__main__":
    th.main()
