#!/usr/bin/env python3
"""The real program as a screen reader reads it: through a real accessibility
bus (at-spi2-core, in a D-Bus session of the test's own, see
tarnelo_harness.AccessibilityBus) with pyatspi, as Orca would. Both windows
are frames named by their captions, the launcher's two self-painted labels and
the browser window's notice are labels with their texts, a second guide button
changes the notice's name and announces it, the action buttons come into the
window with a reveal, and the message box reads with its text and OK. A
user's session bus that has no address in the environment ($XDG_RUNTIME_DIR/bus)
leads to the accessibility bus as well."""

import tarnelo_harness as th
from actionsession import (ACTIONS, BROWSER, GUIDE_BUTTON, PRESS_TIMEOUT, REVEAL_BUTTONS, ActionSession, lines_body,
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


class ScreenReaderTest(ActionSession):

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


class UserBusTest(th.TestCase):

    def test_user_bus_without_address_is_used(self):
        bus = th.AccessibilityBus(self.harness, at_user_bus=True)
        app = self.harness.start_tarnelo(env=bus.env())
        self.harness.wait_window("^%s$" % LAUNCHER_CAPTION, app, timeout=60)
        read = th.wait_until(lambda: find(bus.read(app.pid), "frame", LAUNCHER_CAPTION), READ_TIMEOUT, 0.3)
        self.assertTrue(read, "the launcher was not read through the user's bus; stderr:\n" + app.stderr())


if __name__ == "__main__":
    th.main()
