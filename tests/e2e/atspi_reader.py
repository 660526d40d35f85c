#!/usr/bin/python3
"""Reads a running program through the accessibility bus, as a screen reader
does. Runs under Debian's /usr/bin/python3, which has pyatspi (python3-pyatspi);
the tests themselves may run under another Python and start it as a program.

    atspi_reader.py tree PID      the accessible tree of the program with that
                                  process id, as one JSON object on stdout
    atspi_reader.py listen        prints "ready", then one JSON line per change
                                  of an accessible name, until killed

Each node: role (AT-SPI's role name), name, states, extents on the screen
(x, y, width, height) and children. The web page inside the browser box is not
descended into: what the program itself shows is read, not the page."""

import json
import sys

import pyatspi

PAGE_ROLES = {"document web", "document frame"}
MAX_NODES = 2000


def describe(accessible, budget):
    budget[0] -= 1
    role = accessible.getRoleName()
    node = {"role": role, "name": accessible.name or "",
            "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates())}
    try:
        e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        node["extents"] = [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        node["extents"] = None
    node["children"] = []
    if role not in PAGE_ROLES:
        for child in accessible:
            if child is None or budget[0] <= 0:
                continue
            node["children"].append(describe(child, budget))
    return node


def tree(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [a for a in desktop if a is not None and a.get_process_id() == pid]
    if not apps:
        print(json.dumps(None))
        return
    print(json.dumps(describe(apps[0], [MAX_NODES]), ensure_ascii=False))


def listen():
    def changed(event):
        source = event.source
        print(json.dumps({"role": source.getRoleName(), "name": source.name or "",
                          "announced": str(event.any_data)}, ensure_ascii=False), flush=True)
    pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-name")
    print("ready", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    if sys.argv[1:2] == ["tree"]:
        tree(int(sys.argv[2]))
    elif sys.argv[1:2] == ["listen"]:
        listen()
    else:
        sys.exit(__doc__)
