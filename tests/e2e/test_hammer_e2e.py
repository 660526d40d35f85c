#!/usr/bin/env python3
"""A user hammering the real program: bursts of pointer clicks with no delay
between them (one xdotool command each, through XTEST), in a random order from
a fixed seed, on the three action buttons (so that presses nest inside each
other's waits) and on launcher buttons during the actions' waits. The program
never crashes; every press that registered ends in exactly one box; the
action requests are exactly seven per box, each whole and correct, with the
log-in's cookies; nothing is sent after the last box."""

import random
import time

import tarnelo_harness as th
from actionsession import (ACTIONS, LOGIN_COOKIES, PASSES, PRESS_TIMEOUT, REVEAL_BUTTONS, USER_AGENT, ActionSession,
                           cookies_of, lines_body, route_key)

SEED = 20121212
ROUNDS = 3
# Each registered press takes seven half-second waits, nested ones one after
# the other: a few action clicks per round keep a round short.
ACTION_CLICKS = 4
LAUNCHER_CLICKS = 8
# Launcher buttons in its right-hand column, which stays in view beside the
# browser window: guide buttons to pages served here, and a reveal button.
LAUNCHER_TARGETS = [(248, 169, 104, 25), (248, 249, 104, 25), (248, 208, 104, 24), REVEAL_BUTTONS["按钮7"]]
# Nothing for this long, neither a box nor a request, is more than any wait
# between two passes or between a box and the next pass of an outer press.
QUIET = 2.0


def centre(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


class HammerTest(ActionSession):

    def place_side_by_side(self):
        """The browser window at the screen's left edge, the launcher at its
        right edge: the launcher's right column and the action buttons both in view."""
        screen_width, _ = self.harness.display.screen_size()
        self.harness.display.x("xdotool", "windowmove", "--sync", str(self.browser.id), "0", "0", check=False)
        launcher_width = self.launcher.geometry().frame.width
        self.harness.display.x("xdotool", "windowmove", "--sync", str(self.launcher.id),
                               str(screen_width - launcher_width), "0", check=False)
        browser, launcher = self.browser.geometry(), self.launcher.geometry()
        # Each click point lies outside the other window, whichever is on top.
        for own, other, rects in ((browser, launcher, [r for r, _, _ in ACTIONS.values()]),
                                  (launcher, browser, LAUNCHER_TARGETS)):
            for rect in rects:
                x, y = centre(rect)
                x, y = own.client.x + x, own.client.y + y
                frame = other.frame
                self.assertFalse(frame.x <= x < frame.x + frame.width and frame.y <= y < frame.y + frame.height,
                                 "a click point at %d,%d lies under the other window" % (x, y))

    def burst(self, rng):
        targets = [(self.browser, ACTIONS[name][0]) for name in rng.choices(list(ACTIONS), k=ACTION_CLICKS)]
        targets += [(self.launcher, rect) for rect in rng.choices(LAUNCHER_TARGETS, k=LAUNCHER_CLICKS)]
        rng.shuffle(targets)
        argv = ["xdotool"]
        for window, rect in targets:
            x, y = centre(rect)
            argv += ["mousemove", "--window", str(window.id), str(x), str(y), "click", "1"]
        self.harness.display.x(*argv, check=False)

    def dismiss_until_quiet(self, seen):
        """Dismisses every box as it comes until none has come for a while;
        returns the time the last one went."""
        last = time.monotonic()
        deadline = last + PRESS_TIMEOUT * (ACTION_CLICKS + 1)
        while time.monotonic() < deadline:
            self.assert_running("hammering")
            boxes = self.boxes()
            if boxes:
                for box in boxes:
                    seen.add(box.id)
                # Modal boxes nest: the newest is the one that takes Enter.
                box = max(boxes, key=lambda b: b.id)
                box.key("Return")
                th.wait_until(lambda: not box.exists(), 5)
                last = time.monotonic()
            elif time.monotonic() - max(last, self.last_answer()) > QUIET:
                return last
            time.sleep(0.05)
        self.fail("boxes kept coming")

    def action_requests(self):
        hosts = {"Host: " + host for _, host, _ in ACTIONS.values()}
        return [r for r in self.harness.server.requests() if hosts & set(r["headers"])]

    def last_answer(self):
        """When the last action answer ended; the future while one is still going."""
        ends = [r["end_mono"] for r in self.action_requests()]
        return float("inf") if None in ends else max(ends, default=0.0)

    def test_hammering(self):
        self.start()
        self.routes({route_key(name): {"body": lines_body(1)} for name in ACTIONS})
        self.reveal()
        self.place_side_by_side()
        rng = random.Random(SEED)
        seen = set()
        for round_ in range(ROUNDS):
            with self.subTest(round=round_ + 1):
                self.burst(rng)
                last_box = self.dismiss_until_quiet(seen)
                requests = self.action_requests()
                print("round %d: %d boxes, %d action requests" % (round_ + 1, len(seen), len(requests)))
                self.assertGreater(len(seen), 0, "no press registered")
                self.assertEqual(len(requests), PASSES * len(seen), "action requests against boxes")
                self.assertEqual([r for r in requests if r["start_mono"] > last_box], [], "sent after the last box")
                for request in requests:
                    _, host, target = next(a for a in ACTIONS.values() if "Host: " + a[1] in request["headers"])
                    self.assertEqual(request["request_line"], "GET %s HTTP/1.0" % target)
                    self.assertIn("User-Agent: " + USER_AGENT, request["headers"])
                    self.assertEqual(cookies_of(request), LOGIN_COOKIES)
                    self.assertEqual(request["outcome"], "complete", "half-sent")
        self.still_working("after hammering")


if __name__ == "__main__":
    th.main()
