"""The X side of an end-to-end test: the shared display, its windows as a
person sees and drives them, screenshots, and private X servers with a chosen
window manager (tarnelo_harness re-exports all of it)."""

import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import zlib
from dataclasses import dataclass

from harness_process import X11_SESSION, _die_with_parent, paths, run, wait_until


def display_number_taken(number):
    """Whether an X server holds display `number`: its lock file, its socket
    file, or its abstract socket, which belongs to the network namespace and so
    is seen from a chroot whose /tmp is another."""
    if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
        return True
    try:
        with open("/proc/net/unix", encoding="ascii", errors="replace") as f:
            return any(line.rstrip().endswith(" @/tmp/.X11-unix/X%d" % number) for line in f)
    except OSError:
        return False


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int


@dataclass(frozen=True)
class Geometry:
    client: Rect          # the program's own window, absolute screen coordinates
    frame: Rect           # the same with the window manager's frame around it
    extents: tuple        # (left, right, top, bottom) of that frame


class Image:
    """RGB pixels of a screenshot."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6":
            raise ValueError("not a binary PPM")
        pixels = data[pos + 1:]
        if maxval > 255:
            pixels = bytes(pixels[i] for i in range(0, len(pixels), 2))
        return cls(width, height, pixels[:width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, rect):
        rows = [self.rgb[((rect.y + r) * self.width + rect.x) * 3:((rect.y + r) * self.width + rect.x + rect.width) * 3]
                for r in range(rect.height)]
        return Image(rect.width, rect.height, b"".join(rows))

    def save_png(self, path):
        raw = b"".join(b"\0" + self.rgb[r * self.width * 3:(r + 1) * self.width * 3] for r in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class Display:
    """The test's X display (DISPLAY of the test process, shared by all tests)."""

    def __init__(self, name):
        self.name = name
        self.env = dict(os.environ, DISPLAY=name)

    def x(self, *argv, check=True, timeout=30):
        return run(list(argv), check=check, timeout=timeout, env=self.env)

    def find_windows(self, name_regex, pid=None, visible=True):
        """Window ids whose name matches, optionally only those of one process."""
        argv = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--name", name_regex]
        ids = [int(w) for w in self.x(*argv, check=False).stdout.split()]
        if pid is not None:
            ids = [w for w in ids if self.x("xdotool", "getwindowpid", str(w), check=False).stdout.strip() == str(pid)]
        return [Window(self, w) for w in ids]

    def wait_window(self, name_regex, pid=None, timeout=30, visible=True):
        found = wait_until(lambda: self.find_windows(name_regex, pid, visible), timeout, 0.1)
        if not found:
            raise AssertionError("no window named %r%s appeared within %s s"
                                 % (name_regex, "" if pid is None else " of pid %d" % pid, timeout))
        return found[0]

    def screenshot(self, rect=None):
        """The screen as a person sees it (or the rectangle rect of it)."""
        data = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                              capture_output=True, env=self.env, timeout=30, check=True).stdout
        image = Image.from_ppm(data)
        return image.crop(rect) if rect else image

    def screen_size(self):
        match = re.search(r"dimensions:\s+(\d+)x(\d+)", self.x("xdpyinfo").stdout)
        return int(match.group(1)), int(match.group(2))


class Window:
    def __init__(self, display, wid):
        self.display, self.id = display, wid

    def __repr__(self):
        return "Window(0x%x)" % self.id

    def exists(self):
        return self.display.x("xwininfo", "-id", str(self.id), check=False).returncode == 0

    def name(self):
        return self.display.x("xdotool", "getwindowname", str(self.id)).stdout.rstrip("\n")

    def pid(self):
        return int(self.display.x("xdotool", "getwindowpid", str(self.id)).stdout)

    def property(self, atom):
        """xprop's text for one property of the window, or None if it is not set."""
        out = self.display.x("xprop", "-id", str(self.id), atom, check=False).stdout
        return None if "not found" in out or "no such atom" in out or "=" not in out else out.split("=", 1)[1].strip()

    def geometry(self):
        info = self.display.x("xwininfo", "-id", str(self.id)).stdout

        def field(label):
            return int(re.search(r"%s:\s+(-?\d+)" % label, info).group(1))
        client = Rect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))
        value = self.property("_NET_FRAME_EXTENTS")
        left, right, top, bottom = (int(v) for v in value.split(",")) if value else (0, 0, 0, 0)
        frame = Rect(client.x - left, client.y - top, client.width + left + right, client.height + top + bottom)
        return Geometry(client, frame, (left, right, top, bottom))

    def activate(self):
        """Gives the window the input focus, as a click on its task-bar button would."""
        self.display.x("xdotool", "windowactivate", "--sync", str(self.id), check=False, timeout=10)
        focused = wait_until(lambda: self.display.x("xdotool", "getwindowfocus", check=False).stdout.strip()
                             == str(self.id), 3)
        if not focused:
            raise AssertionError("%r did not get the input focus" % self)

    def key(self, *keys):
        """Keys as xdotool names them ("Escape", "Tab", "shift+Tab"), typed through
        XTEST into the window after it has the focus, like a person's.
        Not `key --window`: when a press closes the window, xdotool sends the
        release to the dead window, dies on BadWindow and leaves the key held,
        and the server's autorepeat then hits every later window."""
        self.activate()
        self._typed("key", keys)

    def type(self, text):
        self.activate()
        self._typed("type", [text])

    def _typed(self, verb, args):
        result = self.display.x("xdotool", verb, *args, check=False)
        if result.returncode != 0:
            if verb == "key":
                self.display.x("xdotool", "keyup", *args, check=False)
            raise RuntimeError("xdotool %s %s failed: %s" % (verb, " ".join(args), result.stderr.strip()))

    def click(self, x, y, button=1, timeout=10):
        """A real pointer click at (x, y) in the window's client coordinates,
        made once the pointer, moved there, is seen over this window itself:
        on a busy machine another window raised a moment earlier (the browser
        window a button has just brought forward) may still cover the point,
        and would take the click."""
        self.display.x("xdotool", "mousemove", "--window", str(self.id), str(x), str(y))
        first = self.pointer_window()
        if first not in self.holders():
            # Worth knowing when a test fails: a click now would have been lost.
            print("click on %r at %d,%d: the pointer is over window %s; waiting for the window on top"
                  % (self, x, y, first))
        if not wait_until(lambda: self.under_pointer(), timeout):
            raise AssertionError("%r was not on top at %d,%d within %s s: the pointer is over %s"
                                 % (self, x, y, timeout, self.pointer_window()))
        self.display.x("xdotool", "click", str(button))

    def pointer_window(self):
        """The window under the pointer as xdotool reports it: the client window
        it finds there, or the manager's frame around it."""
        out = self.display.x("xdotool", "getmouselocation", "--shell", check=False).stdout
        match = re.search(r"^WINDOW=(\d+)", out, re.M)
        return int(match.group(1)) if match else None

    def holders(self):
        """This window and the windows that hold it up to the root's child (its frame)."""
        chain = [self.id]
        for _ in range(16):
            tree = self.display.x("xwininfo", "-tree", "-id", str(chain[-1]), check=False).stdout
            root = re.search(r"Root window id: (0x[0-9a-f]+)", tree)
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)
            if not root or not parent or parent.group(1) == root.group(1):
                break
            chain.append(int(parent.group(1), 16))
        return chain

    def under_pointer(self):
        return self.pointer_window() in self.holders()

    def screenshot(self, frame=False):
        """What the screen shows of the client area (or of the frame-inclusive rectangle)."""
        geometry = self.geometry()
        return self.display.screenshot(geometry.frame if frame else geometry.client)

    def capture(self):
        """The window's own content, as import -window reads it."""
        data = subprocess.run(["import", "-silent", "-window", str(self.id), "-depth", "8", "ppm:-"],
                              capture_output=True, env=self.display.env, timeout=30, check=True).stdout
        return Image.from_ppm(data)


class PrivateDisplay:
    """An X server of the test's own (Xvfb, WIDTHxHEIGHT) with the window manager
    named (scripts/x11session.sh knows how each one starts; "none" for none) and
    X resources such as Xft.dpi. Ready once the manager has taken over."""

    FIRST_NUMBER = 300

    def __init__(self, screen, wm="openbox", resources=None):
        self.wm = wm
        self.xvfb = self.manager = None
        # Where a manager that needs a configuration of its own gets it.
        self.config = tempfile.mkdtemp(prefix="tarnelo-wm-")
        try:
            command = run(["bash", "-c", 'source "$0"; tarnelo_wm_command "$1" "$2"', X11_SESSION, wm,
                           self.config]).stdout.split()
            self._start_server(screen)
            if resources:
                # What xrdb would load: the root window's RESOURCE_MANAGER.
                self.display.x("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                               resources)
            if command:
                self._start_manager(command)
        except BaseException:
            self.close()
            raise

    def _start_server(self, screen):
        for number in range(self.FIRST_NUMBER + os.getpid() % 200, self.FIRST_NUMBER + 400):
            if display_number_taken(number):
                continue
            self.xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", screen + "x24", "-nolisten", "tcp",
                                          "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         preexec_fn=_die_with_parent)
            self.display = Display(":%d" % number)
            if wait_until(lambda: self.xvfb.poll() is not None or
                          self.display.x("xdpyinfo", check=False).returncode == 0, 10, 0.1) \
                    and self.xvfb.poll() is None:
                return
            self.xvfb.kill()
            self.xvfb.wait()
        raise RuntimeError("no X server could be started")

    def _start_manager(self, command):
        # A session of its own, so its D-Bus daemon goes with it.
        self.manager = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=self.display.env, start_new_session=True)
        took_over = wait_until(lambda: "window id" in self.display.x(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout or self.manager.poll() is not None,
            30, 0.1)
        if not took_over or self.manager.poll() is not None:
            raise RuntimeError("%s did not start on %s" % (self.wm, self.display.name))

    def close(self):
        if self.manager and self.manager.poll() is None:
            try:
                os.killpg(self.manager.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.manager.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.manager.pid, signal.SIGKILL)
                self.manager.wait()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.config, ignore_errors=True)


@dataclass(frozen=True)
class Sighting:
    """One look of tarnelo_placewatch at a window: what a person could see of it."""
    ms: float
    window: int
    name: str
    client: Rect
    extents: tuple        # (left, right, top, bottom), or None while none is reported
    seen: bool            # viewable, and not kept fully transparent by a compositing manager

    @property
    def frame(self):
        left, right, top, bottom = self.extents or (0, 0, 0, 0)
        return Rect(self.client.x - left, self.client.y - top, self.client.width + left + right,
                    self.client.height + top + bottom)


class PlaceWatch:
    """tarnelo_placewatch on a display: every change of every top-level window,
    looked at every 5 ms from before the program starts."""

    def __init__(self, display, log_path):
        if not paths.placewatch:
            raise RuntimeError("tarnelo_placewatch not given (TARNELO_PLACEWATCH)")
        self.log_path = log_path
        self.log = open(log_path, "w+")
        self.process = subprocess.Popen([paths.placewatch], stdin=subprocess.PIPE, stdout=self.log,
                                        stderr=subprocess.STDOUT, env=display.env, preexec_fn=_die_with_parent)
        if not wait_until(lambda: self._text().startswith("READY") or self.process.poll() is not None, 10, 0.02) \
                or self.process.poll() is not None:
            self.close()
            raise RuntimeError("tarnelo_placewatch did not start: %s" % self._text())

    def _text(self):
        with open(self.log_path) as f:
            return f.read()

    def sightings(self, name_regex):
        """Everything looked at so far of the windows whose name matches."""
        found = []
        for line in self._text().splitlines()[1:]:
            fields = line.split(" ", 13)
            if len(fields) < 14 or not re.search(name_regex, fields[13]):
                continue
            ms, window, viewable, x, y, width, height = fields[0], fields[1], fields[2], *fields[3:7]
            extents = None if fields[7] == "-" else tuple(int(v) for v in fields[7:11])
            transparent = fields[11] == "0" and fields[12] == "1"
            found.append(Sighting(float(ms), int(window, 16), fields[13], Rect(int(x), int(y), int(width), int(height)),
                                  extents, viewable == "1" and not transparent))
        return found

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
