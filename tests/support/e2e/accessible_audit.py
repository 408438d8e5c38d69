# Checks what a screen reader finds in one window of a running program (the shown window that holds the
# shown control whose program name is given): every shown control the program names must publish a role
# (not a bare filler), and every button, toggle, check box, option button and tab a name and, when it is
# enabled, an action to press it. Prints one line per fault ("program name | role | what is wrong") and
# exits 1 when the window is not there.
import sys

from accessible_walk import Atspi, children, showing

PRESSABLE = {"push button", "toggle button", "check box", "radio button", "page tab", "menu item"}


def audit(node, faults, depth=0):
    if depth > 40:
        return
    kids = children(node)
    if showing(node):
        try:
            role = node.get_role_name()
            name = node.get_name() or ""
            desc = node.get_description() or ""
            states = node.get_state_set()
        except Exception:
            role, name, desc, states = "", "", "", None
        label = desc or name or "(unnamed)"
        if role == "filler" and desc and not any(showing(k) for k in kids):
            faults.append(f"{label} | {role} | published as a bare filler")
        if role in PRESSABLE:
            if not name.strip():
                faults.append(f"{label} | {role} | no name")
            enabled = states is not None and states.contains(Atspi.StateType.ENABLED)
            try:
                action = node.get_action_iface()
                actions = action.get_n_actions() if action is not None else 0
            except Exception:
                actions = 0
            if enabled and actions < 1:
                faults.append(f"{label} | {role} | no action")
    for k in kids:
        audit(k, faults, depth + 1)


def holds(node, desc, depth=0):
    if depth > 40:
        return False
    try:
        if showing(node) and node.get_description() == desc:
            return True
    except Exception:
        pass
    return any(holds(k, desc, depth + 1) for k in children(node))


def main():
    program, control = sys.argv[1], sys.argv[2]
    desktop = Atspi.get_desktop(0)
    found = False
    faults = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != program:
            continue
        for window in children(app):
            if showing(window) and holds(window, control):
                found = True
                audit(window, faults)
    for f in faults:
        print(f)
    return 0 if found else 1


sys.exit(main())
