"""Programs of an end-to-end test: starting them, waiting on them, and the
paths of the binaries under test (tarnelo_harness re-exports all of it)."""

import ctypes
import os
import signal
import subprocess
import time
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
X11_SESSION = os.path.join(HERE, "..", "..", "scripts", "x11session.sh")
SKIP_RETURN_CODE = 77
NAME_PREFIX = "tarnelo-e2e-"


class Skip(Exception):
    """The machine cannot host the test (no namespace, no display)."""


@dataclass
class Paths:
    tarnelo: str = os.environ.get("TARNELO_BIN", "")
    list_hosts: str = os.environ.get("TARNELO_LIST_HOSTS", "")
    placewatch: str = os.environ.get("TARNELO_PLACEWATCH", "")
    server: str = os.path.join(HERE, "httpserver.py")


paths = Paths()


# ---------------------------------------------------------------- processes

def _die_with_parent():
    # A test killed by CTest's timeout must not leave its servers running.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def run(argv, check=True, timeout=30, **kwargs):
    """Runs a short command and returns its CompletedProcess, output as text with
    line ends kept (\r\n stays \r\n) and undecodable bytes as U+FFFD."""
    result = subprocess.run(argv, capture_output=True, timeout=timeout, **kwargs)
    result.stdout = result.stdout.decode("utf-8", "replace")
    result.stderr = result.stderr.decode("utf-8", "replace")
    if check and result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), result.returncode, result.stderr.strip()))
    return result


def wait_until(probe, timeout, interval=0.05):
    """Calls probe() until it returns something true or time runs out; returns the last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def lines_of(path):
    """The whitespace-separated words of a file, none when it does not exist yet."""
    try:
        with open(path) as f:
            return f.read().split()
    except FileNotFoundError:
        return []


class StandInDesktop:
    """An xdg-open that records each address the program hands to the desktop,
    one per line, in place of starting a browser. env() puts it first on PATH."""

    SCRIPT = "#!/bin/sh\nprintf '%%s\\n' \"$1\" >> %s\n"

    def __init__(self, workdir):
        self.log = os.path.join(workdir, "desktop-opened")
        self.bin = os.path.join(workdir, "bin")
        os.makedirs(self.bin, exist_ok=True)
        program = os.path.join(self.bin, "xdg-open")
        with open(program, "w") as f:
            f.write(self.SCRIPT % self.log)
        os.chmod(program, 0o755)

    def env(self):
        return {"PATH": self.bin + ":" + os.environ.get("PATH", "/usr/bin:/bin")}

    def opened(self):
        return lines_of(self.log)


class Process:
    """A program started inside the namespace; its output goes to files."""

    def __init__(self, argv, workdir, label):
        self.stdout_path = os.path.join(workdir, label + ".stdout")
        self.stderr_path = os.path.join(workdir, label + ".stderr")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.popen = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                          preexec_fn=_die_with_parent)
        # ip netns exec and env both exec in place: this is the program's own pid.
        self.pid = self.popen.pid

    def wait(self, timeout):
        """The exit code (negative: killed by that signal), or None if still running."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self.popen.poll() is None

    def stdout(self):
        with open(self.stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        if self.running():
            self.popen.terminate()
            if self.wait(3) is None:
                self.popen.kill()
                self.popen.wait()
