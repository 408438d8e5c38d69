#!/usr/bin/python3
# Reads the running player through the accessibility bus, finding controls by their program name
# (the accessible description) or their caption (the accessible name).
#   find_control.py APP centre description|name|item|tab VALUE -> "x y" of the shown control on the screen
#                                                         ("item": a list entry by its text, "tab": a
#                                                         page tab by its caption)
#   find_control.py APP text description|name VALUE     -> the control's accessible name (an entry's text)
#   find_control.py APP selected description VALUE      -> the names of its selected children, one a line
#   find_control.py APP showing description|name VALUE  -> "1" when shown, "0" when not
#   find_control.py APP checked description|name VALUE  -> "1" when the shown box is ticked, "0" when not
#   find_control.py APP states description|name VALUE   -> the states of the shown control, one a line
#                                                         ("pressed", "checked" ...)
#   find_control.py APP extents description|name VALUE  -> "x y w h" of the shown control on the screen
#   find_control.py APP window description|name VALUE   -> "x y w h" of the window that holds the control
#   find_control.py APP children description|name VALUE -> the names of its children, one a line
#   find_control.py APP press description|name VALUE    -> runs the control's first action (its click)
#   find_control.py APP content description|name VALUE  -> the text an entry holds (its text interface)
#   find_control.py APP settext description|name VALUE TEXT -> replaces an entry's text, as typing would
#   find_control.py APP setvalue description|name VALUE NUMBER -> sets a slider's value, as a drag would
#   find_control.py APP value description|name VALUE    -> a slider's value
#   find_control.py APP focused description -            -> the program name of the control with the
#                                                         keyboard focus
#   find_control.py APP focused extents - [WINDOW]       -> the same, then "x y w h" of it on the screen
#   find_control.py APP pressall description PREFIX     -> the same for every shown control whose program
#                                                         name starts with PREFIX; prints how many
#   find_control.py APP focused text - WINDOW            -> the text in the editor that holds the keyboard
#                                                         focus inside the window
# Key "namepart" finds a control whose caption contains VALUE (a message whose text holds dates).
# A sixth argument keeps the search inside the window whose title contains it (two windows may hold
# controls of one program name, such as two dialogs' "btOK").
# Exit status 1 when no such control exists.
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def matches(app_name, key, value, window=None):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != app_name:
            continue
        roots = [app]
        if window is not None:
            roots = []
            for k in range(app.get_child_count()):
                w = app.get_child_at_index(k)
                try:
                    if w is not None and window in (w.get_name() or ""):
                        roots.append(w)
                except Exception:
                    continue
        for node in (n for r in roots for n in walk(r)):
            try:
                text = node.get_description() if key == "description" else node.get_name()
                # "item": an entry of a list by its text, not a label that shows the same text;
                # "tab": a page tab by its caption, not the tab bar that shows it
                if key == "item" and node.get_role() != Atspi.Role.LIST_ITEM:
                    continue
                if key == "tab" and node.get_role() != Atspi.Role.PAGE_TAB:
                    continue
            except Exception:
                continue
            if text == value or (key == "namepart" and value in (text or "")):
                yield node


def showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except Exception:
        return False


def text_of(node):
    """What a control shows: an entry's text, else the accessible name, for a tab control without one the
    current tab's caption, or for a box without one the text of the editor inside it."""
    try:
        if node.get_role() in (Atspi.Role.TEXT, Atspi.Role.ENTRY) and "Text" in node.get_interfaces():
            return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except Exception:
        pass
    name = node.get_name()
    if name:
        return name
    # A tab control reads as its row does: the current tab's caption.
    try:
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None and child.get_role() == Atspi.Role.PAGE_TAB_LIST and showing(child):
                return child.get_name()
    except Exception:
        pass
    for n in walk(node):
        try:
            if showing(n) and "Text" in n.get_interfaces():
                return Atspi.Text.get_text(n, 0, Atspi.Text.get_character_count(n))
        except Exception:
            continue
    return ""


def apps(app_name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == app_name:
            yield app


def press_all(app_name, prefix):
    pressed = 0
    for node in (n for app in apps(app_name) for n in walk(app)):
        try:
            if not (node.get_description() or "").startswith(prefix) or not showing(node):
                continue
            action = node.get_action_iface()
            if action is not None and action.get_n_actions() > 0 and action.do_action(0):
                pressed += 1
        except Exception:
            continue
    print(pressed)
    return 0 if pressed else 1


def focused_text(app_name, window):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != app_name:
            continue
        for k in range(app.get_child_count()):
            w = app.get_child_at_index(k)
            try:
                if w is None or window not in (w.get_name() or ""):
                    continue
            except Exception:
                continue
            for n in walk(w):
                try:
                    if n.get_state_set().contains(Atspi.StateType.FOCUSED) and "EditableText" in n.get_interfaces():
                        print(Atspi.Text.get_text(n, 0, Atspi.Text.get_character_count(n)))
                        return 0
                except Exception:
                    continue
    return 1


def windows(app_name, window):
    """The application's windows whose title contains `window`; the application itself for none."""
    for app in apps(app_name):
        if not window:
            yield app
            continue
        for k in range(app.get_child_count()):
            try:
                w = app.get_child_at_index(k)
                if w is not None and window in (w.get_name() or ""):
                    yield w
            except Exception:
                continue


def focused(app_name, extents=False, window=None):
    """The program name of the shown control with the keyboard focus; where no named control has it, what
    has it, as "?role:name", so a test sees the focus went to something a screen reader cannot name."""
    nameless = None
    for node in (n for w in windows(app_name, window) for n in walk(w)):
        try:
            if not showing(node) or not node.get_state_set().contains(Atspi.StateType.FOCUSED):
                continue
            # The current tab reads as focused whether its row has the focus or not: the row tells.
            if node.get_role() == Atspi.Role.PAGE_TAB:
                continue
            # The text field of an editable combo box takes the focus for the box.
            parent = node.get_parent()
            if not node.get_description() and parent is not None and parent.get_role() == Atspi.Role.COMBO_BOX:
                node = parent
            name = node.get_description() or "?" + node.get_role_name() + ":" + (node.get_name() or "")
            # The tab row reads its current tab as its name and answers to its tab control's program name;
            # the mark is on the row, so its own place is kept.
            if not node.get_description() and parent is not None and node.get_role() == Atspi.Role.PAGE_TAB_LIST:
                name = parent.get_description() or name
            if extents:
                r = node.get_extents(Atspi.CoordType.SCREEN)
                name += "\n%d %d %d %d" % (r.x, r.y, r.width, r.height)
            if not name.startswith("?"):
                print(name)
                return 0
            if nameless is None:
                nameless = name
        except Exception:
            continue
    if nameless is None:
        return 1
    print(nameless)
    return 0


def main():
    app_name, what, key, value = sys.argv[1:5]
    argument = None
    if what in ("settext", "setvalue"):
        argument = sys.argv[5]
        del sys.argv[5]
    window = sys.argv[5] if len(sys.argv) > 5 else None
    if what == "pressall":
        return press_all(app_name, value)
    if what == "focused":
        if key == "text":
            return focused_text(app_name, window or "")
        return focused(app_name, key == "extents", window)
    found = list(matches(app_name, key, value, window))
    shown = [n for n in found if showing(n)]
    if what == "showing":
        if not found:
            return 1
        print("1" if shown else "0")
        return 0
    # A label shows the same text as the slider or entry it names: edits go to the one that takes them.
    wanted = {"content": "Text", "settext": "EditableText", "setvalue": "Value", "value": "Value"}.get(what)
    if wanted:
        shown = [n for n in shown if wanted in n.get_interfaces()]
    if not shown:
        return 1
    node = shown[0]
    if what == "centre":
        r = node.get_extents(Atspi.CoordType.SCREEN)
        print(r.x + r.width // 2, r.y + r.height // 2)
    elif what == "extents":
        r = node.get_extents(Atspi.CoordType.SCREEN)
        print(r.x, r.y, r.width, r.height)
    elif what == "window":
        # The window is the ancestor right below the application.
        while True:
            parent = node.get_parent()
            if parent is None or parent.get_role() == Atspi.Role.APPLICATION:
                break
            node = parent
        r = node.get_extents(Atspi.CoordType.SCREEN)
        print(r.x, r.y, r.width, r.height)
    elif what == "text":
        print(text_of(node))
    elif what == "checked":
        print("1" if node.get_state_set().contains(Atspi.StateType.CHECKED) else "0")
    elif what == "states":
        for state in node.get_state_set().get_states():
            print(state.value_nick)
    elif what == "press":
        action = node.get_action_iface()
        if action is None or action.get_n_actions() < 1 or not action.do_action(0):
            return 1
    elif what == "content":
        if "Text" not in node.get_interfaces():
            return 1
        print(Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node)))
    elif what == "settext":
        if "EditableText" not in node.get_interfaces() or not Atspi.EditableText.set_text_contents(node, argument):
            return 1
    elif what == "setvalue":
        if "Value" not in node.get_interfaces() or not Atspi.Value.set_current_value(node, float(argument)):
            return 1
    elif what == "value":
        if "Value" not in node.get_interfaces():
            return 1
        print(Atspi.Value.get_current_value(node))
    elif what == "children":
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                print(child.get_name())
    elif what == "selected":
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None and child.get_state_set().contains(Atspi.StateType.SELECTED):
                print(child.get_name())
    return 0


sys.exit(main())
