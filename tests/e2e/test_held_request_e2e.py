#!/usr/bin/env python3
"""While an action's request is out, the program stays alive: the windows
repaint, a close asked of the window manager is served at once, the user's
clicks wait for the request to end and then act as during any wait, and a
server that trickles its answer cannot hold a request past its time bound.

The server holds a request back (delay) or sends its body one byte at a time
(trickle); the program's windows are covered and uncovered, closed through
the window manager (_NET_CLOSE_WINDOW, as its close button does) and clicked
meanwhile."""

import ctypes
import ctypes.util
import os
import subprocess
import time

import tarnelo_harness as th
from actionsession import (ACTIONS, PASS_WAIT, PASSES, REQUEST_TIMEOUT, STAMP_SLACK, ActionSession, lines_body,
                           numbered_answers, route_key)

HOLD = 8.0
# How soon the program must react while the request is held.
REPAINT_WITHIN = 1.0
CLOSE_WITHIN = 2.0
# The shortened time bound of a request, and a server that sends a byte every
# TRICKLE seconds of an answer far longer than the bound lets through.
REQUEST_BOUND_MS = 2600
TRICKLE = 0.25
TRICKLE_LINES = 3  # what arrives in the bound: 9 to 12 bytes of "|n|\n" lines
# The server stamps a request's start once its thread has read the request,
# which on a loaded machine can lag the program's start by a tenth of a second
# and more (seen: a pass 0.11 s short by the stamps). The program's own clock
# starts the bound at its start, so passes timed by these stamps are judged
# with this much slack: a request cut short by a shorter time-out still shows.
START_STAMP_SLACK = 0.3


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def wm_close(display_name, window_id):
    """Asks the window manager to close the window (_NET_CLOSE_WINDOW), as a
    click on its close button does; the window manager then sends the window
    WM_DELETE_WINDOW."""
    xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display %s" % display_name)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.send_event = 1
        event.xclient.window = window_id
        event.xclient.message_type = xlib.XInternAtom(display, b"_NET_CLOSE_WINDOW", 0)
        event.xclient.format = 32
        event.xclient.data[0] = 0  # CurrentTime
        event.xclient.data[1] = 2  # from a pager or a person's tool
        redirect = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        xlib.XSendEvent(display, xlib.XDefaultRootWindow(display), 0, redirect, ctypes.byref(event))
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


def held_first(tag="held"):
    """The first answer held back for HOLD seconds, the others at once."""
    return {"sequence": [{"body": lines_body(1, tag), "delay": HOLD}] + [{"body": lines_body(n, tag)}
                                                                       for n in range(2, PASSES + 1)]}


class HeldRequestTest(ActionSession):

    def press_held(self, name, routes):
        """Presses `name` and returns once its first (held) request has reached the server."""
        self.routes(routes)
        self.reveal(login=False)
        after = self.last_seq()
        self.press(name)
        first = self.harness.server.wait_requests(
            1, REQUEST_TIMEOUT, lambda r: r["seq"] > after and r["route"] == route_key(name))
        self.assertTrue(first, "no request after pressing %s" % name)
        return after, first[0]

    def still_held(self, name, after):
        requests = self.requests_of(name, after)
        return len(requests) == 1 and requests[0]["end_mono"] is None

    def page_shot(self):
        """What the screen shows of the browser's page: its client area above the action buttons."""
        client = self.browser.geometry().client
        top = min(rect[1] for rect, _, _ in ACTIONS.values())
        return self.harness.display.screenshot(th.Rect(client.x, client.y, client.width, top)).rgb

    def settled_page(self):
        shots = []
        self.assertTrue(th.wait_until(lambda: shots.append(self.page_shot()) or
                                      (len(shots) >= 2 and shots[-1] == shots[-2]), 5, 0.2),
                        "the page kept changing")
        return shots[-1]

    def test_windows_repaint_while_a_request_is_held(self):
        self.start()
        after, _ = self.press_held("按钮2", {route_key("按钮2"): held_first()})
        page = self.settled_page()
        cover = subprocess.Popen(["xmessage", "-geometry", "1024x768+0+0", "-bg", "magenta", "-fg", "magenta",
                                  "cover"], env=self.harness.display.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            covered = th.wait_until(lambda: self.page_shot() != page, 5)
            self.assertTrue(covered, "the cover window never showed over the page")
        finally:
            cover.terminate()
            cover.wait(5)
        uncovered = time.monotonic()
        repainted = th.wait_until(lambda: self.page_shot() == page, REPAINT_WITHIN, 0.02)
        took = time.monotonic() - uncovered
        self.assertTrue(repainted, "the page was not repainted within %.1f s of being uncovered" % REPAINT_WITHIN)
        self.assertTrue(self.still_held("按钮2", after), "the request ended before the page was repainted")
        print("page repainted %.3f s after the cover went, during the held request" % took)
        self.harness.display.screenshot(self.browser.geometry().frame).save_png(
            os.path.join(os.environ.get("TARNELO_ARTIFACTS", os.getcwd()), "e2e_held_request_repainted.png"))

        self.finish_held_press(after, "after the held press")

    def finish_held_press(self, after, what):
        """The held press of 按钮2 goes on to its seven passes and its box."""
        box, seen, requests = self.watch_for_box("按钮2", after, timeout=HOLD + 20)
        self.assert_seven_passes(requests, seen)
        self.assertEqual(self.box_lines(box), PASSES)
        self.dismiss(box)
        self.still_working(what)

    def test_closing_the_launcher_during_a_held_request_ends_the_program(self):
        self.start()
        after, first = self.press_held("按钮2", {route_key("按钮2"): held_first()})
        wm_close(self.harness.display.name, self.launcher.id)
        code = self.app.wait(CLOSE_WITHIN)
        self.assertIsNotNone(code, "still running %.0f s after the launcher was closed during a request"
                             % CLOSE_WITHIN)
        self.assertEqual(code, 0, "exit code; stderr:\n" + self.app.stderr()[-3000:])
        # Past the held answer and a wait after it: nothing more was asked.
        time.sleep(max(0.0, first["start_mono"] + HOLD + 2 * PASS_WAIT - time.monotonic()))
        self.assertEqual(len(self.requests_of("按钮2", after)), 1, "requests after the launcher closed")
        self.assertEqual(self.harness.display.find_windows("^信息：$"), [], "a box outlived the program")

    def test_closing_the_browser_during_a_held_request(self):
        self.start()
        after, _ = self.press_held("按钮2", {route_key("按钮2"): held_first()})
        browser = self.browser
        wm_close(self.harness.display.name, browser.id)
        self.assertTrue(th.wait_until(lambda: not browser.exists(), CLOSE_WITHIN),
                        "the browser window stayed open %.0f s after its close" % CLOSE_WITHIN)
        self.assertTrue(self.still_held("按钮2", after), "the request ended before the window closed")
        # The action refers to no window: it carries on to its box.
        self.finish_held_press(after, "browser closed during a request")

    def test_click_during_a_held_request_waits_for_its_end(self):
        self.start()
        outer = {"sequence": [{"body": lines_body(1)}, {"body": lines_body(1), "delay": HOLD}]
                 + [{"body": lines_body(1)}] * 4 + [{"body": lines_body(4)}]}
        self.routes({route_key("按钮1"): outer, route_key("按钮3"): numbered_answers("inner")})
        self.reveal()
        after = self.last_seq()
        self.press("按钮1")
        held = self.harness.server.wait_requests(
            2, REQUEST_TIMEOUT, lambda r: r["seq"] > after and r["route"] == route_key("按钮1"))
        self.assertEqual(len(held), 2)
        self.press("按钮3", activate=False)
        clicked = time.monotonic()
        time.sleep(2.0)
        self.assertEqual(self.requests_of("按钮3", after), [], "按钮3 sent a request while 按钮1's was out")

        box, seen, nested = self.watch_for_box("按钮3", after, timeout=HOLD + 20)
        self.assert_seven_passes(nested, seen)
        held = [r for r in self.requests_of("按钮1", after)][1]
        self.assertGreater(held["end_mono"], clicked + 1.0, "the held answer came too soon to tell")
        # The held click is dispatched in the wait after the held answer, and
        # the nested press sends its first request from there: at once, so
        # the server may stamp its start before it stamps the held answer's
        # end (seen: 1.3 ms before).
        self.assertGreater(nested[0]["start_mono"], held["end_mono"] - STAMP_SLACK,
                           "按钮3 began before the held answer ended")
        hosts = [r["route"] for r in self.harness.server.requests() if r["seq"] > after]
        self.assertEqual(hosts, [route_key("按钮1")] * 2 + [route_key("按钮3")] * PASSES)
        self.assertEqual(self.box_lines(box), PASSES, "the first box is not 按钮3's")
        self.dismiss(box)

        box, seen, resumed = self.watch_for_box("按钮1", after)
        self.assert_seven_passes(resumed, seen)
        self.assertEqual(self.box_lines(box), 4, "the second box is not 按钮1's")
        self.dismiss(box)
        self.still_working("after the click held during a request")

    def test_trickling_answer_ends_at_the_time_bound(self):
        self.start(env={"TARNELO_TEST_REQUEST_TIMEOUT_MS": str(REQUEST_BOUND_MS)})
        body = "".join("|%d|\n" % (i % 10) for i in range(100))
        self.routes({route_key("按钮3"): {"body": body, "trickle": TRICKLE}})
        self.reveal(login=False)
        after = self.last_seq()
        self.press("按钮3")
        bound = REQUEST_BOUND_MS / 1000
        box, seen, requests = self.watch_for_box("按钮3", after, timeout=PASSES * (bound + PASS_WAIT) + 20)
        self.assertEqual(len(requests), PASSES)
        # The server learns that the program let go only when a later byte of
        # its fails, up to two trickle steps late, so the passes are timed by
        # their starts: each one the bound and a wait after the one before.
        starts = [r["start_mono"] for r in requests] + [seen]
        for number, (start, following) in enumerate(zip(starts, starts[1:]), 1):
            self.assertGreater(following - start, bound + PASS_WAIT - START_STAMP_SLACK,
                               "pass %d took %.2f s" % (number, following - start))
            self.assertLess(following - start, bound + PASS_WAIT + 1.0, "pass %d took %.2f s"
                            % (number, following - start))
        for request in requests:
            took = request["end_mono"] - request["start_mono"]
            self.assertLess(took, bound + 2 * TRICKLE + 0.5, "request %d ended after %.2f s" % (request["seq"], took))
        self.assertEqual(self.box_lines(box), TRICKLE_LINES, "the box does not show the bytes that arrived")
        self.dismiss(box)
        time.sleep(1)
        self.assertEqual(len(self.requests_of("按钮3", after)), PASSES, "requests after the box")
        self.still_working("after the trickling answers")


if __name__ == "__main__":
    th.main()
