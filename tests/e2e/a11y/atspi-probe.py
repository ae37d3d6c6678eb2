#!/usr/bin/python3
"""Tallyclip as an assistive technology sees it, through AT-SPI (pyatspi, from the
distribution: hence its own python3). It runs as a screen reader would, for the whole
test, and answers one request per line of its standard input:

    dump                        one JSON object per accessible object (depth, role, name,
                                description, showing), then "end"
    do<TAB>ROLE<TAB>NAME<TAB>ACTION
                                runs the action of the first showing object of that role
                                and name, then "ok" or "missing"

Objects are those of the application named Tallyclip, its windows at depth 1. What is not
on screen (the other tabs, closed windows) is listed but not entered.
"""
import json
import sys

import pyatspi

MAX_DEPTH = 40


def tallyclip():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "Tallyclip":
            # Read afresh: names and states change between requests.
            app.clear_cache()
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > MAX_DEPTH:
        return
    yield node, depth
    if not node.getState().contains(pyatspi.STATE_SHOWING):
        return
    for index in range(node.childCount):
        yield from walk(node.getChildAtIndex(index), depth + 1)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(node, depth):
    return {
        "depth": depth,
        "role": node.getRoleName(),
        "name": node.name,
        "description": node.description,
        "showing": node.getState().contains(pyatspi.STATE_SHOWING),
    }


def act(app, role, name, action_name):
    for node, _ in walk(app):
        if node.getRoleName() != role or node.name != name:
            continue
        if not node.getState().contains(pyatspi.STATE_SHOWING):
            continue
        names = actions(node)
        if action_name in names:
            node.queryAction().doAction(names.index(action_name))
            return True
    return False


def main():
    for line in sys.stdin:
        request = line.rstrip("\n").split("\t")
        app = tallyclip()
        if request == ["dump"]:
            for node, depth in walk(app) if app is not None else []:
                print(json.dumps(describe(node, depth)))
            print("end", flush=True)
        elif request[0] == "do" and len(request) == 4:
            print("ok" if app is not None and act(app, *request[1:]) else "missing", flush=True)
        else:
            print("unknown request: " + line.strip(), file=sys.stderr)
            print("end", flush=True)


if __name__ == "__main__":
    main()
