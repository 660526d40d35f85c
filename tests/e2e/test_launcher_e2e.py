#!/usr/bin/env python3
"""The real program from the outside: its launcher window on a 1024x768
screen under openbox, Esc ending it with exit code 0, its icon, two copies
side by side, an ignored command line, a clean failure without a display, and, as
root, a launcher that keeps working when the web engine cannot start its
sandbox."""

import os
import signal

import tarnelo_harness as th

LAUNCHER = "^Tarnelo$"
BROWSER = "^如果点亮图标失败，多尝试几次即可！$"
# Client rectangles of a guide button and a reveal button.
GUIDE_BUTTON = (8, 169, 104, 25)
REVEAL_BUTTON = (248, 369, 104, 25)
# What the engine prints when it ends the program for want of its sandbox.
ENGINE_REFUSAL = "Running as root without --no-sandbox is not supported"
CENTRED_ON_1024x768 = th.Rect(330, 125, 363, 517)
START_TIMEOUT = 60
EXIT_TIMEOUT = 5


class LauncherTest(th.TestCase):
    def wait_launcher(self, app):
        window = self.harness.wait_window(LAUNCHER, app, timeout=START_TIMEOUT)
        # openbox may still be placing the frame right after the map.
        th.wait_until(lambda: window.geometry().frame == CENTRED_ON_1024x768, 3)
        return window

    def assert_closes_on_esc(self, app, window):
        window.key("Escape")
        code = app.wait(EXIT_TIMEOUT)
        self.assertIsNotNone(code, "still running %d s after Esc" % EXIT_TIMEOUT)
        self.assertEqual(code, 0, "exit code after Esc; stderr:\n%s" % app.stderr())

    def test_launcher_centred_and_esc_ends_program(self):
        self.assertEqual(self.harness.display.screen_size(), (1024, 768))
        rows = {"no arguments": [], "unknown arguments are ignored": ["--foo", "bar"]}
        for row, args in rows.items():
            with self.subTest(row):
                app = self.harness.start_tarnelo(args)
                window = self.wait_launcher(app)
                self.assertEqual(window.name(), "Tarnelo")
                geometry = window.geometry()
                self.assertEqual(geometry.frame, CENTRED_ON_1024x768,
                                 "outer rectangle (client %s, frame extents %s)"
                                 % (geometry.client, geometry.extents))
                if row == "no arguments":
                    self.harness.save_screenshot("e2e_launcher")
                self.assert_closes_on_esc(app, window)
                th.wait_until(lambda: not window.exists(), 3)
                self.assertFalse(window.exists(), "launcher window left behind")

    def test_window_icon_read_without_image_plugins(self):
        """The launcher's icon reaches the manager at 16 and 32 pixels, and
        reading it made Qt load no image plugin: left to guess a picture's
        format, Qt loads every plugin installed (Qt PDF's among them) at each
        start."""
        app = self.harness.start_tarnelo()
        window = self.wait_launcher(app)
        out = self.harness.display.x("xprop", "-id", str(window.id), "-notype", "-f", "_NET_WM_ICON", "32c",
                                     "_NET_WM_ICON").stdout
        values = [int(v) for v in out.split("=", 1)[1].split(",")] if "=" in out else []
        sizes = []
        while len(values) >= 2:
            width, height = values[:2]
            sizes.append((width, height))
            values = values[2 + width * height:]
        self.assertEqual(sizes, [(16, 16), (32, 32)], "icon sizes in _NET_WM_ICON")
        with open("/proc/%d/maps" % app.pid) as maps:
            plugins = sorted({line.split()[-1] for line in maps if "/imageformats/" in line})
        self.assertEqual(plugins, [], "image plugins loaded by the launcher")
        self.assert_closes_on_esc(app, window)

    def test_second_copy_runs_beside_first(self):
        first = self.harness.start_tarnelo()
        first_window = self.wait_launcher(first)
        second = self.harness.start_tarnelo()
        second_window = self.wait_launcher(second)
        self.assertNotEqual(first_window.id, second_window.id)
        self.assertEqual(len(self.harness.display.find_windows(LAUNCHER)), 2)
        self.assertTrue(first.running(), "the first copy ended when the second started")

        self.assert_closes_on_esc(second, second_window)
        self.assertTrue(first.running(), "closing the second copy ended the first")
        self.assert_closes_on_esc(first, first_window)

    def test_no_display_fails_cleanly(self):
        rows = {
            "xcb chosen": {"DISPLAY": ":987", "QT_QPA_PLATFORM": "xcb"},
            "platform left to Qt": {"DISPLAY": ":987", "QT_QPA_PLATFORM": None},
        }
        for row, env in rows.items():
            with self.subTest(row):
                app = self.harness.start_tarnelo(env=env)
                code = app.wait(30)
                stderr = app.stderr()
                self.assertIsNotNone(code, "still running without a display")
                self.assertGreaterEqual(code, 0, "killed by %s; stderr:\n%s"
                                        % (signal.Signals(-code).name if code < 0 else "", stderr))
                self.assertNotEqual(code, 0, "exit code 0 without a display")
                self.assertRegex(stderr, r"(?i)display", "stderr does not say what is wrong")
                self.assertNotRegex(stderr, r"(?i)core dumped|segmentation fault|aborted")


    def click(self, window, rect):
        left, top, width, height = rect
        window.activate()
        window.click(left + width // 2, top + height // 2)

    def test_root_without_sandbox_switch_is_told_why(self):
        if os.geteuid() != 0:
            self.skipTest("needs root: the engine refuses its sandbox only there")
        app = self.harness.start_tarnelo(env={"QTWEBENGINE_DISABLE_SANDBOX": None, "QTWEBENGINE_CHROMIUM_FLAGS": None})
        window = self.wait_launcher(app)
        for clicks, rect in enumerate((GUIDE_BUTTON, REVEAL_BUTTON), start=1):
            self.click(window, rect)
            th.wait_until(lambda: not app.running() or [w for w in self.harness.display.find_windows(LAUNCHER, app.pid)
                                                        if w.id != window.id], 20)
            boxes = [w for w in self.harness.display.find_windows(LAUNCHER, app.pid) if w.id != window.id]
            self.assertTrue(boxes, "no box after click %d; running: %s; stderr:\n%s"
                            % (clicks, app.running(), app.stderr()))
            box = boxes[0]
            self.assertEqual(box.name(), "Tarnelo")
            if clicks == 1:
                self.harness.save_screenshot("e2e_launcher_root_refusal")
            lines = [line for line in app.stderr().splitlines() if line.startswith("tarnelo:")]
            self.assertEqual(len(lines), clicks, "one line on stderr per click: %s" % lines)
            self.assertRegex(lines[-1], r"root.*normal user.*QTWEBENGINE_DISABLE_SANDBOX=1")
            box.key("Return")
            self.assertTrue(th.wait_until(lambda: not box.exists(), 5), "Enter left the box open")
            self.assertTrue(app.running(), "the program ended after click %d" % clicks)
            self.assertEqual(self.harness.display.find_windows(BROWSER, app.pid), [])
        self.assertNotIn(ENGINE_REFUSAL, app.stderr())
        self.assert_closes_on_esc(app, window)

    def test_root_with_sandbox_switched_off_opens_browser(self):
        if os.geteuid() != 0:
            self.skipTest("needs root: the engine refuses its sandbox only there")
        rows = {
            "QTWEBENGINE_DISABLE_SANDBOX": {"QTWEBENGINE_DISABLE_SANDBOX": "1", "QTWEBENGINE_CHROMIUM_FLAGS": None},
            "--no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS": {"QTWEBENGINE_DISABLE_SANDBOX": None,
                                                          "QTWEBENGINE_CHROMIUM_FLAGS": "--no-sandbox"},
        }
        for row, env in rows.items():
            with self.subTest(row):
                app = self.harness.start_tarnelo(env=env)
                window = self.wait_launcher(app)
                self.click(window, GUIDE_BUTTON)
                browser = self.harness.wait_window(BROWSER, app, timeout=START_TIMEOUT)
                self.assertEqual([w.id for w in self.harness.display.find_windows(LAUNCHER, app.pid)], [window.id])
                browser.key("Escape")
                self.assertTrue(th.wait_until(lambda: not browser.exists(), 5), "Esc left the browser window open")
                self.assert_closes_on_esc(app, window)


if __name__ == "__main__":
    th.main()
