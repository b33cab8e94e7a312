"""Reads the running program's accessibility tree as a screen reader does (AT-SPI).

  accessibility_tree.py PID check WINDOW...   every focusable control that shows has a name
                                              with letters in it, and each named window is open
  accessibility_tree.py PID open WINDOW...    each named window is open
  accessibility_tree.py PID press NAME        does the default action of the first control that
                                              shows and whose name starts with NAME
  accessibility_tree.py PID dump              prints the tree

Exit status 0 when all is well, 1 with the findings on standard error otherwise.
"""
import re
import sys

import pyatspi

LETTER = re.compile(r"[^\W\d_]")


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    raise SystemExit(f"no application with process id {pid} on the accessibility bus")


def walk(node, depth=0):
    yield node, depth
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, depth + 1)


def window_of(node):
    while node.parent is not None and node.parent.getRole() != pyatspi.ROLE_APPLICATION:
        node = node.parent
    return node


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def describe(node):
    return f"{node.getRoleName()} «{node.name}» ({node.description})"


def open_windows(app, windows):
    names = [child.name for child in app if child is not None and showing(child)]
    return [f"no open window «{wanted}» among {names}" for wanted in windows
            if not any(name.startswith(wanted) for name in names)]


def check(app, windows):
    faults = []
    focusable = 0
    for node, _ in walk(app):
        state = node.getState()
        if not (state.contains(pyatspi.STATE_FOCUSABLE) and showing(node)):
            continue
        focusable += 1
        if not LETTER.search(node.name or ""):
            faults.append(f"nameless {describe(node)} in {describe(window_of(node))}")
    print(f"{focusable} focusable controls shown")
    return faults + open_windows(app, windows)


def press(app, name):
    for node, _ in walk(app):
        if node.name.startswith(name) and showing(node):
            action = node.queryAction()
            action.doAction(0)
            return []
    return [f"nothing named «{name}…» shows"]


def dump(app):
    for node, depth in walk(app):
        state = node.getState()
        marks = "".join(
            mark for mark, flag in (("F", pyatspi.STATE_FOCUSABLE), ("S", pyatspi.STATE_SELECTED),
                                    ("*", pyatspi.STATE_FOCUSED),
                                    ("V", pyatspi.STATE_SHOWING)) if state.contains(flag))
        print("  " * depth + f"{describe(node)} [{marks}]")
    return []


def main():
    pid, command, *rest = sys.argv[1:]
    app = application(int(pid))
    if command == "check":
        faults = check(app, rest)
    elif command == "open":
        faults = open_windows(app, rest)
    elif command == "press":
        faults = press(app, rest[0])
    else:
        faults = dump(app)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
