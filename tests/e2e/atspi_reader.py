#!/usr/bin/python3
"""Reads a running program through the accessibility bus, as a screen reader
does. Runs under Debian's /usr/bin/python3, which has pyatspi (python3-pyatspi);
the tests themselves may run under another Python and start it as a program.

    atspi_reader.py tree PID [--page]
                                  the accessible tree of the program with that
                                  process id, as one JSON object on stdout; the
                                  web page inside the browser box only with --page
    atspi_reader.py act PID ROLE INDEX OPERATION
                                  OPERATION on the INDEX-th node (from 0, depth
                                  first, web page included) of that role; the
                                  one operation is focus (Component.grabFocus);
                                  prints {"done": what AT-SPI answered}, or
                                  {"done": null} when there is no such node
    atspi_reader.py listen        prints "ready", then one JSON line per change
                                  of an accessible name, until killed

Each node: role (AT-SPI's role name), name, states, extents on the screen
(x, y, width, height) and children. A push button's role reads "push button"
whichever at-spi2-core names it (2.46 says so, later ones say "button")."""

import json
import sys

import pyatspi

PAGE_ROLES = {"document web", "document frame"}
MAX_NODES = 2000


def role_of(accessible):
    if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return accessible.getRoleName()


def describe(accessible, budget, page):
    budget[0] -= 1
    role = role_of(accessible)
    node = {"role": role, "name": accessible.name or "",
            "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates())}
    try:
        e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        node["extents"] = [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        node["extents"] = None
    node["children"] = []
    if page or role not in PAGE_ROLES:
        for child in accessible:
            if child is None or budget[0] <= 0:
                continue
            node["children"].append(describe(child, budget, page))
    return node


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [a for a in desktop if a is not None and a.get_process_id() == pid]
    return apps[0] if apps else None


def tree(pid, page):
    app = application(pid)
    print(json.dumps(describe(app, [MAX_NODES], page) if app else None, ensure_ascii=False))


def with_role(accessible, role, budget):
    """Every node of that role at or under accessible, depth first."""
    budget[0] -= 1
    if role_of(accessible) == role:
        yield accessible
    for child in accessible:
        if child is not None and budget[0] > 0:
            yield from with_role(child, role, budget)


def act(pid, role, index, operation):
    app = application(pid)
    found = list(with_role(app, role, [MAX_NODES])) if app else []
    if index >= len(found):
        print(json.dumps({"done": None}))
        return
    node = found[index]
    if operation == "focus":
        done = node.queryComponent().grabFocus()
    else:
        sys.exit("unknown operation %r" % operation)
    print(json.dumps({"done": bool(done)}))


def listen():
    def changed(event):
        source = event.source
        print(json.dumps({"role": role_of(source), "name": source.name or "",
                          "announced": str(event.any_data)}, ensure_ascii=False), flush=True)
    pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-name")
    print("ready", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    if sys.argv[1:2] == ["tree"]:
        tree(int(sys.argv[2]), sys.argv[3:4] == ["--page"])
    elif sys.argv[1:2] == ["act"] and len(sys.argv) == 6:
        act(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5])
    elif sys.argv[1:2] == ["listen"]:
        listen()
    else:
        sys.exit(__doc__)
