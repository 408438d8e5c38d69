# What the accessibility scripts share: an object's states and children read without failing on an object
# that went away meanwhile.
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402,F401


def has_state(node, state):
    try:
        return node.get_state_set().contains(state)
    except Exception:
        return False


def showing(node):
    return has_state(node, Atspi.StateType.SHOWING)


def children(node):
    try:
        count = node.get_child_count()
    except Exception:
        return []
    out = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        if child is not None:
            out.append(child)
    return out
