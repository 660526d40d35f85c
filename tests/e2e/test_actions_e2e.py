#!/usr/bin/env python3
"""The three action buttons of the real program from the outside: a log-in in
the embedded browser, then a press sends its fixed GET seven times, one at a
time and more than half a second apart, with every cookie of the log-in, and
ends in one box "信息：" with the seventh answer's text; cookies that the
answers set or expire reach the browser; presses and closes during the waits
nest or end the program as a person would expect. Broken and hostile answers
are the business of test_hostile_server_e2e.py.

The box's text is read from the screen by its lines: every answer is made of a
distinctive number of short lines, and the box shows as many bands of ink
above its OK button as its text has lines."""

import os
import time

import tarnelo_harness as th
from actionsession import (ACTIONS, BOX, GUIDE_BUTTON, LOGIN_COOKIES, PASS_WAIT, PASSES, PRESS_TIMEOUT,
                           REQUEST_TIMEOUT, USER_AGENT, ActionSession, cookies_of, gbk, header_names, lines_body,
                           numbered_answers, route_key)


class ActionTest(ActionSession):

    def test_press_sends_seven_requests_with_the_login(self):
        self.start()
        self.routes({route_key(name): numbered_answers(name) for name in ACTIONS})
        self.reveal()
        for name, (_, host, target) in ACTIONS.items():
            with self.subTest(name):
                after = self.last_seq()
                self.press(name)
                box, seen, requests = self.watch_for_box(name, after)
                self.assert_seven_passes(requests, seen)
                for request in requests:
                    self.assertEqual(request["request_line"], "GET %s HTTP/1.0" % target)
                    self.assertEqual(header_names(request), ["Accept", "Cookie", "Host", "User-Agent"],
                                     request["headers"])
                    self.assertIn("Host: " + host, request["headers"])
                    self.assertIn("User-Agent: " + USER_AGENT, request["headers"])
                    self.assertIn("Accept: */*", request["headers"])
                    self.assertEqual(cookies_of(request), LOGIN_COOKIES)
                others = [r["request_line"] for r in self.harness.server.requests()
                          if r["seq"] > after and r not in requests]
                self.assertEqual(others, [], "other requests during the press")
                self.assertEqual(self.box_lines(box), PASSES, "the box shows another answer than the seventh")
                self.assertEqual(len(self.boxes()), 1)
                self.dismiss(box)
                time.sleep(1)
                self.assertEqual(self.boxes(), [], "a second box came")
                self.assertEqual(len(self.requests_of(name, after)), PASSES, "requests after the box")

        with self.subTest("cookies from the answers reach the browser"):
            first = {"body": "cookies set", "headers": [
                ["Set-Cookie", "fromaction=1; Domain=.qq.com; Path=/"],
                ["Set-Cookie", "session_cookie=; Domain=.qq.com; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT"]]}
            self.routes({route_key("按钮2", with_query=True): {"sequence": [first, {"body": "ok"}]}})
            lines, requests, _ = self.press_and_read("按钮2")
            self.assertEqual(lines, 1)
            expected = dict(LOGIN_COOKIES, fromaction="1")
            del expected["session_cookie"]
            self.assertEqual(cookies_of(requests[0]), LOGIN_COOKIES)
            for request in requests[1:]:
                self.assertEqual(cookies_of(request), expected, "pass %d" % request["seq"])
            # The browser's next page request to a qq.com host.
            _, rect, host, target = GUIDE_BUTTON
            after = self.last_seq()
            self.click_launcher(rect)
            page = self.harness.server.wait_requests(
                1, REQUEST_TIMEOUT, lambda r: r["seq"] > after and ("Host: " + host) in r["headers"])
            self.assertTrue(page, "no page request after the press")
            self.assertEqual(page[0]["target"], target)
            self.assertEqual(cookies_of(page[0]), expected)

    def test_box_shows_the_last_answer(self):
        self.start()
        rows = {
            "empty answers": ({"body": ""}, 0),
            "404 page as text": ({"status": 404, "content_type": "text/html", "body":
                                  "<html>\n<head><title>404 Not Found</title></head>\n<body>\n"
                                  "<h1>Not Found</h1>\n</body>\n</html>"}, 6),
            "GBK text": ({"body_base64": gbk("|图标点亮成功！|\n|恭喜你获得QQ播客图标|")}, 2),
        }
        self.reveal(login=False)
        for row, (route, lines) in rows.items():
            with self.subTest(row):
                self.routes({route_key("按钮3"): route})
                after = self.last_seq()
                self.press("按钮3")
                box, seen, requests = self.watch_for_box("按钮3", after)
                self.assert_seven_passes(requests, seen)
                self.assertEqual(self.box_lines(box), lines)
                if row == "GBK text":
                    self.save_box(box, "e2e_actions_gbk")
                elif row.startswith("404"):
                    self.save_box(box, "e2e_actions_404")
                self.dismiss(box)
                self.still_working(row)

        with self.subTest("no server listening"):
            self.harness.server.stop()
            started = time.monotonic()
            self.press("按钮3")
            box = self.harness.wait_window(BOX, self.app, timeout=PRESS_TIMEOUT)
            self.assertGreater(time.monotonic() - started, PASSES * PASS_WAIT, "the box came before seven waits")
            self.assertEqual(self.box_lines(box), 0)
            self.dismiss(box)
            os.remove(os.path.join(self.harness.workdir, "server-ready"))
            self.harness.server = th.HttpServer(self.harness.namespace, self.harness.workdir,
                                                self.harness.environment())
            self.still_working("server back")

    def test_press_during_a_wait_runs_nested(self):
        self.start()
        outer = {"sequence": [{"body": lines_body(1)}, {"body": lines_body(1), "delay": 1.0}]
                 + [{"body": lines_body(1)}] * 4 + [{"body": lines_body(4)}]}
        inner = {"sequence": [{"body": lines_body(1)}] * 6 + [{"body": lines_body(2)}]}
        self.routes({route_key("按钮1"): outer, route_key("按钮3"): inner})
        self.reveal()
        after = self.last_seq()
        self.press("按钮1")
        second = self.harness.server.wait_requests(2, REQUEST_TIMEOUT,
                                                   lambda r: r["seq"] > after and r["route"] == route_key("按钮1"))
        self.assertEqual(len(second), 2)
        # Taken while the second answer is held back: the wait after it runs 按钮3.
        self.press("按钮3", activate=False)

        box, seen, nested = self.watch_for_box("按钮3", after)
        self.assert_seven_passes(nested, seen)
        hosts = [r["route"] for r in self.harness.server.requests() if r["seq"] > after]
        self.assertEqual(hosts, [route_key("按钮1")] * 2 + [route_key("按钮3")] * PASSES)
        self.assertEqual(self.box_lines(box), 2, "the first box is not 按钮3's")
        dismissed = self.dismiss(box)

        box, seen, resumed = self.watch_for_box("按钮1", after)
        self.assert_seven_passes(resumed, seen)
        self.assertGreater(resumed[2]["start_mono"], dismissed, "按钮1 went on before 按钮3's box was closed")
        hosts = [r["route"] for r in self.harness.server.requests() if r["seq"] > after]
        self.assertEqual(hosts, [route_key("按钮1")] * 2 + [route_key("按钮3")] * PASSES + [route_key("按钮1")] * 5)
        self.assertEqual(self.box_lines(box), 4, "the second box is not 按钮1's")
        self.dismiss(box)
        self.still_working("after the nested press")

    def test_closing_browser_during_a_wait(self):
        self.start()
        held = {"sequence": [{"body": lines_body(1)}] * 2 + [{"body": lines_body(1), "delay": 1.0}]
                + [{"body": lines_body(1)}] * 3 + [{"body": lines_body(3)}]}
        self.routes({route_key("按钮1"): held, route_key("按钮3"): numbered_answers()})
        browser = self.reveal()
        after = self.last_seq()
        self.press("按钮1")
        self.harness.server.wait_requests(3, REQUEST_TIMEOUT,
                                          lambda r: r["seq"] > after and r["route"] == route_key("按钮1"))
        # Esc while the third answer is held back closes the window in the wait after it.
        browser.key("Escape")
        self.assertTrue(th.wait_until(lambda: not browser.exists(), 5), "Esc left the browser window open")
        box, seen, requests = self.watch_for_box("按钮1", after)
        self.assert_seven_passes(requests, seen)
        self.assertEqual(self.box_lines(box), 3)
        self.dismiss(box)
        self.assertFalse(browser.exists())

        self.still_working("browser closed during a wait")
        lines, requests, _ = self.press_and_read("按钮3")
        self.assertEqual(lines, PASSES)
        self.assertEqual([cookies_of(r) for r in requests], [LOGIN_COOKIES] * PASSES)
        self.assert_running("after a press in the new browser window")

    def test_closing_launcher_during_a_wait_ends_process(self):
        self.start()
        held = {"sequence": [{"body": lines_body(1)}] * 2 + [{"body": lines_body(1), "delay": 1.5}]
                + [{"body": lines_body(1)}]}
        self.routes({route_key("按钮2"): held})
        self.reveal(login=False)
        after = self.last_seq()
        self.press("按钮2")
        self.harness.server.wait_requests(2, REQUEST_TIMEOUT,
                                          lambda r: r["seq"] > after and r["route"] == route_key("按钮2"))
        # The focus moves during the wait after the second pass; Esc goes in
        # while the third answer is held back, and is read in the wait after it.
        self.launcher.activate()
        self.harness.server.wait_requests(3, REQUEST_TIMEOUT,
                                          lambda r: r["seq"] > after and r["route"] == route_key("按钮2"))
        self.assertEqual(self.boxes(), [])
        self.launcher.key("Escape")
        code = self.app.wait(5)
        self.assertIsNotNone(code, "still running 5 s after Esc to the launcher")
        self.assertEqual(code, 0, "exit code; stderr:\n" + self.app.stderr()[-3000:])
        time.sleep(PASS_WAIT * 2)
        self.assertEqual(len(self.requests_of("按钮2", after)), 3, "requests after the launcher closed")
        self.assertEqual(self.harness.display.find_windows(BOX), [], "a box outlived the program")


if __name__ == "__main__":
    th.main()
