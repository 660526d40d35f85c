"""What every end-to-end test of the action buttons stands on: the routes of
the log-in page and of the three actions, a session with the real program that
reveals the action buttons, presses them and reads the box "信息：" from the
screen, and the readings of its requests, cookies and memory.

The box's text is read from the screen by its lines: every answer is made of a
distinctive number of short lines, and the box shows as many bands of ink
above its OK button as its text has lines."""

import base64
import email.utils
import os
import time

import tarnelo_harness as th

LAUNCHER = "^Tarnelo$"
BROWSER = "^如果点亮图标失败，多尝试几次即可！$"
BOX = "^信息：$"
START_TIMEOUT = 60
REQUEST_TIMEOUT = 20
PASSES = 7
PASS_WAIT = 0.5
# The test server stamps an answer's end when its thread runs again after the
# last send, which can be a few milliseconds after the program had the bytes:
# the interpreter hands its lock over every 5 ms, and the soak test and the
# sanitizer build share the processors. Gaps are judged with this much slack;
# tests/iconaction checks the waits to the millisecond against a server that
# stamps in C++.
STAMP_SLACK = 0.02
# How long the server may take to note the end of an answer the program had.
ANSWER_LOG_TIMEOUT = 10
# Seven passes, each with a wait of more than half a second, plus the fetches.
PRESS_TIMEOUT = 30

# Launcher buttons (client rectangles) that open the mobile log-in page and
# make the browser window 700 high, and one guide button for a later page.
REVEAL_BUTTONS = {"按钮7": (248, 369, 104, 25), "按钮8": (128, 409, 104, 25), "按钮19": (8, 408, 104, 24)}
GUIDE_BUTTON = ("按钮1", (8, 169, 104, 25), "imgcache.qq.com", "/qzone/reg/reg1.html?")
LOGIN_HOST, LOGIN_PATH = "qzs.qq.com", "/qzone/mobile/login.html"
REVEALED_FRAME_HEIGHT = 700

# The action buttons of the browser window: client rectangle, host, target.
ACTIONS = {
    "按钮1": ((568, 632, 104, 24), "apps.game.qq.com",
             "/cgi-bin/dnf/lighticon/DnfIcon.cgi?sAreaId=2&sRoleId=25507&iType=2&_=1342236415531"),
    "按钮2": ((448, 632, 104, 24), "xy.qq.com",
             "/cgi-bin/act/a20100812icon/hide_icon.cgi?rid=0.09644990139701243&cmd=1&area=229&role=64457769666840392"),
    "按钮3": ((304, 632, 120, 25), "sns.video.qq.com", "/fcgi-bin/liveportal/dian?t=1&otype=json&callback=jsonp"),
}
USER_AGENT = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"

NO_STORE = {"headers": [["Cache-Control", "no-store"]],
            "html": "<!DOCTYPE html><html><head><meta charset='utf-8'><title>page</title></head>"
                    "<body><p>Tarnelo test server</p></body></html>"}

# The log-in: three cookies from the answer's head, one from the page's script,
# which then tells the server that it ran.
LOGIN_COOKIES = {"persist_cookie": "p1", "session_cookie": "s1", "httponly_cookie": "h1", "js_cookie": "j1"}
LOGIN_DONE = "/qzone/mobile/logged-in"
LOGIN_HTML = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>login</title></head><body>
<script>document.cookie = "js_cookie=j1; domain=.qq.com; path=/"; fetch("%s");</script>
<p>mobile log-in</p></body></html>""" % LOGIN_DONE

# Reading the box: a pixel this far from the background (sum of the channel
# differences) is ink; the OK button is the last band, at least this high.
INK = 150
BUTTON_MIN_ROWS = 15
# What the program keeps of one answer, and what seven such answers may add
# to its memory: while they are fetched (a few copies of one answer), and
# with the box showing one of them in a scrolling text view.
BODY_BOUND = 16 << 20
FETCH_GROWTH_MB = 200
BOX_GROWTH_MB = 300


def login_route():
    expires = email.utils.formatdate(time.time() + 365 * 86400, usegmt=True)
    return {"headers": [
        ["Set-Cookie", "persist_cookie=p1; Domain=.qq.com; Path=/; Expires=" + expires],
        ["Set-Cookie", "session_cookie=s1; Domain=.qq.com; Path=/"],
        ["Set-Cookie", "httponly_cookie=h1; Domain=.qq.com; Path=/; HttpOnly"],
        ["Cache-Control", "no-store"]], "html": LOGIN_HTML}


def lines_body(count, tag="answer"):
    """A body of `count` short lines; "|" gives every line the full height of a text line."""
    return "\n".join("|%s %d of %d|" % (tag, i, count) for i in range(1, count + 1))


def gbk(text):
    return base64.b64encode(text.encode("gbk")).decode("ascii")


def numbered_answers(tag="answer"):
    """Answer n of a press has n lines, so the box tells which answer it shows."""
    return {"sequence": [{"body": lines_body(n, tag)} for n in range(1, PASSES + 1)]}


def route_key(name, with_query=False):
    """The server's route for an action; the server counts a sequence's steps
    per key, so a second sequence for the same action takes the other key."""
    _, host, target = ACTIONS[name]
    return host + (target if with_query else target.split("?", 1)[0])


def cookies_of(request):
    values = [h.split(":", 1)[1].strip() for h in request["headers"] if h.lower().startswith("cookie:")]
    jar = {}
    for value in values:
        for pair in value.split(";"):
            name, _, v = pair.strip().partition("=")
            if name:
                jar[name] = v
    return jar


def header_names(request):
    return sorted(h.split(":", 1)[0] for h in request["headers"])


def text_lines(image):
    """How many lines of text the box shows: bands of rows with ink, the last
    of which is the OK button. None while the box is not drawn yet."""
    background = image.pixel(1, 1)
    bands, start = [], None
    for y in range(image.height):
        inked = any(sum(abs(a - b) for a, b in zip(image.pixel(x, y), background)) > INK
                    for x in range(image.width))
        if inked and start is None:
            start = y
        elif not inked and start is not None:
            bands.append((start, y))
            start = None
    if start is not None:
        bands.append((start, image.height))
    if not bands or bands[-1][1] - bands[-1][0] < BUTTON_MIN_ROWS:
        return None
    return len(bands) - 1



class ActionSession(th.TestCase):
    def setUp(self):
        super().setUp()
        self.action_routes = {}
        self.harness.server.set_routes({}, default=NO_STORE)

    def start(self, env=None):
        """The program; `env` adds to its environment (the client's test time-outs, say)."""
        env = dict(env or {})
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = os.environ.get("QTWEBENGINE_DISABLE_SANDBOX", "1")
        self.app = self.harness.start_tarnelo(env=env)
        self.launcher = self.harness.wait_window(LAUNCHER, self.app, timeout=START_TIMEOUT)
        self.reveals = 0

    def tearDown(self):
        # A sanitizer build reports on stderr; any report is a failure of the case.
        app = getattr(self, "app", None)
        if app is not None:
            report = [l for l in app.stderr().splitlines() if "Sanitizer" in l or "runtime error:" in l]
            self.assertEqual(report, [], "sanitizer report:\n" + app.stderr()[-6000:])

    # ------------------------------------------------------------ helpers

    def routes(self, routes):
        """The action routes given, the log-in page, and no-store pages elsewhere."""
        self.action_routes = dict(routes)
        merged = {LOGIN_HOST + LOGIN_PATH: login_route()}
        merged.update(routes)
        self.harness.server.set_routes(merged, default=NO_STORE)

    def last_seq(self):
        requests = self.harness.server.requests()
        return requests[-1]["seq"] if requests else 0

    def requests_of(self, name, after=0):
        _, host, _ = ACTIONS[name]
        return [r for r in self.harness.server.requests()
                if r["seq"] > after and ("Host: " + host) in r["headers"]]

    def assert_running(self, what):
        self.assertTrue(self.app.running(), "%s: the program ended (%s); stderr:\n%s"
                        % (what, self.app.wait(0), self.app.stderr()[-3000:]))

    def click_launcher(self, rect):
        left, top, width, height = rect
        self.launcher.activate()
        self.launcher.click(left + width // 2, top + height // 2)

    def reveal(self, login=True):
        """Opens the log-in page with the next reveal button and waits for the
        700-high browser window (and, after a log-in, for the page's script)."""
        name = list(REVEAL_BUTTONS)[self.reveals % len(REVEAL_BUTTONS)]
        self.reveals += 1
        after = self.last_seq()
        self.click_launcher(REVEAL_BUTTONS[name])
        page = self.harness.server.wait_requests(
            1, REQUEST_TIMEOUT, lambda r: r["seq"] > after and r["target"] == LOGIN_PATH)
        self.assertTrue(page, "%s asked for no log-in page; stderr:\n%s" % (name, self.app.stderr()[-3000:]))
        if login:
            done = self.harness.server.wait_requests(
                1, REQUEST_TIMEOUT, lambda r: r["seq"] > after and r["target"] == LOGIN_DONE)
            self.assertTrue(done, "the log-in page's script did not run")
        browser = self.harness.wait_window(BROWSER, self.app)
        grown = th.wait_until(lambda: browser.geometry().frame.height == REVEALED_FRAME_HEIGHT, 10)
        self.assertTrue(grown, "%s left the browser window at %s" % (name, browser.geometry().frame))
        self.browser = browser
        return browser

    def press(self, name, activate=True):
        left, top, width, height = ACTIONS[name][0]
        if activate:
            self.browser.activate()
        self.browser.click(left + width // 2, top + height // 2)

    def boxes(self):
        return self.harness.display.find_windows(BOX, self.app.pid)

    def watch_for_box(self, name, after, expected=PASSES, timeout=PRESS_TIMEOUT):
        """Watches the server log and the screen until the box comes. Fails if it
        comes before `expected` requests of the action have been answered.
        Returns (the box, the time it was first seen, the action's requests then)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            boxes = self.boxes()
            seen = time.monotonic()
            if boxes:
                # The log is read once the box is seen: looking for windows can
                # take seconds on a busy machine, and the passes go on meanwhile.
                # Each pass starts after the previous answer is in, so the
                # requests the server has are answers the program had.
                requests = self.requests_of(name, after)
                self.assertGreaterEqual(len(requests), expected, "the box came after %d of %d requests"
                                        % (len(requests), expected))
                # The server notes an answer's end after its last bytes have
                # gone, which may be after the program has read them.
                def ended(requests):
                    return [r for r in requests if r["end_mono"] is not None]
                th.wait_until(lambda: len(ended(self.requests_of(name, after))) >= expected, ANSWER_LOG_TIMEOUT)
                requests = self.requests_of(name, after)
                answered = ended(requests)
                self.assertGreaterEqual(len(answered), expected, "the box came after %d of %d answers"
                                        % (len(answered), expected))
                return boxes[0], seen, requests
            self.assert_running("waiting for the box of %s" % name)
            time.sleep(0.05)
        self.fail("no box within %s s of pressing %s; %d requests; stderr:\n%s"
                  % (timeout, name, len(self.requests_of(name, after)), self.app.stderr()[-3000:]))

    def box_lines(self, box):
        """The box's lines of text, read once its drawing has settled."""
        readings = []

        def settled():
            readings.append(text_lines(box.screenshot()))
            return len(readings) >= 2 and readings[-1] is not None and readings[-1] == readings[-2]
        self.assertTrue(th.wait_until(settled, 10, 0.1), "the box never settled: %s" % readings[-5:])
        return readings[-1]

    def box_settled(self, box):
        """Waits until two screenshots of the box in a row are the same."""
        shots = []
        self.assertTrue(th.wait_until(lambda: shots.append(box.screenshot().rgb) or
                                      (len(shots) >= 2 and shots[-1] == shots[-2]), 10, 0.2),
                        "the box kept changing")

    def dismiss(self, box):
        """Enter on the box; returns a time before the box went."""
        before = time.monotonic()
        box.key("Return")
        self.assertTrue(th.wait_until(lambda: not box.exists(), 5), "Enter left the box open")
        return before

    def assert_seven_passes(self, requests, box_seen=None):
        """Seven requests, one at a time, each more than half a second after the
        previous answer ended, and the box more than half a second after the last
        (as far as the server's stamps can tell, see STAMP_SLACK)."""
        self.assertEqual(len(requests), PASSES, [r["request_line"] for r in requests])
        for previous, following in zip(requests, requests[1:]):
            gap = following["start_mono"] - previous["end_mono"]
            self.assertGreater(gap, PASS_WAIT - STAMP_SLACK, "request %d began %.3f s after answer %d ended"
                               % (following["seq"], gap, previous["seq"]))
        if box_seen is not None:
            self.assertGreater(box_seen - requests[-1]["end_mono"], PASS_WAIT - STAMP_SLACK,
                               "the box came too soon")

    def press_and_read(self, name, expected=PASSES):
        """A whole press: the box's lines of text, the action's requests; the box is dismissed."""
        after = self.last_seq()
        self.press(name)
        box, _, requests = self.watch_for_box(name, after, expected)
        lines = self.box_lines(box)
        self.dismiss(box)
        return lines, requests, box

    def still_working(self, what):
        """Both windows take clicks again: a reveal button opens the log-in page."""
        self.assert_running(what)
        self.assertEqual(self.boxes(), [], "%s: a box is still shown" % what)
        self.routes({k: v for k, v in self.action_routes.items() if k != LOGIN_HOST + LOGIN_PATH})
        self.reveal()

    def save_box(self, box, name):
        directory = os.environ.get("TARNELO_ARTIFACTS", os.getcwd())
        path = os.path.join(directory, name + ".png")
        self.harness.display.screenshot(box.geometry().frame).save_png(path)
        return path

    def add_host(self, host):
        """Resolves one more name to the test server, for programs started later
        and for look-ups of running ones (the file is bound in place, not copied)."""
        with open(os.path.join(self.harness.namespace.etc, "hosts"), "a") as f:
            f.write("127.0.0.1 %s\n" % host)


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def descendants(pid):
    """Process ids below pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def renderers(pid):
    """The web engine's renderer processes of the program with that pid."""
    result = []
    for child in descendants(pid):
        try:
            with open("/proc/%d/cmdline" % child, "rb") as f:
                if b"--type=renderer" in f.read().replace(b"\0", b" ").split():
                    result.append(child)
        except OSError:
            pass
    return result


class Traced:
    """The program under strace -f: the windows belong to the traced child, so
    its pid is the one the session looks for."""

    def __init__(self, process):
        self.process = process
        # strace's child is the program once it has exec'd it; until then it
        # is a copy of strace, and on a busy machine that can last seconds.
        # Told by device and inode: in a chroot, /proc may name the file by
        # the path outside it.
        program = th.paths.tarnelo
        wanted = os.stat(program)

        def traced():
            for child in self._children(process.pid):
                try:
                    exe = os.stat("/proc/%d/exe" % child)
                except OSError:
                    continue
                if (exe.st_dev, exe.st_ino) == (wanted.st_dev, wanted.st_ino):
                    return child
            return None
        pid = th.wait_until(lambda: traced() or not process.running(), START_TIMEOUT)
        if not isinstance(pid, int) or isinstance(pid, bool):
            raise AssertionError("strace did not start %s within %d s; stderr:\n%s"
                                 % (program, START_TIMEOUT, process.stderr()[-3000:]))
        self.pid = pid

    @staticmethod
    def _children(pid):
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                return [int(c) for c in f.read().split()]
        except OSError:
            return []

    def __getattr__(self, name):
        return getattr(self.process, name)
