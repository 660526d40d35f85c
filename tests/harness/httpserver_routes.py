"""The configuration side of httpserver.py: its request log, its routes file
(read again for every request) and how a request finds its route."""

import base64
import json
import threading

DEFAULT_PAGE = (
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Test page</title></head>"
    "<body><p>Tarnelo test server</p></body></html>"
)
MAX_HEAD = 64 * 1024


class Log:
    def __init__(self, path):
        self._file = open(path, "a", encoding="utf-8")
        self._lock = threading.Lock()
        self._seq = 0

    def next_seq(self):
        with self._lock:
            self._seq += 1
            return self._seq

    def write(self, entry):
        line = json.dumps(entry, ensure_ascii=False)
        with self._lock:
            self._file.write(line + "\n")
            self._file.flush()


class Config:
    """Re-read for every request; a half-written file keeps the last good one."""

    def __init__(self, path):
        self._path = path
        self._last = {}
        self._lock = threading.Lock()
        self._counters = {}

    def load(self):
        try:
            with open(self._path, encoding="utf-8") as f:
                data = json.load(f)
            with self._lock:
                self._last = data
        except (OSError, ValueError):
            pass
        with self._lock:
            return self._last

    def take_from_sequence(self, key, steps):
        with self._lock:
            n = self._counters.get(key, 0)
            self._counters[key] = n + 1
        return steps[min(n, len(steps) - 1)]


def find_route(config, host, target):
    routes = config.get("routes", {})
    path = target.split("?", 1)[0]
    forms = [host + target, host + path, target, path]
    for form in forms:
        if form in routes:
            return form, routes[form]
    prefixes = sorted((k for k in routes if k.endswith("*")), key=len, reverse=True)
    for key in prefixes:
        if any(form.startswith(key[:-1]) for form in forms):
            return key, routes[key]
    return "default", config.get("default", {})


def route_body(route):
    if "body_base64" in route:
        return base64.b64decode(route["body_base64"])
    if "body" in route:
        return route["body"].encode("utf-8")
    if "html" in route:
        return route["html"].encode("utf-8")
    if "redirect" in route:
        return b""
    return DEFAULT_PAGE.encode("utf-8")


def route_headers(route):
    headers = route.get("headers", [])
    if isinstance(headers, dict):
        return [(n, v) for n, v in headers.items()]
    return [(n, v) for n, v in headers]

