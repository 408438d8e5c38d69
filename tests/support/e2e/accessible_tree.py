# Lists every accessible object of one running program as JSON lines: name, description (the program's
# control name), role, screen extents and whether it is showing.
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def describe(obj):
    item = {"name": obj.get_name() or "", "desc": obj.get_description() or "", "ext": None, "showing": False}
    try:
        e = obj.get_extents(Atspi.CoordType.SCREEN)
        item["ext"] = [e.x, e.y, e.width, e.height]
    except Exception:
        pass
    try:
        item["showing"] = obj.get_state_set().contains(Atspi.StateType.SHOWING)
    except Exception:
        pass
    return item


def walk(obj, out):
    try:
        out.append(describe(obj))
        count = obj.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            child = obj.get_child_at_index(i)
        except Exception:
            continue
        if child is not None:
            walk(child, out)


def main():
    program = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == program:
            walk(app, out)
    for item in out:
        print(json.dumps(item, ensure_ascii=False))


main()
