#!/usr/bin/env python3
"""Hostile pages in the embedded browser of the real program: pages that open
windows in a loop, redirect for ever, never finish loading or set a thousand
cookies. After each the program still answers (Esc closes the browser window,
the launcher's buttons work, the process runs), shows no window beyond its two,
hands the desktop no flood of addresses, and the next action press still sends
the log-in's cookies in one well-formed Cookie header, and only cookies that
belong to the action's host.

What the libraries do with a thousand cookies for one site: the web engine
(Chromium) keeps at most 180 per registrable domain, dropping the least
recently used ones (here the log-in's, until the log-in is made again; 167
remained); libcurl (7.88) puts at most 150 cookies and 8190 bytes into one
Cookie header and leaves the rest out in an order of its own, so the program
hands it the newest that fit."""

import time

import tarnelo_harness as th
from actionsession import (ACTIONS, BROWSER, LOGIN_COOKIES, PASSES, REQUEST_TIMEOUT, USER_AGENT, ActionSession,
                           cookies_of, header_names, lines_body, route_key)

# Guide buttons of the launcher that lead to pages served here: client rectangle, host, path.
PAGE_BUTTONS = {
    "按钮1": ((8, 169, 104, 25), "imgcache.qq.com", "/qzone/reg/reg1.html"),      # the log-in's site
    "按钮6": ((248, 249, 104, 25), "baike.soso.com", "/mySet.htm"),               # another site
}
LOOPS = 300
COOKIES = 1000
# Each address handed to the desktop is a desktop browser process; a few may
# go out, a loop's worth may not.
DESKTOP_BOUND = 10
# libcurl's bound on one Cookie header ("Cookie: " and the end of line not counted).
COOKIE_HEADER_BOUND = 8190


PAINTED = (255, 255, 0)
CLICK_AT = (200, 150)


def page(body, script=""):
    return {"headers": [["Cache-Control", "no-store"]],
            "html": "<!DOCTYPE html><html><head><meta charset='utf-8'><title>hostile</title></head><body>"
                    "<div style='position:absolute;left:0;top:0;width:400px;height:300px;"
                    "background:rgb(255,255,0)' %s>hostile</div><script>%s</script></body></html>" % (body, script)}


OPEN_LOOP = "for (let i = 0; i < %d; ++i) window.open('http://mail.qq.com/popup' + i);" % LOOPS
SCRIPT_COOKIES = ("for (let i = 0; i < %d; ++i) document.cookie = 'scripted' + i + '=v' + i + "
                  "'; domain=.soso.com; path=/'; fetch('/cookies-set');" % COOKIES)


def header_cookies(domain):
    route = page("")
    route["headers"] += [["Set-Cookie", "flood%d=v%d; Domain=%s; Path=/" % (i, i, domain)] for i in range(COOKIES)]
    return route


def script_redirect(path):
    return page("", "setTimeout(function () { location.href = '%s?' + (Number(location.search.slice(1)) + 1) },"
                    " 10);" % path)


class HostilePagesTest(ActionSession):

    def start(self):
        # Records what the program hands to the desktop instead of starting a browser.
        self.desktop = th.StandInDesktop(self.harness.workdir)
        super().start(self.desktop.env())

    def shown_windows(self):
        ids = self.harness.display.x("xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid),
                                     check=False).stdout.split()
        return sorted(th.Window(self.harness.display, int(w)).name() for w in ids)

    def assert_at_most_two_windows(self, what):
        self.assert_running(what)
        extra = [n for n in self.shown_windows() if n not in ("Tarnelo", BROWSER.strip("^$"))]
        self.assertEqual(extra, [], "%s: windows beyond the two" % what)

    def open_hostile(self, button, route):
        rect, host, path = PAGE_BUTTONS[button]
        self.routes(dict(self.action_routes, **{host + path: route}))
        after = self.last_seq()
        self.click_launcher(rect)
        arrived = self.harness.server.wait_requests(
            1, REQUEST_TIMEOUT, lambda r: r["seq"] > after and r["target"].startswith(path))
        self.assertTrue(arrived, "%s asked for no page" % button)
        return after

    def hostile_requests(self, after, path):
        return [r for r in self.harness.server.requests() if r["seq"] > after and r["target"].startswith(path)]

    def close_browser(self, what):
        """Esc in the browser window, with the page still at it."""
        self.browser.key("Escape")
        self.assertTrue(th.wait_until(lambda: not self.browser.exists(), 5), "%s: Esc left the browser open" % what)
        self.assert_at_most_two_windows(what + ", browser closed")

    def assert_press_sends_what_belongs(self, name, foreign_prefix):
        """One press: seven requests, each with one well-formed Cookie header
        holding every log-in cookie and nothing set for another site."""
        routes = dict(self.action_routes)
        routes[route_key(name)] = {"body": lines_body(2)}
        self.routes(routes)
        after = self.last_seq()
        self.press(name)
        box, _, requests = self.watch_for_box(name, after)
        self.assertEqual(len(requests), PASSES)
        for request in requests:
            self.assertEqual(request["request_line"], "GET %s HTTP/1.0" % ACTIONS[name][2])
            self.assertEqual(header_names(request), ["Accept", "Cookie", "Host", "User-Agent"], request["headers"])
            self.assertIn("User-Agent: " + USER_AGENT, request["headers"])
            header = [h for h in request["headers"] if h.startswith("Cookie: ")][0][len("Cookie: "):]
            pairs = header.split("; ")
            self.assertTrue(all(p.count("=") == 1 and p.split("=")[0] for p in pairs), "broken Cookie header")
            self.assertLessEqual(len(header), COOKIE_HEADER_BOUND)
            sent = cookies_of(request)
            self.assertEqual(len(sent), len(pairs), "a cookie name twice")
            self.assertEqual({k: v for k, v in sent.items() if k in LOGIN_COOKIES}, LOGIN_COOKIES)
            self.assertEqual([k for k in sent if k.startswith(foreign_prefix)], [], "another site's cookies sent")
        self.assertEqual(self.box_lines(box), 2)
        self.dismiss(box)
        return requests

    def test_hostile_pages(self):
        self.start()
        rows = {
            "window.open in a loop on load": ("按钮1", page("", OPEN_LOOP)),
            "window.open in a loop on a click": ("按钮1", page("onclick=\"%s\"" % OPEN_LOOP)),
            "redirect for ever by 302": ("按钮6", {"redirect": "http://baike.soso.com/mySet.htm"}),
            "redirect for ever by script": ("按钮6", script_redirect("/mySet.htm")),
            "body never ends": ("按钮1", dict(page(""), stall_after=100, stall=600)),
            "1000 Set-Cookie for the log-in's site": ("按钮1", header_cookies(".qq.com")),
            "1000 script cookies for another site": ("按钮6", page("", SCRIPT_COOKIES)),
        }
        self.routes({})
        self.reveal()
        for row, (button, route) in rows.items():
            with self.subTest(row):
                _, host, path = PAGE_BUTTONS[button]
                desktop_before = len(self.desktop.opened())
                after = self.open_hostile(button, route)
                if "click" in row:
                    self.assertTrue(th.wait_until(lambda: self.browser.screenshot().pixel(*CLICK_AT) == PAINTED, 10),
                                    "the page was never drawn")
                    self.browser.activate()
                    self.browser.click(*CLICK_AT)
                if "window.open" in row:
                    self.assertTrue(th.wait_until(lambda: len(self.desktop.opened()) > desktop_before, 10),
                                    "the page's window.open went nowhere")
                    time.sleep(1.5)
                    handed = self.desktop.opened()[desktop_before:]
                    self.assertLessEqual(len(handed), DESKTOP_BOUND, "the desktop got a flood")
                    self.assertTrue(all(a.startswith("http://mail.qq.com/popup") for a in handed), handed)
                    self.assertEqual([r["target"] for r in self.hostile_requests(0, "/popup")], [],
                                     "the program's engine loaded a popup itself")
                elif "redirect" in row:
                    time.sleep(2)
                elif "never ends" in row:
                    time.sleep(1)
                    self.assertEqual([r["outcome"] for r in self.hostile_requests(after, path)], [None])
                elif "Set-Cookie" in row:
                    time.sleep(1)
                else:
                    self.assertTrue(self.harness.server.wait_requests(
                        1, REQUEST_TIMEOUT, lambda r: r["seq"] > after and r["target"] == "/cookies-set"),
                        "the page's script never set its cookies")
                self.assert_at_most_two_windows(row)
                if "cookie" in row.lower():
                    self.check_cookies_after(row)
                self.close_browser(row)
                if "redirect" in row:
                    # Nothing more of the loop once the window is gone.
                    count = len(self.hostile_requests(after, path))
                    time.sleep(1)
                    self.assertEqual(len(self.hostile_requests(after, path)), count, "the loop went on")
                self.routes({})
                self.reveal()
                self.assert_at_most_two_windows(row + ", launcher button")
        print("desktop got %d addresses in all" % len(self.desktop.opened()))

    def check_cookies_after(self, row):
        # The log-in again: its cookies are the newest the browser holds.
        self.reveal()
        requests = self.assert_press_sends_what_belongs("按钮1", "scripted" if "another" in row else "none")
        print("%s: %d cookies sent" % (row, len(cookies_of(requests[0]))))


if __name__ == "__main__":
    th.main()
