"""What Tarnelo's end-to-end tests stand on.

Every service host of the program is a real public name, and no test may
reach the internet. So each test gets a network namespace of its own that has
nothing but loopback and a private address with no route: an /etc/hosts for
it (ip netns exec binds /etc/netns/NS/hosts over /etc/hosts) maps every host
that tarnelo_list_hosts prints to 127.0.0.1, httpserver.py answers on port 80
inside it, and the real tarnelo binary runs inside it too, drawing on the
test's X display (the file socket /tmp/.X11-unix/XN is shared; abstract
sockets are not).

A test:

    import tarnelo_harness as th

    class LauncherTest(th.TestCase):          # one fresh namespace per test
        def test_closes_on_esc(self):
            app = self.harness.start_tarnelo()
            window = self.harness.wait_window("^Tarnelo$", app)
            self.assertEqual(window.geometry().frame, th.Rect(330, 125, 363, 517))
            window.key("Escape")
            self.assertEqual(app.wait(5), 0)

    if __name__ == "__main__":
        th.main()

Tests that cannot have a namespace (not root, or ip netns fails) are skipped
with the reason; th.main() then exits with 77, which CTest counts as skipped.
"""

import argparse
import faulthandler
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
import weakref

# The parts, re-exported so that tests name everything as th.<name>.
from harness_display import Display, Geometry, Image, PlaceWatch, PrivateDisplay, Rect, Sighting, Window  # noqa: F401
from harness_namespace import AccessibilityBus, HttpServer, Namespace, sweep_stale_namespaces  # noqa: F401
from harness_process import (HERE, NAME_PREFIX, SKIP_RETURN_CODE, X11_SESSION, Paths, Process, Skip,  # noqa: F401
                             StandInDesktop, lines_of, paths, run, wait_until)


# ---------------------------------------------------------------- one test's world

PASSED_THROUGH = re.compile(r"^(QT_|QTWEBENGINE_|ASAN_|UBSAN_|LSAN_|LANG$|LC_)")


class Harness:
    """One test's namespace, HTTP server and the programs started in it."""

    def __init__(self, display=None):
        """On the test's DISPLAY, or on `display` (a Display) when given."""
        if display is None:
            name = os.environ.get("DISPLAY", "")
            if not name:
                raise Skip("no X display: run through scripts/run-tests.sh, which starts Xvfb + openbox")
            display = Display(name)
        self.display = display
        self.workdir = tempfile.mkdtemp(prefix="tarnelo-e2e-")
        self.processes = []
        _open_harnesses.add(self)
        self.hosts = self._list_hosts()
        self.namespace = None
        self.server = None
        try:
            self.namespace = Namespace(self.hosts)
            self.server = HttpServer(self.namespace, self.workdir, self.environment())
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _list_hosts():
        if not paths.list_hosts:
            raise RuntimeError("tarnelo_list_hosts not given (--list-hosts or TARNELO_LIST_HOSTS)")
        hosts = run([paths.list_hosts]).stdout.split()
        if not hosts:
            raise RuntimeError("tarnelo_list_hosts printed no host")
        return hosts

    def environment(self, overrides=None):
        """The environment of programs in the namespace: a private HOME (so the web
        profile starts empty), the display, Qt's switches; overrides last (None removes)."""
        home = os.path.join(self.workdir, "home")
        runtime = os.path.join(self.workdir, "runtime")
        for d in (home, runtime):
            os.makedirs(d, mode=0o700, exist_ok=True)
        env = {k: v for k, v in os.environ.items() if PASSED_THROUGH.match(k)}
        env.update(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=home, XDG_RUNTIME_DIR=runtime,
                   DISPLAY=self.display.name, TMPDIR=self.workdir)
        env.setdefault("LANG", "C.UTF-8")
        # Each page that fails to load is named, with the engine's error, in the
        # stderr that a failing test shows, and so is what each window's
        # placement saw and asked for.
        env.setdefault("QT_LOGGING_RULES", "tarnelo.page.info=true;tarnelo.placement.debug=true")
        for key, value in (overrides or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def start(self, argv, env=None, label=None):
        """Any program inside the namespace."""
        label = label or "%s-%d" % (os.path.basename(argv[0]), len(self.processes))
        process = Process(self.namespace.command(argv, self.environment(env)), self.workdir, label)
        self.processes.append(process)
        return process

    def start_tarnelo(self, args=(), env=None):
        """The real binary, with command-line args and environment overrides."""
        if not paths.tarnelo or not os.path.exists(paths.tarnelo):
            raise RuntimeError("tarnelo binary not found (--tarnelo or TARNELO_BIN): %r" % paths.tarnelo)
        return self.start([paths.tarnelo] + list(args), env, "tarnelo-%d" % len(self.processes))

    def in_namespace(self, argv, timeout=30, env=None):
        """Runs a short command inside the namespace; returns its CompletedProcess."""
        return run(self.namespace.command(argv, self.environment(env)), check=False, timeout=timeout)

    def wait_window(self, name_regex, process=None, timeout=30):
        """The first visible window whose name matches (of that process, if given).
        Fails at once, with the process's stderr, if the process ends first."""
        if process is None:
            return self.display.wait_window(name_regex, None, timeout)
        found = wait_until(lambda: self.display.find_windows(name_regex, process.pid) or not process.running(),
                           timeout, 0.1)
        if found is True or not found:
            others = ["%d of pid %s%s" % (w.id, self.display.x("xdotool", "getwindowpid", str(w.id),
                                                               check=False).stdout.strip() or "unknown",
                                            "" if w.id in [v.id for v in self.display.find_windows(name_regex)]
                                            else ", not viewable")
                      for w in self.display.find_windows(name_regex, visible=False)]
            raise AssertionError("no window named %r of pid %d: %s (windows of that name: %s); stderr:\n%s" % (
                name_regex, process.pid, "it exited with %s" % process.wait(0) if found is True
                else "none appeared within %s s" % timeout, ", ".join(others) or "none", process.stderr()[-4000:]))
        return found[0]

    def save_screenshot(self, name):
        """Keeps a picture of the screen for a person to look at; returns its path."""
        directory = os.environ.get("TARNELO_ARTIFACTS", os.getcwd())
        path = os.path.join(directory, name + ".png")
        self.display.screenshot().save_png(path)
        return path

    def close(self):
        for process in reversed(self.processes):
            process.stop()
        if self.server:
            self.server.stop()
        if self.namespace:
            self.namespace.delete()
        if not os.environ.get("TARNELO_KEEP"):
            shutil.rmtree(self.workdir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# What the watchdog reports on when a test runs long (see main()).
_open_harnesses = weakref.WeakSet()


def _report_running_long(seconds):
    """Shortly before CTest kills a test that has run out of time, says where it
    waits: every thread's stack, the stderr of each program still running, and
    a picture of the screen. Otherwise the kill leaves no trace of the cause."""
    print("\n*** still running after %d s; where each thread is:" % seconds, file=sys.stderr, flush=True)
    faulthandler.dump_traceback(file=sys.stderr, all_threads=True)
    for harness in list(_open_harnesses):
        for process in harness.processes:
            if process.running():
                print("*** stderr of %s (still running):\n%s" % (os.path.basename(process.stderr_path),
                                                                  process.stderr()[-3000:]), file=sys.stderr)
        try:
            name = "running-long-%d" % os.getpid()
            print("*** the screen: %s" % harness.save_screenshot(name), file=sys.stderr)
        except (OSError, subprocess.SubprocessError) as error:
            print("*** no screenshot: %s" % error, file=sys.stderr)
    sys.stderr.flush()


def _start_watchdog():
    """TARNELO_TEST_TIMEOUT is the test's CTest time-out, in seconds."""
    try:
        timeout = int(os.environ.get("TARNELO_TEST_TIMEOUT", ""))
    except ValueError:
        return
    seconds = max(timeout - 15, timeout * 3 // 4)
    timer = threading.Timer(seconds, _report_running_long, args=(seconds,))
    timer.daemon = True
    timer.start()


class TestCase(unittest.TestCase):
    """Gives every test self.harness, a fresh Harness, closed after the test."""

    def setUp(self):
        try:
            self.harness = Harness()
        except Skip as reason:
            self.skipTest(str(reason))
        self.addCleanup(self.harness.close)


def main():
    """Runs the calling script's tests. Exit code 0: all passed; 77: every test
    was skipped; 1: something failed."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--tarnelo", default=paths.tarnelo)
    parser.add_argument("--list-hosts", default=paths.list_hosts)
    known, rest = parser.parse_known_args()
    paths.tarnelo, paths.list_hosts = known.tarnelo, known.list_hosts
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    # Progress lines reach the log even when the test is killed.
    sys.stdout.reconfigure(line_buffering=True)
    _start_watchdog()

    program = unittest.main(module="__main__", argv=[sys.argv[0], "-v"] + rest, exit=False)
    result = program.result
    for test, reason in result.skipped:
        print("SKIPPED %s: %s" % (test.id(), reason))
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun == 0:
        print("no test ran")
        sys.exit(1)
    if len(result.skipped) == result.testsRun:
        sys.exit(SKIP_RETURN_CODE)
    sys.exit(0)
