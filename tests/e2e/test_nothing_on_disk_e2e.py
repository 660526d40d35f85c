#!/usr/bin/env python3
"""A whole session of the real program leaves nothing on disk: started with
its home and every XDG folder fresh and empty, a log-in in the embedded
browser, all three actions and Esc on both windows leave those folders empty,
and no process of the program (the main one and the web engine's helpers,
followed by strace -f) opens a path for writing, creates, renames or makes a
directory outside the kernel's own file systems."""

import os
import re

import tarnelo_harness as th
from actionsession import (ACTIONS, BROWSER, LAUNCHER, LOGIN_COOKIES, PASSES, START_TIMEOUT, ActionSession,
                           cookies_of, lines_body, route_key)

FOLDERS = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR")
# The kernel's own file systems: devices (/dev/shm is where the engine shares
# memory between its processes, /dev/null and the tty), process and system
# information. Nothing there outlives the program.
ALLOWED = ("/dev/", "/proc/", "/sys/")
# Qt makes sure that XDG_RUNTIME_DIR exists (QStandardPaths' runtime location)
# with a mkdir that creates it only when it is missing; here it exists, so the
# call fails with EEXIST and writes nothing.
RUNTIME_DIR_CHECK = "= -1 EEXIST"
CALL = re.compile(r'^(\d+)\s+(open|openat|creat|rename|mkdir)\((?:AT_FDCWD, |\d+<[^>]*>, |\d+, )?"([^"]*)"(.*)$')
WRITING = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND")


class Traced:
    """The program under strace -f: the windows belong to the traced child, so
    its pid is the one the session looks for."""

    def __init__(self, process):
        self.process = process
        children = th.wait_until(lambda: self._children(process.pid), 10)
        self.pid = children[0] if children else process.pid

    @staticmethod
    def _children(pid):
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                return [int(c) for c in f.read().split()]
        except OSError:
            return []

    def __getattr__(self, name):
        return getattr(self.process, name)


def writes(trace_path):
    """(call, path, rest) of every call that would write: any rename or mkdir,
    and opens with a writing flag, successful or not."""
    found = []
    with open(trace_path, errors="replace") as f:
        for line in f:
            match = CALL.match(line)
            if not match:
                continue
            _, call, path, rest = match.groups()
            if call in ("open", "openat") and not WRITING.search(rest.split(")", 1)[0]):
                continue
            found.append((call, path, rest.strip()))
    return found


def leftovers(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder)
                  for d, dirs, files in os.walk(folder) for n in dirs + files)


class NothingOnDiskTest(ActionSession):

    def test_session_writes_nothing(self):
        fresh = os.path.join(self.harness.workdir, "fresh")
        env = {}
        for name in FOLDERS:
            env[name] = os.path.join(fresh, name.lower())
            os.makedirs(env[name], mode=0o700)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = os.environ.get("QTWEBENGINE_DISABLE_SANDBOX", "1")
        trace = os.path.join(self.harness.workdir, "trace")
        argv = ["strace", "-f", "-qq", "-e", "trace=open,openat,creat,rename,mkdir", "-o", trace, th.paths.tarnelo]
        self.app = Traced(self.harness.start(argv, env, "tarnelo-traced"))
        self.launcher = self.harness.wait_window(LAUNCHER, self.app, timeout=START_TIMEOUT * 2)
        self.reveals = 0

        self.routes({route_key(name): {"body": lines_body(1)} for name in ACTIONS})
        browser = self.reveal()
        for name in ACTIONS:
            lines, requests, _ = self.press_and_read(name)
            self.assertEqual(lines, 1)
            self.assertEqual([cookies_of(r) for r in requests], [LOGIN_COOKIES] * PASSES)
        browser.key("Escape")
        self.assertTrue(th.wait_until(lambda: not browser.exists(), 5), "Esc left the browser window open")
        self.launcher.key("Escape")
        self.assertEqual(self.app.wait(20), 0, "exit code; stderr:\n" + self.app.stderr()[-3000:])

        for name in FOLDERS:
            with self.subTest(name):
                self.assertEqual(leftovers(env[name]), [], "%s is not empty" % name)
        written = [w for w in writes(trace) if not w[1].startswith(ALLOWED)
                   and not (w[0] == "mkdir" and w[1] == env["XDG_RUNTIME_DIR"] and RUNTIME_DIR_CHECK in w[2])]
        self.assertEqual(written, [], "opened for writing")


if __name__ == "__main__":
    th.main()
