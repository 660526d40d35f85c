#!/usr/bin/env python3
"""The action buttons against a hostile server: every answer a service host may
give that is broken, lying, endless, stalled, huge or out to plant cookies,
each met by a real press of 按钮2 in the real program. Each case ends in the
box "信息：" with the empty or partial answer that is right for it, the windows
work afterwards, and no cookie of the log-in leaves for a host outside qq.com,
nor does a cookie that an answer had no right to set reach the browser.

Memory stays bounded, for an endless answer cut at 16 MiB too: while the seven
answers come, the program's resident set grows by less than FETCH_GROWTH_MB
(200 MB), and with the box shown by less than BOX_GROWTH_MB (300 MB).

The box's text is read from the screen by its lines (see actionsession.py).
The program is given short time-outs through its test-only environment
variables, so that each stalled pass ends after about a second."""

import base64
import threading
import time
import urllib.parse
from dataclasses import dataclass, field

import tarnelo_harness as th
from actionsession import (ACTIONS, BODY_BOUND, BOX_GROWTH_MB, FETCH_GROWTH_MB, LOGIN_COOKIES, LOGIN_HOST,
                           LOGIN_PATH, PASS_WAIT, PASSES, REQUEST_TIMEOUT, REVEAL_BUTTONS, ActionSession,
                           cookies_of, lines_body, route_key, rss_kib)

ACTION = "按钮2"
ACTION_HOST = ACTIONS[ACTION][1]
ACTION_URL = "http://" + ACTION_HOST + ACTIONS[ACTION][2]
# Hosts outside qq.com, resolved to the test server.
OTHER_HOST = "www.example.com"
OTHER_CN_HOST = "www.example.com.cn"
OTHER_HOSTS = (OTHER_HOST, OTHER_CN_HOST)
TEST_TIMEOUTS = {"TARNELO_TEST_CONNECT_TIMEOUT_MS": "2000", "TARNELO_TEST_STALL_TIMEOUT_MS": "1000"}
# Seven stalls of about two seconds each (a one-second stall time and curl's
# one-second speed window), plus the seven waits.
STALL_PRESS_TIMEOUT = 45
MAX_HOPS = 20
# A 10 MiB answer's box: it is on screen within this after the last answer
# (the half-second wait included), and closes within this after Enter or a
# click. Beside two busy loops the box came 2.2 to 2.5 s after the answer
# (the test prints the times), and 5.1 s when a package build ran beside them
# too: the bounds catch a box that hangs on its text, not a busy machine.
BIG_BOX_SECONDS = 30
BIG_CLOSE_SECONDS = 30
BIG_BYTES = 10 << 20
BUTTON_ROWS = (15, 60)  # how high the OK button's band of ink is

ONE = lines_body(1)
THREE = lines_body(3)
WIDE_LINES = ("|" + "x" * 62 + "\n") * 1024  # 64 KiB of lines


def raw(data):
    return {"body_base64": base64.b64encode(data).decode("ascii")}


def with_cookie(line, **route):
    return dict(route, body=ONE, headers=[["Set-Cookie", line]])


@dataclass
class Case:
    name: str
    route: dict
    lines: object                 # lines of text in the box, a tuple of allowed ones, or None: a big box
    action_requests: int = PASSES  # requests to the action's host during the press
    other_requests: int = 0        # requests to the hosts outside qq.com
    outcome: str = None            # the server's outcome of every action request
    routes: dict = field(default_factory=dict)  # further routes, on other hosts
    cookie: str = None             # a cookie that must reach neither later requests nor the browser
    timeout: float = 30
    close_by: str = "Return"       # or "click" on the OK button
    answer_bytes: int = None       # body bytes the server sent for each action request
    key: str = route_key(ACTION)   # a sequence is counted per key: each gets a key of its own
    shot: str = None               # a picture of the box, saved with the test's artifacts


def chain(*hops):
    """Routes on OTHER_HOST: each hop redirects to the next, the last answers ONE."""
    routes = {}
    for here, there in zip(hops, hops[1:] + ("/final",)):
        routes[OTHER_HOST + here] = {"redirect": "http://%s%s" % (OTHER_HOST, there)}
    routes[OTHER_HOST + "/final"] = {"body": lines_body(2)}
    return routes


CASES = [
    # Content-Length: read to the end of the connection when missing or past
    # 64 bits; an answer with a negative or unreadable length is turned down
    # as broken (no answer); 0 means no body whatever follows.
    Case("Content-Length missing", {"body": THREE, "content_length": None}, 3),
    Case("Content-Length 0", {"body": THREE, "content_length": 0}, 0),
    Case("Content-Length negative", {"body": THREE, "content_length": -5}, 0),
    Case("Content-Length larger than the body", {"body": ONE, "content_length": 4096}, 1),
    Case("Content-Length smaller than the body", {"body": THREE, "content_length": len(ONE)}, 1),
    Case("Content-Length beyond 64 bits", {"body": THREE, "content_length": 99999999999999999999999}, 3),
    Case("Content-Length not a number",
         {"body": THREE, "content_length": None, "headers": [["Content-Length", "three"]]}, 0),
    # The text is the bytes before the first zero byte.
    Case("zero byte at the start", raw(b"\0" + THREE.encode()), 0),
    Case("zero byte in the middle", raw(b"|line one|\n|line two|\0|line three|\n|four|"), 2),
    Case("zero byte at the end", raw(THREE.encode() + b"\0"), 3),
    # The bytes that came before the reset or the stall are the answer.
    Case("reset in the body", {"body": THREE, "reset_after": len(ONE) + 1, "reset_delay": 0.3}, 1,
         outcome="reset"),
    Case("stall after the head", {"body": THREE, "stall": 60}, 0, outcome="client-gone",
         timeout=STALL_PRESS_TIMEOUT),
    # curl measures the speed over a window of a few seconds, so a stall after
    # some bytes is noticed later: only the seventh pass stalls here.
    Case("stall in the body", {"sequence": [{"body": THREE}] * (PASSES - 1)
                               + [{"body": THREE, "stall_after": len(ONE) + 1, "stall": 60}]}, 1,
         key=route_key(ACTION, with_query=True), timeout=STALL_PRESS_TIMEOUT),
    Case("endless body", {"endless": True, "body": WIDE_LINES}, None, outcome="client-gone", timeout=60),
    # Redirects: followed to a bound, and the log-in's cookies stay with qq.com.
    Case("redirect loop", {"redirect": ACTION_URL}, 0, action_requests=PASSES * (MAX_HOPS + 1)),
    Case("redirect chain to another host", {"redirect": "http://%s/hop1" % OTHER_HOST}, 2,
         other_requests=PASSES * 3, routes=chain("/hop1", "/hop2")),
    Case("endless redirect chain on another host", {"redirect": "http://%s/hop" % OTHER_HOST}, 0,
         other_requests=PASSES * MAX_HOPS, routes={OTHER_HOST + "/hop": {"redirect": "/hop"}}),
    # GBK that does not decode: U+FFFD in place, never a lost line.
    Case("invalid GBK", raw(b"|\x81\x20\xff\xfe\x80 bad|\n|\xd6\xd0|"), 2),
    Case("lone GBK lead byte at the end", raw(b"|complete line|\n\xd6"), 2, shot="e2e_hostile_gbk_lead_byte"),
    Case("GBK lead byte before a line break", raw(b"|a|\n\xd6\n|b|"), 3),
    # Cookies an answer has no right to set.
    Case("Set-Cookie for another domain", with_cookie("foreign=1; Domain=.example.com; Path=/"), 1,
         cookie="foreign"),
    Case("Set-Cookie for .com", with_cookie("suffix_com=1; Domain=.com; Path=/"), 1, cookie="suffix_com"),
    Case("Set-Cookie for .com.cn from a .com.cn host", {"redirect": "http://%s/plant" % OTHER_CN_HOST}, 1,
         other_requests=PASSES, cookie="suffix_comcn",
         routes={OTHER_CN_HOST + "/plant": with_cookie("suffix_comcn=1; Domain=.com.cn; Path=/")}),
    # Neither a plain page's script nor a plain request would show a Secure
    # cookie, so this row can only show that the answer is taken as usual;
    # tests/httpclient checks that such a cookie is not handed to the browser.
    Case("Secure Set-Cookie over plain HTTP", with_cookie("secure_http=1; Domain=.qq.com; Path=/; Secure"), 1,
         cookie="secure_http"),
    Case("Set-Cookie with a malformed Expires", with_cookie("undated=1; Domain=.qq.com; Path=/; Expires=not a date"),
         1, cookie="undated"),
    # Huge text: the box opens soon and its OK button works.
    Case("10 MiB of lines", {"endless": True, "body": WIDE_LINES, "endless_limit": BIG_BYTES}, None,
         outcome="endless", answer_bytes=BIG_BYTES, timeout=60, shot="e2e_hostile_10mib_lines"),
    Case("10 MiB in one line", {"endless": True, "body": "x" * 65536, "endless_limit": BIG_BYTES}, None,
         outcome="endless", answer_bytes=BIG_BYTES, timeout=60, close_by="click", shot="e2e_hostile_10mib_line"),
]

PROBE_REPORT = "/cookie-report"
PROBE_PATH = "/cookie-probe"
PROBE_HTML = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>probe</title></head><body><script>
fetch("%s?" + encodeURIComponent(document.cookie)).then(function () { location.href = "http://%s%s"; });
</script></body></html>""" % (PROBE_REPORT, OTHER_HOST, PROBE_PATH)
NEXT_PROBE_HTML = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>probe</title></head><body><script>
location.href = "http://%s%s";</script></body></html>""" % (OTHER_CN_HOST, PROBE_PATH)


class RssSamples:
    """The program's resident set while a press runs, sampled in the background."""

    def __init__(self, pid):
        self.pid, self._stop = pid, threading.Event()
        self.samples = [(time.monotonic(), rss_kib(pid))]
        self._thread = threading.Thread(target=self._sample, daemon=True)

    def _sample(self):
        while not self._stop.wait(0.05):
            self.samples.append((time.monotonic(), rss_kib(self.pid)))

    def peak(self, until=float("inf")):
        return max(kib for when, kib in self.samples if when <= until)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()


def ok_button(image):
    """The centre of the box's OK button, in the box's client coordinates: the last
    band of ink, as high as a button; None while the box is not drawn (an unpainted
    window is one band from top to bottom)."""
    background = image.pixel(image.width // 2, image.height - 2)

    def inked(x, y):
        return sum(abs(a - b) for a, b in zip(image.pixel(x, y), background)) > 150
    middle_columns = range(image.width // 4, image.width * 3 // 4)
    rows = [y for y in range(image.height) if any(inked(x, y) for x in middle_columns)]
    if not rows:
        return None
    bottom = top = rows[-1]
    while top - 1 in rows:
        top -= 1
    if not BUTTON_ROWS[0] <= bottom - top + 1 <= BUTTON_ROWS[1] or top < image.height // 2:
        return None
    middle = (top + bottom) // 2
    columns = [x for x in middle_columns if inked(x, middle)]
    return (columns[0] + columns[-1]) // 2, middle


class HostileServerTest(ActionSession):

    def test_hostile_answers_end_in_a_sound_box(self):
        for host in OTHER_HOSTS:
            self.add_host(host)
        self.start(TEST_TIMEOUTS)
        self.routes({})
        self.reveal()
        started_kib = rss_kib(self.app.pid)
        for case in CASES:
            with self.subTest(case.name):
                started = time.monotonic()
                self.run_case(case)
                print("%s: %.1f s" % (case.name, time.monotonic() - started), flush=True)
        grown = (rss_kib(self.app.pid) - started_kib) // 1024
        self.assertLess(grown, BOX_GROWTH_MB, "the program grew by %d MB over all the cases" % grown)
        to_others = [r for r in self.harness.server.requests() if self.host_of(r) in OTHER_HOSTS]
        self.assertTrue(to_others)
        self.assertEqual([r["request_line"] for r in to_others if cookies_of(r)], [],
                         "cookies went to a host outside qq.com")

    def run_case(self, case):
        for box in self.boxes():  # left by a case that failed: the others still run
            box.key("Return")
        self.routes({**case.routes, case.key: case.route})
        after = self.last_seq()
        before_kib = rss_kib(self.app.pid)
        with RssSamples(self.app.pid) as rss:
            self.press(ACTION)
            box, seen, requests = self.watch_for_box(ACTION, after, timeout=case.timeout)
        if case.lines is None:
            self.assert_big_box_soon(box, seen, requests)
        else:
            self.assertIn(self.box_lines(box), case.lines if isinstance(case.lines, tuple) else (case.lines,))
        # The box is made only after the seventh answer and its wait.
        fetching = (rss.peak(until=requests[-1]["end_mono"] + PASS_WAIT) - before_kib) // 1024
        self.assertLess(fetching, FETCH_GROWTH_MB, "the answers grew the program by %d MB" % fetching)
        showing = (max(rss.peak(), rss_kib(self.app.pid)) - before_kib) // 1024
        self.assertLess(showing, BOX_GROWTH_MB, "the box grew the program by %d MB" % showing)
        print("%s: grew %d MB at most while fetching, %d MB with the box" % (case.name, fetching, showing))

        self.assertEqual(len(requests), case.action_requests, "requests to %s" % ACTION_HOST)
        others = [r for r in self.harness.server.requests() if r["seq"] > after and self.host_of(r) in OTHER_HOSTS]
        self.assertEqual(len(others), case.other_requests, "requests to the other hosts")
        for request in requests:
            self.assertEqual(cookies_of(request), LOGIN_COOKIES, "request %d" % request["seq"])
        if case.outcome:
            self.assertEqual({r["outcome"] for r in requests}, {case.outcome})
        if case.answer_bytes is not None:
            self.assertEqual([r["bytes"] for r in requests], [case.answer_bytes] * PASSES)
        if case.name == "endless body":
            # Cut at the bound: the program hung up once it held it.
            for request in requests:
                self.assertGreaterEqual(request["bytes"], BODY_BOUND)
                self.assertLess(request["bytes"], 2 * BODY_BOUND)

        if case.shot:
            self.save_box(box, case.shot)
        if case.lines is None:
            self.close_big_box(box, case.close_by)
        else:
            self.dismiss(box)
        self.still_working(case.name)
        if case.cookie:
            self.assert_cookie_kept_out(case.cookie, after)

    @staticmethod
    def host_of(request):
        for header in request["headers"]:
            name, _, value = header.partition(":")
            if name.lower() == "host":
                return value.strip().lower()
        return ""

    def assert_big_box_soon(self, box, seen, requests):
        opened = seen - requests[-1]["end_mono"]
        self.assertLess(opened, BIG_BOX_SECONDS, "the box came %.1f s after the last answer" % opened)
        # Drawn, with its OK button, within the same few seconds.
        drawn = th.wait_until(lambda: ok_button(box.screenshot()) is not None, BIG_BOX_SECONDS, 0.2)
        self.assertTrue(drawn, "the box shows no OK button")
        print("%s: box %.2f s after the last answer, drawn %.2f s later"
              % (self.id(), opened, time.monotonic() - seen), flush=True)

    def close_big_box(self, box, close_by):
        started = time.monotonic()
        if close_by == "click":
            box.click(*ok_button(box.screenshot()))
        else:
            box.key("Return")
        closed = th.wait_until(lambda: not box.exists(), BIG_CLOSE_SECONDS)
        self.assertTrue(closed, "%s left the big box open for %d s" % (close_by, BIG_CLOSE_SECONDS))
        print("%s: box closed %.2f s after %s" % (self.id(), time.monotonic() - started, close_by), flush=True)

    def assert_cookie_kept_out(self, name, after):
        """Neither the press's later requests nor the browser carry the cookie: the
        browser's requests to qq.com and to the other hosts, and document.cookie."""
        carrying = [r["request_line"] for r in self.harness.server.requests()
                    if r["seq"] > after and name in cookies_of(r)]
        self.assertEqual(carrying, [], "requests carried %s" % name)
        script_sees = self.probe_document_cookie()
        self.assertIn("persist_cookie", script_sees, "the probe sees no cookie of the log-in")
        self.assertNotIn(name, script_sees)
        carrying = [r["request_line"] for r in self.harness.server.requests()
                    if r["seq"] > after and name in cookies_of(r)]
        self.assertEqual(carrying, [], "the browser sent %s" % name)

    def probe_document_cookie(self):
        """Opens a qq.com page that reports document.cookie and then goes on to each
        host outside qq.com; returns the cookies the page's script saw."""
        after = self.last_seq()
        no_store = [["Cache-Control", "no-store"]]
        self.routes({LOGIN_HOST + LOGIN_PATH: {"html": PROBE_HTML, "headers": no_store},
                     OTHER_HOST + PROBE_PATH: {"html": NEXT_PROBE_HTML, "headers": no_store}})
        self.click_launcher(REVEAL_BUTTONS["按钮8"])
        reached = self.harness.server.wait_requests(
            1, REQUEST_TIMEOUT, lambda r: r["seq"] > after and self.host_of(r) == OTHER_CN_HOST)
        self.assertTrue(reached, "the probe never reached %s" % OTHER_CN_HOST)
        report = [r for r in self.harness.server.requests()
                  if r["seq"] > after and r["target"].startswith(PROBE_REPORT + "?")]
        self.assertEqual(len(report), 1)
        query = urllib.parse.unquote(report[0]["target"].split("?", 1)[1])
        return {pair.strip().partition("=")[0] for pair in query.split(";") if pair.strip()}


if __name__ == "__main__":
    th.main()
