#!/usr/bin/env python3
"""Long use of the real program: fifty action presses in a row (350 requests)
and fifty openings and closings of the browser window, with every request
checked (request line, headers, the log-in's cookies) and the program's
resident memory compared between a warmed-up start and the end.

Memory counted: the resident set (VmRSS) of the main process, where the
windows, the cookie copy, the HTTP client and the answers live. The web
engine's helper processes (zygote, GPU, renderers) are separate processes that
the engine starts and ends by itself; their sum is printed, not checked."""

import os
import time

import tarnelo_harness as th
from actionsession import (ACTIONS, BROWSER, GUIDE_BUTTON, LOGIN_COOKIES, PASSES, REQUEST_TIMEOUT, USER_AGENT,
                           ActionSession, cookies_of, header_names, lines_body, route_key, rss_kib)

PRESSES = 50
OPENINGS = 50
GROWTH_BOUND = 0.10


def helper_rss_kib(pid):
    """The engine's helper processes: every descendant of the program."""
    children, total = [pid], 0
    while children:
        parent = children.pop()
        try:
            with open("/proc/%d/task/%d/children" % (parent, parent)) as f:
                found = [int(c) for c in f.read().split()]
        except OSError:
            found = []
        children += found
        total += sum(rss_kib(c) for c in found)
    return total


class SoakTest(ActionSession):

    def assert_request(self, request, name):
        _, host, target = ACTIONS[name]
        self.assertEqual(request["request_line"], "GET %s HTTP/1.0" % target)
        self.assertEqual(header_names(request), ["Accept", "Cookie", "Host", "User-Agent"], request["headers"])
        self.assertIn("Host: " + host, request["headers"])
        self.assertIn("User-Agent: " + USER_AGENT, request["headers"])
        self.assertIn("Accept: */*", request["headers"])
        self.assertEqual(cookies_of(request), LOGIN_COOKIES)
        self.assertEqual(request["outcome"], "complete")

    def press_once(self, name):
        after = self.last_seq()
        self.press(name)
        box, _, requests = self.watch_for_box(name, after)
        self.dismiss(box)
        return [r for r in self.harness.server.requests() if r["seq"] > after], requests

    def open_and_close(self):
        _, rect, _, _ = GUIDE_BUTTON
        self.click_launcher(rect)
        browser = self.harness.wait_window(BROWSER, self.app, timeout=REQUEST_TIMEOUT)
        browser.key("Escape")
        self.assertTrue(th.wait_until(lambda: not browser.exists(), 5), "Esc left the browser window open")

    def measure(self, label):
        main, helpers = rss_kib(self.app.pid), helper_rss_kib(self.app.pid)
        print("%s: main process %d KiB, engine helpers %d KiB" % (label, main, helpers))
        return main

    def test_long_use(self):
        self.start()
        self.routes({route_key(name): {"body": lines_body(1)} for name in ACTIONS})
        names = list(ACTIONS)
        started = time.monotonic()

        # Warm-up: the first browser window and one press.
        self.reveal()
        self.press_once(names[0])
        time.sleep(1)
        before = self.measure("warmed up")

        for i in range(PRESSES):
            name = names[i % len(names)]
            with self.subTest(press=i + 1):
                everything, requests = self.press_once(name)
                self.assertEqual(len(requests), PASSES)
                self.assertEqual(len(everything), PASSES, "requests other than the press's")
                for request in requests:
                    self.assert_request(request, name)
                self.assert_running("press %d" % (i + 1))
        pressed = time.monotonic()

        for i in range(OPENINGS):
            with self.subTest(opening=i + 1):
                self.open_and_close()
                self.assert_running("opening %d" % (i + 1))

        # The same state as at the start: a browser window on the log-in page, one press done.
        self.reveal()
        self.press_once(names[0])
        time.sleep(1)
        after = self.measure("at the end")
        print("presses %.0f s, openings %.0f s" % (pressed - started, time.monotonic() - pressed))
        self.assertLess(after, before * (1 + GROWTH_BOUND),
                        "the main process grew from %d to %d KiB" % (before, after))
        self.assertEqual(self.boxes(), [])
        self.assert_running("at the end")


if __name__ == "__main__":
    th.main()
