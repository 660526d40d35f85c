"""What runs inside a test's network namespace: the namespace itself with its
/etc/hosts, the local HTTP server, and the D-Bus and accessibility buses a
screen reader reads through (tarnelo_harness re-exports all of it)."""

import json
import os
import re
import shutil
import signal
import sys
import time
import uuid

from harness_process import HERE, NAME_PREFIX, Process, Skip, paths, run, wait_until


# ---------------------------------------------------------------- namespace

class Namespace:
    """A network namespace with loopback, a private address that leads nowhere,
    and its own /etc/hosts."""

    # A machine whose only addresses are loopback ones looks offline: glibc's
    # getaddrinfo with AI_ADDRCONFIG then finds no IPv4 name, not even in
    # /etc/hosts. The web engine leaves that flag out only once its own check
    # for such a machine, started with its network service at the first page,
    # has answered; a page asked for before then fails with
    # ERR_INTERNET_DISCONNECTED and never reaches the server. So the namespace
    # has one more address, on a pair of virtual links that end inside it, with
    # no route: nothing goes out, and the machine looks like a connected one.
    PRIVATE_ADDRESS = "10.255.255.1"
    LINKS = ("tarnelo0", "tarnelo1")

    def __init__(self, hosts):
        if os.geteuid() != 0:
            raise Skip("network namespaces need root (ip netns add); running as uid %d" % os.geteuid())
        if not shutil.which("ip"):
            raise Skip("the ip command (iproute2) is missing")
        sweep_stale_namespaces()
        self.name = "%s%d-%s" % (NAME_PREFIX, os.getpid(), uuid.uuid4().hex[:8])
        self.etc = os.path.join("/etc/netns", self.name)
        result = run(["ip", "netns", "add", self.name], check=False)
        if result.returncode != 0:
            raise Skip("ip netns add failed: %s" % result.stderr.strip())
        try:
            self._set_up(hosts)
        except Exception:
            self.delete()
            raise

    def _set_up(self, hosts):
        run(["ip", "-n", self.name, "link", "set", "lo", "up"])
        near, far = self.LINKS
        run(["ip", "-n", self.name, "link", "add", near, "type", "veth", "peer", "name", far])
        for link in self.LINKS:
            # No IPv6 link-local address either, so no route at all.
            run(["ip", "-n", self.name, "link", "set", link, "addrgenmode", "none"])
            run(["ip", "-n", self.name, "link", "set", link, "up"])
        run(["ip", "-n", self.name, "address", "add", self.PRIVATE_ADDRESS + "/32", "dev", near])
        os.makedirs(self.etc, exist_ok=True)
        lines = ["127.0.0.1 localhost", "::1 localhost"] + ["127.0.0.1 %s" % h for h in hosts]
        with open(os.path.join(self.etc, "hosts"), "w") as f:
            f.write("\n".join(lines) + "\n")
        # Any name outside the list asks a resolver on loopback, where none listens.
        with open(os.path.join(self.etc, "resolv.conf"), "w") as f:
            f.write("nameserver 127.0.0.1\noptions timeout:1 attempts:1\n")
        probe = run(["ip", "netns", "exec", self.name, "true"], check=False)
        if probe.returncode != 0:
            raise Skip("ip netns exec failed: %s" % probe.stderr.strip())

    def command(self, argv, env):
        """argv run inside the namespace with exactly the environment env."""
        return ["ip", "netns", "exec", self.name, "env", "-i"] + \
            ["%s=%s" % kv for kv in sorted(env.items())] + list(argv)

    def pids(self):
        result = run(["ip", "netns", "pids", self.name], check=False)
        return [int(p) for p in result.stdout.split()]

    def delete(self):
        for _ in range(3):
            pids = self.pids()
            if not pids:
                break
            for pid in pids:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.1)
        run(["ip", "netns", "del", self.name], check=False)
        shutil.rmtree(self.etc, ignore_errors=True)


def sweep_stale_namespaces():
    """Deletes namespaces left by test processes that were killed."""
    listing = run(["ip", "netns", "list"], check=False).stdout
    for name in re.findall(r"^(%s(\d+)-\w+)" % re.escape(NAME_PREFIX), listing, re.M):
        if not os.path.exists("/proc/%s" % name[1]):
            stale = Namespace.__new__(Namespace)
            stale.name, stale.etc = name[0], os.path.join("/etc/netns", name[0])
            stale.delete()


# ---------------------------------------------------------------- HTTP server

class HttpServer:
    """httpserver.py on port 80 inside the namespace; see its docstring for routes."""

    def __init__(self, namespace, workdir, env):
        self.config_path = os.path.join(workdir, "server-config.json")
        self.log_path = os.path.join(workdir, "server-log.jsonl")
        ready = os.path.join(workdir, "server-ready")
        self.set_routes({})
        open(self.log_path, "w").close()
        argv = [sys.executable, paths.server, "--port", "80", "--config", self.config_path,
                "--log", self.log_path, "--ready", ready]
        self.process = Process(namespace.command(argv, env), workdir, "server")
        if not wait_until(lambda: os.path.exists(ready) or not self.process.running(), 10) \
                or not os.path.exists(ready):
            raise RuntimeError("the test HTTP server did not start: %s" % self.process.stderr())

    def set_routes(self, routes, default=None):
        """Replaces the answers; the next request already sees them."""
        config = {"routes": routes}
        if default is not None:
            config["default"] = default
        temporary = self.config_path + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump(config, f)
        os.replace(temporary, self.config_path)

    def requests(self):
        """Every request so far, in arrival order: the request entry of the log
        with the answer's end, end_mono, outcome and bytes merged in (None while
        the answer is still going)."""
        merged = {}
        with open(self.log_path, encoding="utf-8") as f:
            for line in f:
                if not line.endswith("\n"):
                    break
                entry = json.loads(line)
                if entry["event"] == "request":
                    entry.update(end=None, end_mono=None, outcome=None, bytes=None)
                    merged[entry["seq"]] = entry
                elif entry["seq"] in merged:
                    merged[entry["seq"]].update({k: entry[k] for k in ("end", "end_mono", "outcome", "bytes")})
        return [merged[k] for k in sorted(merged)]

    def wait_requests(self, count, timeout, match=lambda r: True):
        """Waits until at least count matching requests arrived; returns them."""
        return wait_until(lambda: (lambda rs: rs if len(rs) >= count else None)(
            [r for r in self.requests() if match(r)]), timeout) or \
            [r for r in self.requests() if match(r)]

    def stop(self):
        self.process.stop()


# ---------------------------------------------------------------- accessibility

class AccessibilityBus:
    """What a screen reader reads through: a D-Bus session of the test's own and
    at-spi2-core's accessibility bus announced on it (org.a11y.Bus), both started
    inside the namespace (D-Bus's abstract sockets belong to one network
    namespace), on socket files in the test's folders. The bus launcher gets no
    DISPLAY, so it leaves no AT_SPI_BUS property on the shared display's root.

    With at_user_bus, the session bus listens where a user's bus is found
    without an address ($XDG_RUNTIME_DIR/bus, as systemd's user session has it).
    env() is what a program needs to be read (QT_LINUX_ACCESSIBILITY_ALWAYS_ON,
    as Orca's desktop would have it on, or, without it, the session bus alone
    after turn_on_screen_reader()); read(), act() and listen() run
    atspi_reader.py (tests/e2e) under Debian's /usr/bin/python3, which has
    pyatspi."""

    LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
    PYTHON = "/usr/bin/python3"
    READER = os.path.join(HERE, "..", "e2e", "atspi_reader.py")

    def __init__(self, harness, at_user_bus=False):
        for needed in (self.LAUNCHER, self.PYTHON, "/usr/bin/dbus-daemon"):
            if not os.path.exists(needed):
                raise RuntimeError("%s is missing: scripts/deps.sh installs the test packages" % needed)
        self.harness, self.at_user_bus = harness, at_user_bus
        socket = os.path.join(harness.environment()["XDG_RUNTIME_DIR"] if at_user_bus else harness.workdir,
                              "bus" if at_user_bus else "session-bus")
        self.address = "unix:path=" + socket
        self.daemon = harness.start(["dbus-daemon", "--session", "--nofork", "--address=" + self.address],
                                    {"DISPLAY": None}, "session-bus")
        if not wait_until(lambda: os.path.exists(socket) or not self.daemon.running(), 10) \
                or not os.path.exists(socket):
            raise RuntimeError("dbus-daemon did not start: %s" % self.daemon.stderr())
        # Its settings (whether a screen reader is on) in memory: set, they
        # would otherwise start dconf's service and be written to disk.
        self.launcher = harness.start([self.LAUNCHER, "--launch-immediately"],
                                      {"DISPLAY": None, "DBUS_SESSION_BUS_ADDRESS": self.address,
                                       "GSETTINGS_BACKEND": "memory"},
                                      "at-spi-bus-launcher")
        ask = ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
               "org.a11y.Bus.GetAddress"]
        answer = wait_until(lambda: re.search(r'string "(unix:[^"]+)"', harness.in_namespace(
            ask, timeout=10, env={"DBUS_SESSION_BUS_ADDRESS": self.address}).stdout), 15, 0.2)
        if not answer:
            raise RuntimeError("the accessibility bus did not start: %s" % self.launcher.stderr())
        self.a11y_address = answer.group(1)
        # The registry, which screen readers talk to, starts when first asked
        # for: ask now, so that the bus is whole (and its processes counted)
        # before any program of the test starts.
        ping = ["dbus-send", "--bus=" + self.a11y_address, "--print-reply", "--dest=org.a11y.atspi.Registry",
                "/org/a11y/atspi/registry", "org.freedesktop.DBus.Peer.Ping"]
        if harness.in_namespace(ping, timeout=20).returncode != 0:
            raise RuntimeError("the accessibility registry did not start: %s" % self.launcher.stderr())

    def env(self, always_on=True):
        """Without always_on, a program is read only once a screen reader is on."""
        return {"DBUS_SESSION_BUS_ADDRESS": None if self.at_user_bus else self.address,
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1" if always_on else None}

    def turn_on_screen_reader(self):
        """What Orca does when it starts: org.a11y.Status's ScreenReaderEnabled set
        to true (the bus launcher then says IsEnabled as well)."""
        result = self.harness.in_namespace(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:ScreenReaderEnabled",
             "variant:boolean:true"], timeout=10, env={"DBUS_SESSION_BUS_ADDRESS": self.address})
        if result.returncode != 0:
            raise RuntimeError("the screen reader could not be turned on: %s" % result.stderr)

    def read(self, pid, page=False):
        """The accessible tree of the program with that pid (see atspi_reader.py), or
        None; the web page inside it too with page."""
        return self._reader(["tree", str(pid)] + (["--page"] if page else []))

    def act(self, pid, role, index, operation):
        """An operation on the index-th node of that role (see atspi_reader.py): what
        AT-SPI answered, or None when there is no such node."""
        return self._reader(["act", str(pid), role, str(index), operation])["done"]

    def _reader(self, args):
        result = self.harness.in_namespace([self.PYTHON, self.READER] + args, timeout=60,
                                           env={"DBUS_SESSION_BUS_ADDRESS": self.address})
        if result.returncode != 0:
            raise RuntimeError("atspi_reader.py %s failed: %s" % (args[0], result.stderr[-2000:]))
        return json.loads(result.stdout)

    def listen(self):
        """A listener of name changes; returns (process, events()) once it listens."""
        process = self.harness.start([self.PYTHON, "-u", self.READER, "listen"],
                                     {"DBUS_SESSION_BUS_ADDRESS": self.address}, "atspi-listener")
        if not wait_until(lambda: process.stdout().startswith("ready\n") or not process.running(), 20) \
                or not process.running():
            raise RuntimeError("the AT-SPI listener did not start: %s" % process.stderr())

        def events():
            return [json.loads(line) for line in process.stdout().splitlines()[1:] if line.endswith("}")]
        return process, events
