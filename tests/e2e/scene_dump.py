"""Objects of the game's scene dumps (the script action "dump"), found by name."""
import json


def find_in(obj, name):
    """The first object called `name` in the subtree of `obj` (itself included), depth first; None if none."""
    if obj["name"] == name:
        return obj
    for child in obj.get("children", []):
        found = find_in(child, name)
        if found:
            return found
    return None


def find_object(path, name):
    """The first object called `name` in the dump file at `path`; None if none."""
    for root in json.load(open(path))["objects"]:
        found = find_in(root, name)
        if found:
            return found
    return None


def shown(path, name):
    """Whether the dump at `path` holds an active object called `name`."""
    found = find_object(path, name)
    return bool(found and found["active"])
