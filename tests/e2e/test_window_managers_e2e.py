#!/usr/bin/env python3
"""The program under each window manager of the desktops that Debian 12 users
run (kwin with Plasma's Breeze frame among them) and one that draws no frame,
and on screens from 320x480 to 3840x2160 at Qt scale factors from 1 to 2 (and
bad ones), each row on an X server of its own: the launcher at its outer
rectangle measured with the frame the manager reports (_NET_FRAME_EXTENTS) from
the first moment a person could see it (tarnelo_placewatch looks every 5 ms),
kept when another client resizes it, its background and its two gradient strips
drawn where they belong, Tab order and Esc; the browser window the same way,
nothing below its notice line but background, and 700 high with its action
buttons in view after a reveal; under each manager one action press; exit code
0 at the end.

Every length of the design scales with Qt's factor s: the launcher is 363s x
517s device pixels, the browser window 716s x 636s, both centred on the whole
screen with truncating division; exact at whole factors, within 2 pixels at
fractional ones. A manager may keep a window's caption on screen (mutter,
metacity, xfwm4 with a window taller than the screen): then only the top edge
may differ, and only downwards."""

import math
import os
import re
import subprocess
import time

import tarnelo_harness as th
from actionsession import ActionSession, BOX, BROWSER, LAUNCHER, LOGIN_PATH, NO_STORE, START_TIMEOUT

PRESS_TIMEOUT = 30
PLACE_TIMEOUT = 5
PAINT_TIMEOUT = 30
# Under mutter beside two busy loops the launcher shows its background this
# soon after it is seen mapped; TARNELO_MUTTER_PAINT_ROUNDS asks for more rounds.
PAINTED_AFTER_MAPPING = 2
PAINT_ROUNDS = int(os.environ.get("TARNELO_MUTTER_PAINT_ROUNDS", "1"))
# A pixel of plain background between the launcher's buttons (client units).
BETWEEN_BUTTONS = (120, 300)
BACKGROUND = (236, 236, 236)
GUIDE_HOST = "imgcache.qq.com"  # 按钮1, first in the tab order
PENGYOU_HOST = "www.pengyou.com"  # 按钮20, last: Shift+Tab from 按钮1 wraps to it

# Each manager at 1024x768, with everything: the launcher, its keys, both
# windows, a reveal and one action press.
MANAGERS = ["openbox", "kwin_x11", "xfwm4", "mutter", "metacity", "icewm", "openbox_frameless"]

# The launcher's strips, (client top, height, stops), and the browser window's
# notice line's bottom and action buttons (client rectangles).
STRIP_UNDER_BANNER = (128, 32, [(0, 0, 0), (0, 0, 0), (128, 128, 128)])
STRIP_UNDER_BANNER_WIDTH = 360
FOOTER_STRIP = (448, 40, [(236, 236, 236), (0, 0, 0), (0, 75, 151)])
NOTICE_BOTTOM = 592
ACTION_BUTTONS = [(568, 632, 104, 24), (448, 632, 104, 24), (304, 632, 120, 25)]

# (row name, manager, screen, environment, X resources)
SCREENS = [
    ("320x480, wider and taller launcher", "openbox", "320x480", {}, None),
    ("320x480 under xfwm4", "xfwm4", "320x480", {}, None),
    ("320x480 under mutter", "mutter", "320x480", {}, None),
    ("320x480 under icewm", "icewm", "320x480", {}, None),
    ("1920x1080", "openbox", "1920x1080", {}, None),
    ("3840x2160", "openbox", "3840x2160", {}, None),
    ("scale 1.25", "openbox", "1920x1080", {"QT_SCALE_FACTOR": "1.25"}, None),
    ("scale 1.5", "xfwm4", "1920x1080", {"QT_SCALE_FACTOR": "1.5"}, None),
    ("scale 2", "openbox", "3840x2160", {"QT_SCALE_FACTOR": "2"}, None),
    ("scale 2 under kwin", "kwin_x11", "2048x1536", {"QT_SCALE_FACTOR": "2"}, None),
    # As xrdb stores it: Qt reads the value after a tab.
    ("Xft.dpi 192", "openbox", "2048x1536", {}, "Xft.dpi:\t192\n"),
    ("scale 0.5", "openbox", "1024x768", {"QT_SCALE_FACTOR": "0.5"}, None),
    ("scale 3, taller than the screen", "openbox", "1920x1080", {"QT_SCALE_FACTOR": "3"}, None),
]

CAPTION_KEEPERS = {"mutter", "metacity", "xfwm4"}
# icewm pulls a window that grows past the bottom of its work area back up.
GROWN_WINDOW_KEEPERS = {"icewm"}
# icewm keeps the client area of a window larger than the screen on it: the
# frame's left and top edges, the caption among them, go off the screen.
CLIENT_KEEPERS = {"icewm"}
# icewm grants another client's request to resize a window of a fixed size.
RESIZE_GRANTERS = {"icewm"}
# xfwm4 (not compositing) fits a window larger than the screen into it as it
# maps it, before the program can ask for anything: first seen there.
MAPS_INTO_SCREEN = {"xfwm4"}


def scaled(length, scale):
    return int(math.floor(length * scale + 0.5))


def gradient_row(stops, height, y):
    """The colour of row y of a label `height` high, as the launcher draws it."""
    segment = height // (len(stops) - 1)
    i = y // segment
    if i > len(stops) - 2:
        return stops[-1]
    t = (y % segment) / segment
    return tuple(a + int(t * (b - a)) for a, b in zip(stops[i], stops[i + 1]))


def centred(screen, size, scale):
    """The design's outer rectangle in device pixels (truncating division)."""
    width, height = scaled(size[0], scale), scaled(size[1], scale)
    return th.Rect(int((screen[0] - width) / 2), int((screen[1] - height) / 2), width, height)


class WindowManagerTest(ActionSession):
    def setUp(self):
        # Each row makes its own display and harness (see run_row).
        self.harness = None
        self.app = None

    def tearDown(self):
        if self.harness:
            super().tearDown()

    def run_row(self, wm, screen, env=None, resources=None):
        display = th.PrivateDisplay(screen, wm, resources)
        self.addCleanup(display.close)
        try:
            self.harness = th.Harness(display.display)
        except th.Skip as reason:
            self.skipTest(str(reason))
        self.addCleanup(self.harness.close)
        self.harness.server.set_routes({}, default=NO_STORE)
        self.action_routes = {}
        self.routes({})
        self.rows_run = getattr(self, "rows_run", 0) + 1
        log = os.path.join(os.environ.get("TARNELO_ARTIFACTS", display.config),
                           "placewatch-%d-%s-%s.txt" % (self.rows_run, wm, screen))
        self.watch = th.PlaceWatch(display.display, log)
        self.addCleanup(self.watch.close)
        self.start(env)
        return display

    # ------------------------------------------------------------ checks

    def placed_close_to(self, frame, extents, expected, wm, tolerance, grown=False):
        """Whether an outer rectangle is `expected`, or where a manager that
        insists on its own place keeps it."""
        screen_height = self.harness.display.screen_size()[1] if grown else 0
        top_ok = abs(frame.y - expected.y) <= tolerance or (
            wm in CAPTION_KEEPERS and expected.y < 0 and expected.y < frame.y <= 0 + tolerance + 64) or (
            wm in CLIENT_KEEPERS and expected.y < 0 and frame.y < expected.y
            and abs(frame.y + extents[2]) <= tolerance) or (
            grown and wm in GROWN_WINDOW_KEEPERS and expected.y + expected.height > screen_height - 64
            and 0 <= frame.y < expected.y)
        left_ok = abs(frame.x - expected.x) <= tolerance or (
            wm in CLIENT_KEEPERS and expected.x < 0 and abs(frame.x + extents[0]) <= tolerance)
        return (left_ok and top_ok
                and abs(frame.width - expected.width) <= tolerance
                and abs(frame.height - expected.height) <= tolerance)

    def assert_placed(self, window, expected, wm, tolerance, what, grown=False):
        """The outer rectangle, as the manager's frame makes it, is `expected`."""

        def close_to(geometry):
            return self.placed_close_to(geometry.frame, geometry.extents, expected, wm, tolerance, grown)
        th.wait_until(lambda: close_to(window.geometry()), PLACE_TIMEOUT, 0.1)
        geometry = window.geometry()
        self.assertTrue(close_to(geometry), "%s: outer %s, expected %s (frame extents %s, under %s); stderr:\n%s"
                        % (what, geometry.frame, expected, geometry.extents, wm, self.app.stderr()[-3000:]))
        return geometry

    def assert_seen_only_placed(self, window, expected, wm, tolerance, what):
        """From the first moment a person could see the window (viewable, and
        not kept fully transparent by a compositing manager) until now, every
        look found it at `expected`, by the frame reported then."""
        def sightings():
            return [s for s in self.watch.sightings(".") if s.window == window.id]
        # Placed, it may still be out of sight for a moment.
        th.wait_until(lambda: any(s.seen for s in sightings()), PLACE_TIMEOUT, 0.05)
        sightings = sightings()
        seen = [s for s in sightings if s.seen]
        self.assertTrue(seen, "%s never seen by tarnelo_placewatch under %s (log %s)" % (what, wm, self.watch.log_path))
        first = sightings.index(seen[0])
        for look in sightings[first:]:
            if not look.seen:
                continue
            ok = look.extents is not None and self.placed_close_to(
                look.frame, look.extents, expected, wm, tolerance)
            self.assertTrue(ok, "%s seen at %s (client %s, frame %s) %.0f ms after it was first seen, expected %s, "
                            "under %s; every look: %s; stderr:\n%s"
                            % (what, look.frame, look.client, look.extents, look.ms - seen[0].ms, expected, wm,
                               self.watch.log_path, self.app.stderr()[-3000:]))

    def wait_for_pixels(self, window, check, what):
        """Waits until `check(shot, client)` (a screenshot of the client area)
        returns no complaint; fails with the last one and a screenshot."""
        complaint = []

        def drawn():
            client = window.geometry().client
            complaint[:] = [check(self.harness.display.screenshot(client), client)]
            return complaint[0] is None
        if not th.wait_until(drawn, PAINT_TIMEOUT, 0.2):
            self.fail("%s: %s; screen in %s" % (what, complaint[0], self.harness.save_screenshot("pixels")))

    def assert_strips_drawn(self, window, what):
        """The strip under the banner ends where the launcher draws it (client
        x 359, background beyond it in a wider client area), with nothing of the
        banner beside it; the footer strip reaches both edges, and below it
        there is only background: no trace of an earlier client size."""
        def check(shot, client):
            top, height, stops = STRIP_UNDER_BANNER
            end = min(client.width, STRIP_UNDER_BANNER_WIDTH) - 1
            for y in range(height):
                if shot.pixel(end, top + y) != gradient_row(stops, height, y):
                    return "strip under the banner at %d,%d is %s" % (end, top + y, shot.pixel(end, top + y))
                if client.width > STRIP_UNDER_BANNER_WIDTH and shot.pixel(client.width - 1, top + y) != BACKGROUND:
                    return "right of the strip at %d,%d is %s" % (client.width - 1, top + y,
                                                                  shot.pixel(client.width - 1, top + y))
            top, height, stops = FOOTER_STRIP
            for x in (0, client.width - 1):
                for y in range(min(height, client.height - top)):
                    if shot.pixel(x, top + y) != gradient_row(stops, height, y):
                        return "footer strip at %d,%d is %s" % (x, top + y, shot.pixel(x, top + y))
                for y in range(top + height, client.height):
                    if shot.pixel(x, y) != BACKGROUND:
                        return "below the footer at %d,%d is %s" % (x, y, shot.pixel(x, y))
            return None
        self.wait_for_pixels(window, check, what)

    def assert_nothing_below_notice(self, window):
        """Below the notice line the browser window shows only its background:
        the action buttons are out of sight, whatever frame the manager draws."""
        def check(shot, client):
            for y in range(NOTICE_BOTTOM, client.height):
                for x in range(client.width):
                    if shot.pixel(x, y) != BACKGROUND:
                        return "client %d,%d below the notice line is %s (client %s)" % (
                            x, y, shot.pixel(x, y), client)
            return None
        self.wait_for_pixels(window, check, "browser window")

    def assert_action_buttons_in_view(self, window):
        """At 700 high the three action buttons show whole: their top and bottom
        edges drawn, background right below them."""
        def check(shot, client):
            for x, y, width, height in ACTION_BUTTONS:
                middle = x + width // 2
                if y + height > client.height:
                    return "client area %s too low for the button at %d,%d" % (client, x, y)
                for row in (y, y + height - 1):
                    if shot.pixel(middle, row) == BACKGROUND:
                        return "button at %d,%d not drawn at row %d" % (x, y, row)
                if y + height < client.height and shot.pixel(middle, y + height) != BACKGROUND:
                    return "below the button at %d,%d: %s" % (x, y, shot.pixel(middle, y + height))
            return None
        self.wait_for_pixels(window, check, "revealed browser window")

    def assert_size_stays_fixed(self, window, placed, wm):
        """A window of a fixed size: the manager offers neither to resize nor
        to maximise it (icewm reads that from the Motif hints), and a request
        for either from another client leaves its size as it was. icewm still
        answers a resize request by placing the window again, as it would a new
        one (seen: 4 px up, or its client area brought onto a smaller screen);
        that move, like any move from outside, stays."""
        allowed = window.property("_NET_WM_ALLOWED_ACTIONS") or ""
        for action in ("RESIZE", "MAXIMIZE"):
            self.assertNotIn("_NET_WM_ACTION_" + action, allowed, "%s offered under %s" % (action, wm))
        self.harness.display.x("wmctrl", "-i", "-r", str(window.id), "-b", "add,maximized_vert,maximized_horz")
        self.assert_placed(window, placed, wm, 0, "after a request to maximise it")
        self.resize_from_another_client(window, 500, 600, wm)
        def size():
            frame = window.geometry().frame
            return frame.width, frame.height
        th.wait_until(lambda: size() == (placed.width, placed.height), PLACE_TIMEOUT, 0.1)
        self.assertEqual(size(), (placed.width, placed.height),
                         "size after another client asked to resize it, under %s; stderr:\n%s"
                         % (wm, self.app.stderr()[-3000:]))

    def resize_from_another_client(self, window, width, height, wm):
        """Another client asks for a new client size. A manager that grants it
        does so in its own time, and a look at the window straight after the
        request would find the size from before: it is looked at once the
        program has seen the new size (its placement log says so)."""
        seen = re.compile(r"window %d: client -?\d+,-?\d+ %dx%d," % (window.id, width, height))
        before = len(seen.findall(self.app.stderr()))
        self.harness.display.x("xdotool", "windowsize", str(window.id), str(width), str(height))
        if wm in RESIZE_GRANTERS:
            met = th.wait_until(lambda: len(seen.findall(self.app.stderr())) > before, PAINT_TIMEOUT, 0.05)
            self.assertTrue(met, "the program never saw the client size %dx%d that another client asked for under "
                            "%s; stderr:\n%s" % (width, height, wm, self.app.stderr()[-3000:]))

    def assert_background_between_buttons(self, window, scale, timeout=PAINT_TIMEOUT):
        """The pixel between the buttons shows the background, once the program
        has painted: a loaded machine maps the window seconds before the first
        paint (black or the manager's colour until then). The point is read
        where the window is at each look, as a manager may still move it."""
        x, y = (scaled(v, scale) for v in BETWEEN_BUTTONS)
        seen = []

        def probe():
            client = window.geometry().client
            point = th.Rect(client.x + x, client.y + y, 1, 1)
            seen.append((point, self.harness.display.screenshot(point).pixel(0, 0)))
            return seen[-1][1] == BACKGROUND
        if th.wait_until(probe, timeout, 0.05):
            return
        # What the program itself drew there, and whether the screen shows it later.
        shot = self.harness.save_screenshot("background")
        own = window.capture().pixel(x, y)
        started = time.monotonic()
        later = th.wait_until(probe, PAINT_TIMEOUT, 0.2)
        self.fail("the launcher's background between its buttons at %s is %s (window %s; the window's own content "
                  "there %s; %s); screen in %s"
                  % (seen[0][0], seen[0][1], window.geometry(), own,
                     "shown %.1f s later" % (time.monotonic() - started) if later else
                     "still %s %d s later" % (seen[-1][1], PAINT_TIMEOUT), shot))

    def press_key_then_expect_page(self, keys, host):
        """Keys typed into the launcher, then Space on the button they reach: its page is asked for."""
        after = self.last_seq()
        self.launcher.key(*keys, "space")
        got = self.harness.server.wait_requests(
            1, PRESS_TIMEOUT, lambda r: r["seq"] > after and ("Host: " + host) in r["headers"])
        if not got:
            self.fail("%s then Space asked %s for nothing; %s; stderr:\n%s"
                      % (" ".join(keys) or "nothing", host, self.focus_report(after), self.app.stderr()[-3000:]))
        self.wait_browser_focused()

    def focus_report(self, after):
        """Where the keys went, for a failure message: the window with the input
        focus, the active one, what was asked for since, and a screenshot."""
        shot = self.harness.save_screenshot("keys-lost")
        focus = self.harness.display.x("xdotool", "getwindowfocus", check=False).stdout.strip()
        active = self.harness.display.x("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False).stdout.strip()
        asked = [r["target"] for r in self.harness.server.requests() if r["seq"] > after]
        return "focus on %s (launcher %d), %s, asked since: %s, screen in %s" % (
            focus, self.launcher.id, active, asked, shot)

    def browser_window(self):
        return self.harness.wait_window(BROWSER, self.app, timeout=START_TIMEOUT)

    def wait_browser_focused(self):
        """A button that opens a page brings the browser window forward and gives
        it the focus. A busy manager does that seconds later; keys typed into
        the launcher before then would go to the browser window the moment it
        takes the focus, since activating the launcher again finds it already
        active and returns at once. So the browser window's turn comes first."""
        browser = self.browser_window()
        focused = th.wait_until(lambda: self.harness.display.x(
            "xdotool", "getwindowfocus", check=False).stdout.strip() == str(browser.id), PRESS_TIMEOUT, 0.1)
        if not focused:
            self.fail("the browser window did not get the focus after a page was opened; %s"
                      % self.focus_report(self.last_seq()))
        return browser

    def reveal_by_keys(self, tabs=4):
        """Tab from 按钮1 to 按钮8 (the fifth in the tab order; 按钮7 the sixth),
        Space: the log-in page, 700 high."""
        after = self.last_seq()
        self.launcher.key(*["Tab"] * tabs, "space")
        page = self.harness.server.wait_requests(
            1, PRESS_TIMEOUT, lambda r: r["seq"] > after and r["target"] == LOGIN_PATH)
        if not page:
            self.fail("the reveal button %d Tabs from 按钮1 asked for no log-in page; %s"
                      % (tabs, self.focus_report(after)))

    def close_all(self, browser):
        browser.key("Escape")
        self.assertTrue(th.wait_until(lambda: not browser.exists(), 5), "Esc left the browser window open")
        self.assertTrue(self.app.running(), "closing the browser window ended the program")
        self.launcher.key("Escape")
        code = self.app.wait(10)
        self.assertEqual(code, 0, "exit code after Esc on the launcher; stderr:\n%s" % self.app.stderr()[-3000:])

    # ------------------------------------------------------------ rows

    def test_each_window_manager(self):
        for wm in MANAGERS:
            with self.subTest(wm):
                self.addCleanup(setattr, self, "harness", None)  # each row ends with its display
                try:
                    self.manager_row(wm)
                finally:
                    self.doCleanups()

    def manager_row(self, wm):
        self.run_row(wm, "1024x768")
        launcher_rect = th.Rect(330, 125, 363, 517)
        self.assert_placed(self.launcher, launcher_rect, wm, 0, "launcher")
        allowed = self.launcher.property("_NET_WM_ALLOWED_ACTIONS") or ""
        self.assertNotIn("MAXIMIZE", allowed, "maximise offered under %s" % wm)
        self.assert_background_between_buttons(self.launcher, 1)
        self.assert_strips_drawn(self.launcher, "launcher")
        self.assert_seen_only_placed(self.launcher, launcher_rect, wm, 0, "launcher")
        # Another client resizes it (icewm grants that): its size comes back,
        # and every control is drawn for it again.
        self.resize_from_another_client(self.launcher, 210, 179, wm)
        self.assert_placed(self.launcher, launcher_rect, wm, 0, "launcher resized by another client")
        self.assert_strips_drawn(self.launcher, "launcher resized by another client")
        if wm == "icewm":
            self.assert_size_stays_fixed(self.launcher, launcher_rect, wm)
        # Shift+Tab from 按钮1 wraps to 按钮20; from there Tab, Tab (按钮1,
        # 按钮2) and Shift+Tab come back to 按钮1.
        self.press_key_then_expect_page(["shift+Tab"], PENGYOU_HOST)
        browser = self.browser_window()
        browser_rect = th.Rect(154, 66, 716, 636)
        self.assert_placed(browser, browser_rect, wm, 0, "browser window")
        self.assert_nothing_below_notice(browser)
        self.assert_seen_only_placed(browser, browser_rect, wm, 0, "browser window")
        self.press_key_then_expect_page(["Tab", "Tab", "shift+Tab"], GUIDE_HOST)
        self.reveal_by_keys(tabs=5)  # 按钮7
        self.browser = browser
        self.assert_placed(browser, th.Rect(154, 66, 716, 700), wm, 0, "revealed browser window", grown=True)
        self.assert_action_buttons_in_view(browser)
        after = self.last_seq()
        self.press("按钮1")
        box, _, requests = self.watch_for_box("按钮1", after)
        self.assertEqual(len(requests), 7)
        self.dismiss(box)
        self.close_all(browser)

    def test_painted_soon_after_mapping_under_mutter_and_load(self):
        """Under mutter, beside two busy loops, the launcher's background shows
        within 2 s of the launcher being seen mapped, in every round: its client
        area must never stay black (seen once when the machine was busy)."""
        busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(2)]
        try:
            for round_number in range(1, PAINT_ROUNDS + 1):
                with self.subTest(round=round_number):
                    self.addCleanup(setattr, self, "harness", None)
                    try:
                        self.run_row("mutter", "1024x768")
                        self.assert_background_between_buttons(self.launcher, 1, PAINTED_AFTER_MAPPING)
                    finally:
                        self.doCleanups()
        finally:
            for loop in busy:
                loop.kill()
                loop.wait()

    def test_screens_and_scale_factors(self):
        for row, wm, screen, env, resources in SCREENS:
            with self.subTest(row):
                self.addCleanup(setattr, self, "harness", None)
                try:
                    self.screen_row(wm, screen, env, resources)
                finally:
                    self.doCleanups()

    def screen_row(self, wm, screen, env, resources):
        self.run_row(wm, screen, env, resources)
        size = tuple(int(v) for v in screen.split("x"))
        scale = 2.0 if resources else float(env.get("QT_SCALE_FACTOR", "1"))
        tolerance = 0 if scale == int(scale) else 2
        expected = centred(size, (363, 517), scale)
        launcher = self.assert_placed(self.launcher, expected, wm, tolerance, "launcher")
        self.assert_background_between_buttons(self.launcher, scale)
        # At other scale factors Qt maps the window at its own rounding of its
        # scaled units, a device pixel off where a length is odd, and a manager
        # that does not composite shows that until the placement corrects it.
        smaller_than_windows = size[0] < 716 or size[1] < 636
        first_look_exact = scale == 1 and not (wm in MAPS_INTO_SCREEN and smaller_than_windows)
        if first_look_exact:
            self.assert_seen_only_placed(self.launcher, expected, wm, tolerance, "launcher")
        if wm == "icewm":
            self.assert_size_stays_fixed(self.launcher, launcher.frame, wm)
        self.launcher.key("space")  # 按钮1 has the focus first
        browser = self.wait_browser_focused()
        expected = centred(size, (716, 636), scale)
        placed = self.assert_placed(browser, expected, wm, tolerance, "browser window")
        if first_look_exact:
            self.assert_seen_only_placed(browser, expected, wm, tolerance, "browser window")
        self.reveal_by_keys()
        grown = th.Rect(placed.frame.x, placed.frame.y, expected.width, scaled(700, scale))
        self.assert_placed(browser, grown, wm, tolerance, "revealed browser window", grown=True)
        self.close_all(browser)


if __name__ == "__main__":
    th.main()
