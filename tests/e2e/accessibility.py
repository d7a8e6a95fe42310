"""What assistive technology reads of the running program, through AT-SPI.

Run by accessibility_test.sh inside a private session bus. Each command prints what it read, so
that a failure shows the tree as a screen reader met it:

    accessibility.py tree PID                 the tree before any press
    accessibility.py press PID LANGUAGE       Button1's Press action; the description after it
    accessibility.py readout PID WINDOW       the readout's text while the pointer is on the plot
    accessibility.py zoom PID WINDOW          the description after a wheel notch on the plot
    accessibility.py menu PID LANGUAGE        the chart's menu, opened by its ShowMenu action
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TITLE_1 = "Графики функции y=e^sin(2x)"
TITLE_2 = "и ее производной"
SERIES = ("y=e^sin(2x)", "y=2*cos(2x)*exp(sin(2x)")
# The chart's place in the window's client area, and a point inside its plot area.
CHART_LEFT, CHART_TOP = 24, 8
ON_PLOT = (CHART_LEFT + 330, CHART_TOP + 200)

# The description after one press, by language: each series' count, then the axis ranges.
AFTER_PRESS = {
    "en": [f"{SERIES[0]}: 629 points", f"{SERIES[1]}: 629 points",
           "x axis from -3.14159 to 3.13841", "y axis from "],
    "ru": [f"{SERIES[0]}: 629 точек", f"{SERIES[1]}: 629 точек",
           "ось x от -3.14159 до 3.13841", "ось y от "],
}


# The chart menu's items by language, the tangent's last and checked.
MENU = {
    "en": ["Copy image", "Save image as…", "Export samples as CSV…", "Zoom in", "Zoom out",
           "Reset view", "Tangent line"],
    "ru": ["Копировать изображение", "Сохранить изображение как…", "Экспортировать точки в CSV…",
           "Увеличить", "Уменьшить", "Исходный масштаб", "Касательная линия"],
}


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


# How long a state that a working program reaches at once may take on a busy machine.
PATIENCE = 30


def application(pid):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.02)
    fail(f"no accessible application with process {pid}")


def describe(node, depth=0):
    """The subtree as lines: role, name, description and actions of every object."""
    try:
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
    except NotImplementedError:
        names = []
    line = f"{'  ' * depth}[{node.getRoleName()}] name={node.name!r}"
    if node.description:
        line += f" description={node.description!r}"
    if names:
        line += f" actions={names}"
    lines = [line]
    for child in node:
        lines += describe(child, depth + 1)
    return lines


def find(node, role):
    if node.getRole() == role:
        return node
    for child in node:
        found = find(child, role)
        if found is not None:
            return found
    return None


def find_named(node, role, name):
    if node.getRole() == role and node.name == name:
        return node
    for child in node:
        found = find_named(child, role, name)
        if found is not None:
            return found
    return None


def chart_of(app):
    chart = find(app, pyatspi.ROLE_CHART)
    if chart is None:
        fail("no object with the role chart:\n" + "\n".join(describe(app)))
    return chart


def await_event(kind, trigger, accept, seconds=PATIENCE):
    """Runs `trigger`, then waits for an AT-SPI event of `kind` that `accept` takes, as a screen
    reader learns of a change; returns whether one came."""
    came = []

    def on_event(event):
        if accept(event):
            came.append(event)
            pyatspi.Registry.stop()

    def start():
        trigger()
        return False

    pyatspi.Registry.registerEventListener(on_event, kind)
    GLib.idle_add(start)
    GLib.timeout_add_seconds(seconds, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_event, kind)
    return bool(came)


def tree(pid):
    app = application(pid)
    print("\n".join(describe(app)))
    frames = [child for child in app if child.getRole() == pyatspi.ROLE_FRAME]
    if [frame.name for frame in frames] != ["Form1"]:
        fail(f"the application's frames are {[f.name for f in frames]}, not one named Form1")
    chart = chart_of(frames[0])
    if chart.name != f"{TITLE_1} {TITLE_2}":
        fail(f"the chart is named {chart.name!r}")
    for title in SERIES:
        if f"{title}: 0 points" not in chart.description:
            fail(f"the description {chart.description!r} does not name {title} with 0 points")
    if "the axes are empty" not in chart.description:
        fail(f"the description {chart.description!r} does not say the axes are empty")
    readout = find(chart, pyatspi.ROLE_TOOL_TIP)
    if readout is None or readout.name != "" or readout.getState().contains(pyatspi.STATE_SHOWING):
        fail("the readout is shown before the pointer is on the plot")
    button = find_named(frames[0], pyatspi.ROLE_PUSH_BUTTON, "Button1")
    if button is None:
        fail("no push button named Button1")


def press(pid, language):
    app = application(pid)
    chart = chart_of(app)
    button = find_named(app, pyatspi.ROLE_PUSH_BUTTON, "Button1")
    actions = button.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if "Press" not in names:
        fail(f"Button1's actions are {names}")
    # A screen reader keeps what it read and learns of a change from an event: wait for it. Qt
    # sends the object's path as the event's data, not the text: read the text.
    if not await_event("object:property-change:accessible-description",
                       lambda: actions.doAction(names.index("Press")),
                       lambda event: event.source == chart and "629" in chart.description):
        fail("no description-changed event with 629 after the press; the description is "
             f"{chart.description!r}")
    print("\n".join(describe(app)))
    for part in AFTER_PRESS[language]:
        if part not in chart.description:
            fail(f"the description {chart.description!r} lacks {part!r}")


def move_pointer(window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y)], check=True)


def readout(pid, window):
    app = application(pid)
    chart = chart_of(app)
    tip = find(chart, pyatspi.ROLE_TOOL_TIP)
    texts = []

    def named(event):
        if event.source == tip and tip.name:
            texts.append(tip.name)
            return True
        return False

    if not await_event("object:property-change:accessible-name",
                       lambda: move_pointer(window, *ON_PLOT), named):
        fail("no name-changed event from the readout with the pointer on the plot")
    text = texts[-1]
    print(f"readout: {text!r}")
    rows = text.split("; ")
    if len(rows) != 3 or not rows[0].startswith("x = ") or \
            not rows[1].startswith(SERIES[0] + ": ") or not rows[2].startswith(SERIES[1] + ": "):
        fail(f"the readout reads {text!r}")
    if not tip.getState().contains(pyatspi.STATE_VISIBLE):
        fail("the readout is invisible while it shows")
    if not await_event("object:property-change:accessible-name",
                       lambda: move_pointer(window, ON_PLOT[0] + 40, ON_PLOT[1]),
                       lambda event: event.source == tip and tip.name not in ("", text)):
        fail(f"the readout's text did not follow the pointer: {tip.name!r}")
    print(f"readout, 40 pixels to the right: {tip.name!r}")
    if not await_event("object:property-change:accessible-name",
                       lambda: move_pointer(window, CHART_LEFT + 400, CHART_TOP + 420),
                       lambda event: event.source == tip and tip.name == ""):
        fail(f"the readout kept its text after the pointer left: {tip.name!r}")
    if tip.getState().contains(pyatspi.STATE_VISIBLE):
        fail("the readout is visible after the pointer left")


def zoom(pid, window):
    app = application(pid)
    chart = chart_of(app)
    before = chart.description
    move_pointer(window, *ON_PLOT)
    # The wheel at the pointer, as a real one turns.
    if not await_event("object:property-change:accessible-description",
                       lambda: subprocess.run(["xdotool", "click", "4"], check=True),
                       lambda event: event.source == chart and chart.description != before):
        fail(f"no description-changed event after a wheel notch: {chart.description!r}")
    after = chart.description
    print(f"after a wheel notch: {after!r}")
    low, high = [float(v) for v in after.split("x axis from ")[1].split(";")[0].split(" to ")]
    if not (-3.14159 < low < high < 3.13841):
        fail(f"the x range after zooming in is {low} to {high}")


def find_all(node, roles):
    found = [node] if node.getRole() in roles else []
    for child in node:
        found += find_all(child, roles)
    return found


def menu(pid, language):
    app = application(pid)
    chart = chart_of(app)
    actions = chart.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if "ShowMenu" not in names:
        fail(f"the chart's actions are {names}")
    # A popup menu is no child of the application: a screen reader meets it through the event
    # that it shows, as here.
    popups = []

    def shown(event):
        if event.source.getRole() == pyatspi.ROLE_POPUP_MENU and event.detail1 == 1:
            popups.append(event.source)
            return True
        return False

    if not await_event("object:state-changed:showing",
                       lambda: actions.doAction(names.index("ShowMenu")), shown):
        fail("no popup menu showed after the chart's ShowMenu action")
    items = find_all(popups[0], (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM))
    read = [item.name for item in items]
    print(f"menu: {read}")
    if read != MENU[language]:
        fail(f"the menu reads {read}, not {MENU[language]}")
    # Qt gives a checkable item the role menu item and the state checked while it is.
    if not items[-1].getState().contains(pyatspi.STATE_CHECKED):
        fail(f"{items[-1].name} is not checked")
    if any(item.getState().contains(pyatspi.STATE_CHECKED) for item in items[:-1]):
        fail("an item other than the tangent's is checked")


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    if command == "tree":
        tree(pid)
    elif command == "press":
        press(pid, sys.argv[3])
    elif command == "readout":
        readout(pid, sys.argv[3])
    elif command == "zoom":
        zoom(pid, sys.argv[3])
    elif command == "menu":
        menu(pid, sys.argv[3])
    else:
        fail(f"unknown command {command}")


if __name__ == "__main__":
    main()
