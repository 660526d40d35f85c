#!/usr/bin/env python3
"""The real program when something outside its windows goes wrong, from the
outside: the page's renderer killed once is reloaded and shown again, killed
again soon after shows the program's own page with a working reload link, and
the actions keep the log-in's cookies meanwhile; a web engine module that
cannot be loaded gives a box with the loader's reason on every guide click; a
system without a font for the captions gets one line on stderr; and the texts
the program adds are in the user's language while the captions and notices
stay the same bytes in every one, and under a locale whose encoding is not
UTF-8 every window's WM_NAME still holds its caption."""

import os
import re
import shutil
import signal
import subprocess
import time
import xml.etree.ElementTree as ElementTree

import tarnelo_harness as th
from actionsession import (BOX, BROWSER, GUIDE_BUTTON, LAUNCHER, LOGIN_COOKIES, LOGIN_HOST, LOGIN_PATH,
                           PASSES, REVEAL_BUTTONS, REVEALED_FRAME_HEIGHT, START_TIMEOUT, ActionSession,
                           cookies_of, lines_body, login_route, renderers, route_key)

HERE = os.path.dirname(os.path.abspath(__file__))
TRANSLATIONS = os.path.join(HERE, "..", "..", "resources", "translations")
# Each load of the log-in page paints it another colour, so a page read back
# after a kill is the reloaded one, not a frame left over from before.
PAGE_COLOURS = [(0, 102, 204), (0, 153, 51), (204, 102, 0), (153, 0, 153), (102, 51, 0)]
# The program's stopped page: its reload link is a block of this colour.
RELOAD_LINK = (26, 115, 232)
# A point of the web view (client coordinates of the browser window).
PAGE_POINT = (350, 300)
RELOAD_TIMEOUT = 5
STOPPED_TIMEOUT = 10
EXIT_TIMEOUT = 5
GUIDE_RECT = GUIDE_BUTTON[1]
STOPPED_TITLE = "This page stopped working"
SANDBOX_WHY = ("Tarnelo is running as root, and its web engine does not start its sandbox, which keeps web pages "
               "apart from the rest of the system, as root.")
FONT_PACKAGES = ("fonts-wqy-zenhei", "fonts-noto-cjk")
DEJAVU_ONLY = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir></fontconfig>
"""
# What the windows show, as designed: the same bytes in every language.
DESIGNED = {"launcher caption": "Tarnelo", "browser caption": BROWSER.strip("^$"),
            "guide notice": "先登陆自己的QQ空间,填写好信息后点确认即可瞬间点亮图标!",
            "guide button": "点亮QQ空间"}


# The types of text property that Xlib converts for a reader in any locale.
TEXT_TYPES = ("STRING", "COMPOUND_TEXT", "UTF8_STRING")

# The launcher's outer rectangle, centred on the 1024x768 screen, once placed.
LAUNCHER_PLACED = th.Rect(330, 125, 363, 517)


def placed(window):
    """The window, once the program has finished placing it: a click sent while
    it still moves can miss its button."""
    th.wait_until(lambda: window.geometry().frame == LAUNCHER_PLACED, 10)
    return window


def translated(language, source):
    """The program's translation of `source` as its .ts file holds it; the source for English."""
    if language == "en":
        return source
    root = ElementTree.parse(os.path.join(TRANSLATIONS, "tarnelo_%s.ts" % language)).getroot()
    for message in root.iter("message"):
        if message.findtext("source") == source:
            return message.findtext("translation")
    raise KeyError(source)


def coloured_login_route(colour):
    route = login_route()
    route["html"] = route["html"].replace(
        "<body>", "<body style='margin:0;background:rgb(%d,%d,%d)'>" % colour)
    return route


def find_colour(image, colour):
    """The centre of the pixels of that colour, or None."""
    xs, ys = [], []
    for y in range(0, image.height, 2):
        for x in range(0, image.width, 2):
            if image.pixel(x, y) == colour:
                xs.append(x)
                ys.append(y)
    return ((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2) if xs else None


class RendererKilledTest(ActionSession):
    def page_colour(self):
        return self.browser.screenshot().pixel(*PAGE_POINT)

    def kill_renderers(self):
        pids = renderers(self.app.pid)
        self.assertTrue(pids, "no renderer process below the program (pid %d): %s" % (
            self.app.pid, th.run(["ps", "-eo", "pid,ppid,args"]).stdout))
        killed = time.monotonic()
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        th.wait_until(lambda: not set(pids) & set(renderers(self.app.pid)), 5)
        return killed

    def login_loads(self, after):
        return [r for r in self.harness.server.requests() if r["seq"] > after and r["target"] == LOGIN_PATH]

    def assert_page_back(self, after, colour, what, since):
        """The page asked for again and drawn, both within RELOAD_TIMEOUT of `since`."""
        deadline = since + RELOAD_TIMEOUT
        came = self.harness.server.wait_requests(
            1, max(0.0, deadline - time.monotonic()), lambda r: r["seq"] > after and r["target"] == LOGIN_PATH)
        self.assertTrue(came, "%s: the page was not asked for again; stderr:\n%s" % (what, self.app.stderr()[-3000:]))
        shown = th.wait_until(lambda: self.page_colour() == colour, max(0.0, deadline - time.monotonic()))
        self.assertTrue(shown, "%s: the page did not show again (pixel %s, expected %s)"
                        % (what, self.page_colour(), colour))

    def test_killed_renderer_reloads_then_stops_and_actions_keep_cookies(self):
        self.routes({LOGIN_HOST + LOGIN_PATH: {"sequence": [coloured_login_route(c) for c in PAGE_COLOURS]},
                     route_key("按钮1"): {"body": lines_body(1)}})
        self.start({"QT_LOGGING_RULES": "tarnelo.page.info=true"})
        placed(self.launcher)
        self.reveal()
        self.assertTrue(th.wait_until(lambda: self.page_colour() == PAGE_COLOURS[0], 10), "the page never showed")

        # First end: reloaded at once.
        after = self.last_seq()
        killed = self.kill_renderers()
        self.assert_page_back(after, PAGE_COLOURS[1], "after the first kill", killed)
        self.assertEqual(self.browser.name(), BROWSER.strip("^$"))

        # Second end within ten seconds of the reload: the program's own page.
        after = self.last_seq()
        self.kill_renderers()
        link = th.wait_until(lambda: find_colour(self.browser.screenshot(), RELOAD_LINK), STOPPED_TIMEOUT)
        self.assertTrue(link, "no stopped page after the second kill; stderr:\n%s" % self.app.stderr()[-3000:])
        self.harness.save_screenshot("e2e_troubles_stopped_page")
        self.assertEqual(self.login_loads(after), [], "the page was reloaded by itself after the second kill")
        self.assertRegex(self.app.stderr(), r"tarnelo\.page: .*(was killed|crashed|ended abnormally)")

        # Its link loads the page again.
        self.browser.activate()
        self.browser.click(*link)
        self.assert_page_back(after, PAGE_COLOURS[2], "after the stopped page's link", time.monotonic())

        # The actions still go out seven times with the log-in's cookies.
        after = self.last_seq()
        self.press("按钮1")
        box, _, requests = self.watch_for_box("按钮1", after)
        self.assertEqual(len(requests), PASSES)
        for request in requests:
            jar = cookies_of(request)
            for name, value in LOGIN_COOKIES.items():
                self.assertEqual(jar.get(name), value, "request %d: %s" % (request["seq"], request["headers"]))
        self.dismiss(box)
        self.assert_running("after the action")


class ModuleMissingTest(th.TestCase):
    def copy_with_module(self, module_bytes):
        """A copy of the program with that file as the web engine module beside it."""
        folder = os.path.join(self.harness.workdir, "copy")
        os.makedirs(folder, exist_ok=True)
        program = os.path.join(folder, "tarnelo")
        shutil.copy(th.paths.tarnelo, program)
        with open(os.path.join(folder, "tarnelo_webengine.so"), "wb") as f:
            f.write(module_bytes)
        return program

    def test_each_guide_click_tells_why(self):
        with open("/lib/x86_64-linux-gnu/libz.so.1", "rb") as f:
            other_library = f.read()
        rows = {"not a library": (b"this is no library\n" * 100, r"invalid ELF header|file too short"),
                "another library": (other_library, r"not Tarnelo's web engine module")}
        for row, (module, reason) in rows.items():
            with self.subTest(row):
                program = self.copy_with_module(module)
                app = self.harness.start([program], label="copy-" + row.replace(" ", "-"))
                launcher = placed(self.harness.wait_window(LAUNCHER, app, timeout=START_TIMEOUT))
                for clicks in (1, 2):
                    launcher.activate()
                    launcher.click(GUIDE_RECT[0] + GUIDE_RECT[2] // 2, GUIDE_RECT[1] + GUIDE_RECT[3] // 2)
                    others = lambda: [w for w in self.harness.display.find_windows(LAUNCHER, app.pid)
                                      if w.id != launcher.id]
                    boxes = th.wait_until(others, 20)
                    self.assertEqual(len(boxes or []), 1, "click %d: boxes %s; stderr:\n%s"
                                     % (clicks, boxes, app.stderr()))
                    if clicks == 1:
                        self.harness.save_screenshot("e2e_troubles_module_" + row.replace(" ", "_"))
                    lines = [l for l in app.stderr().splitlines() if l.startswith("tarnelo:")]
                    self.assertEqual(len(lines), clicks, lines)
                    self.assertRegex(lines[-1], reason)
                    self.assertIn("tarnelo_webengine.so", lines[-1])
                    boxes[0].key("Return")
                    self.assertTrue(th.wait_until(lambda: not boxes[0].exists(), 5), "Enter left the box open")
                    self.assertTrue(app.running(), "the program ended after click %d" % clicks)
                    self.assertEqual(self.harness.display.find_windows(BROWSER, app.pid), [])
                launcher.key("Escape")
                self.assertEqual(app.wait(EXIT_TIMEOUT), 0, app.stderr())


class CaptionFontTest(th.TestCase):
    def test_line_only_without_a_font_for_the_captions(self):
        config = os.path.join(self.harness.workdir, "dejavu-only.conf")
        with open(config, "w") as f:
            f.write(DEJAVU_ONLY)
        rows = {"DejaVu only": ({"FONTCONFIG_FILE": config}, True), "the usual fonts": ({}, False)}
        for row, (env, told) in rows.items():
            with self.subTest(row):
                app = self.harness.start_tarnelo(env=env)
                launcher = self.harness.wait_window(LAUNCHER, app, timeout=START_TIMEOUT)
                lines = [l for l in app.stderr().splitlines() if any(p in l for p in FONT_PACKAGES)]
                self.assertEqual(len(lines), 1 if told else 0, app.stderr())
                if told:
                    self.assertTrue(all(p in lines[0] for p in FONT_PACKAGES), lines[0])
                launcher.key("Escape")
                self.assertEqual(app.wait(EXIT_TIMEOUT), 0, app.stderr())


class NoDisplayTest(th.TestCase):
    def test_says_what_is_wrong_in_the_language(self):
        lines = {None: "tarnelo: DISPLAY is not set, so there is no X display to open; start Tarnelo in an X "
                       "session, or set DISPLAY to a running X server.",
                 ":987": 'tarnelo: cannot open the X display "%1"; set DISPLAY to a running X server.'}
        for language, lang in (("zh_CN", "zh_CN.UTF-8"), ("en", "C")):
            for display, source in lines.items():
                with self.subTest(lang=lang, display=display):
                    app = self.harness.start_tarnelo(env={"LANG": lang, "LANGUAGE": None, "DISPLAY": display,
                                                          "QT_QPA_PLATFORM": "xcb"})
                    self.assertEqual(app.wait(30), 1, app.stderr())
                    expected = translated(language, source).replace("%1", display or "")
                    self.assertEqual(app.stderr().splitlines(), [expected])


class LanguageTest(ActionSession):
    """The program read through the accessibility bus in each language."""

    def setUp(self):
        super().setUp()
        self.bus = th.AccessibilityBus(self.harness)

    def names(self, pid):
        tree = self.bus.read(pid)
        found = []

        def walk(node):
            found.append((node["role"], node["name"]))
            for child in node["children"]:
                walk(child)
        if tree:
            walk(tree)
        return found

    def read_until(self, pid, probe, what):
        seen = []

        def check():
            seen[:] = self.names(pid)
            return probe(seen)
        self.assertTrue(th.wait_until(check, 30, 0.5), "%s not read; the tree: %s" % (what, seen[14:]))
        return seen

    def test_added_texts_follow_the_language_design_texts_do_not(self):
        if os.geteuid() != 0:
            self.skipTest("needs root: the sandbox refusal is shown only there")
        for language, lang in (("zh_CN", "zh_CN.UTF-8"), ("en", "C")):
            with self.subTest(lang):
                env = dict(self.bus.env(), LANG=lang, LANGUAGE=None, LC_ALL=None, LC_MESSAGES=None,
                           QT_LOGGING_RULES="tarnelo.page.info=true")
                # The sandbox refusal box.
                refused = self.harness.start_tarnelo(env=dict(env, QTWEBENGINE_DISABLE_SANDBOX=None,
                                                              QTWEBENGINE_CHROMIUM_FLAGS=None))
                launcher = placed(self.harness.wait_window(LAUNCHER, refused, timeout=START_TIMEOUT))
                launcher.activate()
                launcher.click(GUIDE_RECT[0] + GUIDE_RECT[2] // 2, GUIDE_RECT[1] + GUIDE_RECT[3] // 2)
                why = translated(language, SANDBOX_WHY)
                self.read_until(refused.pid, lambda names: any(why in n for _, n in names), "the refusal box")
                self.assertIn(why, refused.stderr())
                boxes = [w for w in self.harness.display.find_windows(LAUNCHER, refused.pid) if w.id != launcher.id]
                self.assertEqual([b.name() for b in boxes], ["Tarnelo"])
                self.harness.save_screenshot("e2e_troubles_refusal_" + language)
                boxes[0].key("Return")
                th.wait_until(lambda: not boxes[0].exists(), 5)
                launcher.key("Escape")
                self.assertEqual(refused.wait(EXIT_TIMEOUT), 0, refused.stderr())

                # The stopped page, next to the design's own texts.
                self.routes({})
                self.start(env)
                placed(self.launcher)
                self.assertEqual(self.launcher.name(), DESIGNED["launcher caption"])
                self.click_launcher(GUIDE_RECT)
                # Found by its process, then by its name.
                others = lambda: [w for w in self.harness.display.find_windows(".", self.app.pid)
                                  if w.id != self.launcher.id and w.name() == DESIGNED["browser caption"]]
                browsers = th.wait_until(others, START_TIMEOUT)
                self.assertTrue(browsers, "no browser window; stderr:\n%s" % self.app.stderr()[-3000:])
                self.browser = browsers[0]
                self.assertEqual(self.browser.name(), DESIGNED["browser caption"])
                self.harness.server.wait_requests(1, 20, lambda r: r["target"] == GUIDE_BUTTON[3])
                for _ in range(2):
                    pids = renderers(self.app.pid)
                    self.assertTrue(th.wait_until(lambda: renderers(self.app.pid), 20), "no renderer")
                    for pid in renderers(self.app.pid):
                        os.kill(pid, signal.SIGKILL)
                    th.wait_until(lambda: not set(pids) & set(renderers(self.app.pid)), 5)
                    th.wait_until(lambda: renderers(self.app.pid), 10)
                # The page is drawn (its link's colour read back) and its title is
                # the one the program's page log names. The accessibility bus does
                # not reach into the web engine's pages here, so the text itself
                # is read from the log; the screenshot shows it.
                title = translated(language, STOPPED_TITLE)
                link = th.wait_until(lambda: find_colour(self.browser.screenshot(), RELOAD_LINK), STOPPED_TIMEOUT)
                self.harness.save_screenshot("e2e_troubles_stopped_" + language)
                self.assertTrue(link, "no stopped page; stderr:\n%s" % self.app.stderr()[-3000:])
                self.assertTrue(th.wait_until(lambda: 'showing the stopped page "%s"' % title in self.app.stderr(), 5),
                                "the stopped page's title %r not in the log:\n%s" % (title, self.app.stderr()[-3000:]))
                names = self.names(self.app.pid)
                self.assertIn(("label", DESIGNED["guide notice"]), names)
                self.assertIn(("push button", DESIGNED["guide button"]), names)
                self.browser.key("Escape")
                th.wait_until(lambda: not self.browser.exists(), 5)
                self.launcher.key("Escape")
                self.assertEqual(self.app.wait(EXIT_TIMEOUT), 0, self.app.stderr())


class WindowNameTest(ActionSession):
    """WM_NAME, the name that window managers and tools older than _NET_WM_NAME
    read, of the launcher, the browser window and the box, under a locale whose
    encoding is not UTF-8 (zh_CN.GBK, made for the test): the caption, in a
    type that Xlib converts, read back the same in that locale and in UTF-8.
    _NET_WM_NAME holds the caption too."""

    def make_gbk_locale(self):
        """The folder (for LOCPATH) holding a zh_CN.GBK locale made by localedef."""
        folder = os.path.join(self.harness.workdir, "locales")
        os.makedirs(folder)
        made = th.run(["localedef", "-i", "zh_CN", "-f", "GBK", os.path.join(folder, "zh_CN.GBK")], check=False)
        self.assertTrue(os.path.isdir(os.path.join(folder, "zh_CN.GBK")),
                        "localedef made no zh_CN.GBK (its sources come with the locales package): %s" % made.stderr)
        return folder

    def read_property(self, window, atom, locale, encoding):
        """(type, text) of the window's property as xprop shows it to a reader in `locale`."""
        env = dict(self.harness.display.env, LC_ALL=locale, LOCPATH=self.locales)
        out = subprocess.run(["xprop", "-id", str(window.id), atom], capture_output=True, env=env, timeout=30).stdout
        match = re.match(r'^%s\((\w+)\) = "(.*)"$' % atom, out.decode(encoding, "replace").strip())
        return (match.group(1), match.group(2)) if match else (None, out.decode(encoding, "replace"))

    def assert_named(self, window, caption, what):
        for locale, encoding in (("zh_CN.GBK", "gbk"), ("C.UTF-8", "utf-8")):
            with self.subTest(what, reader=locale):
                kind, text = self.read_property(window, "WM_NAME", locale, encoding)
                self.assertIn(kind, TEXT_TYPES, "%s: WM_NAME %s %r" % (what, kind, text))
                self.assertEqual(text, caption, "%s: WM_NAME as a reader in %s sees it" % (what, locale))
        self.assertEqual(self.read_property(window, "_NET_WM_NAME", "C.UTF-8", "utf-8"), ("UTF8_STRING", caption))

    def new_window(self, known):
        """A visible window of the program other than those `known`, found by its
        process alone: xdotool's search by name reads WM_NAME."""
        def others():
            listed = self.harness.display.x("xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid),
                                            check=False).stdout.split()
            return [th.Window(self.harness.display, int(w)) for w in listed if int(w) not in known]
        found = th.wait_until(others, START_TIMEOUT)
        self.assertTrue(found, "no new window; stderr:\n%s" % self.app.stderr()[-3000:])
        return found[0]

    def test_wm_name_holds_each_caption_in_a_gbk_locale(self):
        self.locales = self.make_gbk_locale()
        self.routes({route_key("按钮3"): {"body": "ok"}})
        self.start({"LOCPATH": self.locales, "LANG": "zh_CN.GBK", "LC_ALL": None, "LC_CTYPE": None,
                    "LC_MESSAGES": None, "LANGUAGE": None})
        placed(self.launcher)
        self.assert_named(self.launcher, LAUNCHER.strip("^$"), "launcher")

        self.click_launcher(REVEAL_BUTTONS["按钮7"])
        self.browser = self.new_window({self.launcher.id})
        self.assertTrue(th.wait_until(lambda: self.browser.geometry().frame.height == REVEALED_FRAME_HEIGHT, 10),
                        "the browser window stayed at %s" % self.browser.geometry().frame)
        self.assert_named(self.browser, BROWSER.strip("^$"), "browser window")

        self.press("按钮3")
        box = self.new_window({self.launcher.id, self.browser.id})
        self.assertEqual(len(self.requests_of("按钮3")), PASSES)
        self.assert_named(box, BOX.strip("^$"), "box")
        self.dismiss(box)
        self.launcher.key("Escape")
        self.assertEqual(self.app.wait(EXIT_TIMEOUT), 0, self.app.stderr())


if __name__ == "__main__":
    th.main()
