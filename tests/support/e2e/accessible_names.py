# Walks every shown window of a running program as a screen reader reads it and prints one line per
# control that a listener could not make sense of ("window: program name | role | name | what is wrong"):
# an interactive control without a name (a combo box may instead be labelled by a label), a name that is a
# program name ("sldEQ(3)", "cmbFXpreset", "FF0000", "ColFt") rather than what the control shows or does, a boxed
# text published as a nameless filler or one label per digit, one name on different controls of one role,
# and a control published as shown while it lies outside its window. Exits 1 when no window is shown.
import re
import sys

from accessible_walk import Atspi, children, has_state

INTERACTIVE = {"push button", "toggle button", "check box", "radio button", "page tab", "menu item",
               "slider", "spin button", "combo box", "text", "entry", "list", "list item", "scroll bar",
               "password text", "table cell"}
# Program names carry a type prefix followed by a capital, or an index in brackets, or are hex colours.
# A single word with a capital inside ("ColDarkFore", "UpDownTxtVUMid") is a program name too.
CODE_NAME = re.compile(r"[A-Za-z]\(\d+\)|^[0-9A-F]{6}$|"
                       r"^(sld|cmd|txt|lbl|img|cmb|lst|ck|bt|pic|fra|mnu|Slide|Timer|opt|sq_|lp_|pm_|fx_)[A-Z_]|"
                       r"^[A-Za-z]+[a-z][A-Z][A-Za-z0-9]*$")


def labels(node):
    """The names of the labels that name `node`, as a screen reader reads them before its value."""
    out = []
    try:
        for r in node.get_relation_set():
            if r.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                out += [(r.get_target(i).get_name() or "").strip() for i in range(r.get_n_targets())]
    except Exception:
        pass
    return [n for n in out if n]


def labelled(node):
    return bool(labels(node))


def extents(node):
    try:
        e = node.get_extents(Atspi.CoordType.SCREEN)
        return (e.x, e.y, e.width, e.height)
    except Exception:
        return None


def audit(node, window, faults, names, depth=0):
    if depth > 40:
        return
    showing = has_state(node, Atspi.StateType.SHOWING)
    if showing:
        try:
            role = node.get_role_name()
            name = (node.get_name() or "").strip()
            desc = node.get_description() or ""
        except Exception:
            role, name, desc = "", "", ""
        label = desc or "(no program name)"
        if role in INTERACTIVE and not name and not (role == "combo box" and labelled(node)):
            faults.append(f"{label} | {role} | | no name")
        if role == "filler" and desc:
            faults.append(f"{label} | {role} | {name} | a nameless filler, its text (if any) on a child")
        if role == "label" and len(name) == 1 and name.isdigit():
            faults.append(f"{label} | {role} | {name} | one digit of a boxed text")
        if name and CODE_NAME.search(name):
            faults.append(f"{label} | {role} | {name} | a program name")
        # A combo box is read by its label and then its value.
        spoken = " ".join(labels(node)) if role == "combo box" and labelled(node) else name
        if role in INTERACTIVE and spoken and desc:
            names.setdefault((spoken, role), set()).add(desc.split("(")[0])
        e, w = extents(node), window
        if e and w and e[2] > 0 and e[3] > 0 and depth > 0 and (
                e[1] >= w[1] + w[3] or e[0] >= w[0] + w[2] or e[1] + e[3] <= w[1] or e[0] + e[2] <= w[0]):
            faults.append(f"{label} | {role} | {name} | shown outside its window {w} at {e}")
    else:
        return  # nothing below a hidden control is read
    for k in children(node):
        audit(k, window, faults, names, depth + 1)


def main():
    program = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    faults = []
    windows = 0
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != program:
            continue
        for window in children(app):
            if not has_state(window, Atspi.StateType.SHOWING):
                continue
            windows += 1
            title = window.get_name() or "(untitled)"
            before = len(faults)
            names = {}
            audit(window, extents(window), faults, names)
            for name, owners in names.items():
                if len(owners) > 1:
                    faults.append(f"{', '.join(sorted(owners))} | {name[1]} | {name[0]} | one name, several controls")
            for k in range(before, len(faults)):
                faults[k] = f"{title}: {faults[k]}"
    for f in faults:
        print(f)
    return 0 if windows else 1


sys.exit(main())
