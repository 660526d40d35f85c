#!/usr/bin/env python3
"""A whole session of the real program leaves nothing on disk and nothing
running: started with its home and every XDG folder fresh and empty, a log-in
in the embedded browser, all three actions and Esc on both windows leave those
folders empty, no process of the program (the main one and the web engine's
helpers, followed by strace -f) opens a path for writing, creates, renames or
makes a directory outside the kernel's own file systems, none starts another
program than the engine's helpers, and none is left running afterwards.

The session runs twice: without a session bus (DBUS_SESSION_BUS_ADDRESS unset,
where libdbus would "autolaunch" one through dbus-launch, writing
~/.dbus/session-bus/ and leaving a dbus-daemon behind), and with one (a D-Bus
session of the test's own with the accessibility bus on it, as on a desktop)."""

import os
import re

import tarnelo_harness as th
from actionsession import (ACTIONS, BROWSER, LAUNCHER, LOGIN_COOKIES, PASSES, START_TIMEOUT, ActionSession, Traced,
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
CALL = re.compile(r'^(\d+)\s+(open|openat|creat|rename|mkdir|execve)\((?:AT_FDCWD, |\d+<[^>]*>, |\d+, )?"([^"]*)"(.*)$')
# The programs a session may start: the program itself and the engine's helpers.
STARTED = re.compile(r"(^|/)(tarnelo|QtWebEngineProcess)$")
WRITING = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND")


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
            if call == "execve" or (call in ("open", "openat") and not WRITING.search(rest.split(")", 1)[0])):
                continue
            found.append((call, path, rest.strip()))
    return found


def started(trace_path):
    """Every program a process of the session started (execve, successful or not)."""
    with open(trace_path, errors="replace") as f:
        return [m.group(3) for m in map(CALL.match, f) if m and m.group(2) == "execve"]


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "(gone)"


def leftovers(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder)
                  for d, dirs, files in os.walk(folder) for n in dirs + files)


class NothingOnDiskTest(ActionSession):

    def test_session_writes_nothing(self):
        rows = {
            "without a session bus": lambda: {"DBUS_SESSION_BUS_ADDRESS": None},
            "with a session bus": lambda: th.AccessibilityBus(self.harness).env(),
        }
        for row, bus_env in rows.items():
            with self.subTest(row):
                self.run_session(row.replace(" ", "-"), bus_env())

    def run_session(self, name, bus_env):
        fresh = os.path.join(self.harness.workdir, name)
        env = dict(bus_env)
        for folder in FOLDERS:
            env[folder] = os.path.join(fresh, folder.lower())
            os.makedirs(env[folder], mode=0o700)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = os.environ.get("QTWEBENGINE_DISABLE_SANDBOX", "1")
        trace = os.path.join(self.harness.workdir, name + ".trace")
        # --seccomp-bpf: the processes stop only at the calls traced, not at each one.
        argv = ["strace", "-f", "--seccomp-bpf", "-qq", "-e", "trace=open,openat,creat,rename,mkdir,execve",
                "-o", trace, th.paths.tarnelo]
        before = set(self.harness.namespace.pids())
        self.app = Traced(self.harness.start(argv, env, "tarnelo-" + name))
        self.launcher = self.harness.wait_window(LAUNCHER, self.app, timeout=START_TIMEOUT * 2)
        self.reveals = 0

        self.routes({route_key(action): {"body": lines_body(1)} for action in ACTIONS})
        browser = self.reveal()
        for action in ACTIONS:
            lines, requests, _ = self.press_and_read(action)
            self.assertEqual(lines, 1)
            self.assertEqual([cookies_of(r) for r in requests], [LOGIN_COOKIES] * PASSES)
        browser.key("Escape")
        self.assertTrue(th.wait_until(lambda: not browser.exists(), 5), "Esc left the browser window open")
        self.launcher.key("Escape")
        ended = th.wait_until(lambda: not os.path.exists("/proc/%d" % self.app.pid), 20)
        self.assertTrue(ended, "still running 20 s after Esc; stderr:\n" + self.app.stderr()[-3000:])
        # strace ends once every process it follows has ended.
        code = self.app.wait(5)

        def left():
            return set(self.harness.namespace.pids()) - before
        th.wait_until(lambda: not left(), 5)
        self.assertEqual([command_line(p) for p in left()], [], "left running")
        self.assertEqual(code, 0, "exit code; stderr:\n" + self.app.stderr()[-3000:])

        for folder in FOLDERS:
            self.assertEqual(leftovers(env[folder]), [], "%s is not empty" % folder)
        written = [w for w in writes(trace) if not w[1].startswith(ALLOWED)
                   and not (w[0] == "mkdir" and w[1] == env["XDG_RUNTIME_DIR"] and RUNTIME_DIR_CHECK in w[2])]
        self.assertEqual(written, [], "opened for writing")
        programs = started(trace)
        # Else the trace would be empty, not clean: it followed the engine's helpers too.
        self.assertTrue(any(p.endswith("/QtWebEngineProcess") for p in programs), "no helper in the trace")
        self.assertEqual([p for p in programs if not STARTED.search(p)], [], "programs started")


if __name__ == "__main__":
    th.main()
