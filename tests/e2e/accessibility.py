"""What assistive technology reads of the running program, through AT-SPI.

Run by accessibility_test.sh inside a private session bus. Each command prints what it read, so
that a failure shows the tree as a screen reader met it:

    accessibility.py tree PID                 the tree before any press
    accessibility.py press PID LANGUAGE       Button1's Press action; the description after it
    accessibility.py readout PID WINDOW       the readout's text while the pointer is on the plot
    accessibility.py zoom PID WINDOW          the description after a wheel notch on the plot
    accessibility.py menu PID LANGUAGE        the chart's menu, opened by its ShowMenu action
    accessibility.py save PID WINDOW LANGUAGE  the save dialog's texts, and the error box of a save
                                              into a folder that does not exist
    accessibility.py keys PID WINDOW          the readout's text after Right, Home, End and Esc
    accessibility.py centre PID WINDOW        the ranges' centres through 85 zoom keys in and out
"""

import decimal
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
           "x axis from -3.141593 to 3.138407", "y axis from "],
    "ru": [f"{SERIES[0]}: 629 точек", f"{SERIES[1]}: 629 точек",
           "ось x от -3.141593 до 3.138407", "ось y от "],
}


# What the button does, by language.
BUTTON = {
    "en": "Adds 629 points of each curve to the chart",
    "ru": "Добавляет на график по 629 точек каждой кривой",
}

# The chart menu's name, and the keys of its items (by position), by language: one language for
# the whole menu, so a German system with no German texts reads English keys too, not "Strg+C".
MENU_NAME = {"en": "Chart menu", "ru": "Меню графика"}
MENU_KEYS = {0: "Ctrl+C", 1: "Ctrl+S", 3: "Ctrl+=", 4: "Ctrl+-", 5: "Ctrl+0", 6: "Alt+Left", 7: "Alt+Right"}

# The chart menu's items by language, the tangent's last and checked.
MENU = {
    "en": ["Copy image", "Save image as…", "Export samples as CSV…", "Zoom in", "Zoom out",
           "Reset view", "Previous view", "Next view", "Tangent line"],
    "ru": ["Копировать изображение", "Сохранить изображение как…", "Экспортировать точки в CSV…",
           "Увеличить", "Уменьшить", "Исходный масштаб", "Предыдущий вид", "Следующий вид",
           "Касательная линия"],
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
    timed_out = []

    def on_event(event):
        if accept(event):
            came.append(event)
            pyatspi.Registry.stop()

    def start():
        trigger()
        return False

    def time_out():
        timed_out.append(True)
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_event, kind)
    GLib.idle_add(start)
    # Removed once the wait is over: left behind, it would end a later wait.
    timer = GLib.timeout_add_seconds(seconds, time_out)
    pyatspi.Registry.start()
    if not timed_out:
        GLib.source_remove(timer)
    pyatspi.Registry.deregisterEventListener(on_event, kind)
    return bool(came)


def tree(pid):
    app = application(pid)
    print("\n".join(describe(app)))
    frames = [child for child in app if child.getRole() == pyatspi.ROLE_FRAME]
    if [frame.name for frame in frames] != ["Form1"]:
        fail(f"the application's frames are {[f.name for f in frames]}, not one named Form1")
    # The chart and the button right below the frame, and back up: no level to walk through.
    below = [(child.getRoleName(), child.name) for child in frames[0]]
    if [role for role, _ in below] != ["chart", "push button"]:
        fail(f"the frame's children are {below}, not the chart and the button")
    if any(child.parent != frames[0] or child.getIndexInParent() != i
           for i, child in enumerate(frames[0])):
        fail("a child of the frame does not name the frame as its parent")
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
    if button.description != BUTTON[language]:
        fail(f"Button1's description is {button.description!r}")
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
    if not (-3.141593 < low < high < 3.138407):
        fail(f"the x range after zooming in is {low} to {high}")


def key(window, name):
    """A key typed on the real keyboard, into `window`, which has the focus."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", name], check=True)


def keys(pid, window):
    """The readout driven by the keys, with the focus on the button, as a screen reader hears it:
    each key announces the new text by a name-changed event."""
    app = application(pid)
    chart = chart_of(app)
    tip = find(chart, pyatspi.ROLE_TOOL_TIP)
    subprocess.run(["xdotool", "mousemove", "5", "5"], check=True)  # off the window
    heard = []

    def after(name, accept):
        if not await_event("object:property-change:accessible-name", lambda: key(window, name),
                           lambda event: event.source == tip and accept(tip.name)):
            fail(f"no name-changed event from the readout after {name}: {tip.name!r}")
        heard.append(tip.name)
        print(f"after {name}: {tip.name!r}")

    after("Right", lambda text: text.startswith("x = "))
    middle = float(heard[-1].split("; ")[0][4:])
    if abs(middle) > 0.01:
        fail(f"Right showed the readout at x = {middle}, not at the middle sample")
    after("Right", lambda text: text not in ("", heard[-1]))
    step = float(heard[-1].split("; ")[0][4:]) - middle
    if abs(step - 0.01) > 1e-4:
        fail(f"Right moved the readout by {step}, not one sample")
    after("Home", lambda text: text.startswith("x = -3.14159;"))
    after("End", lambda text: text.startswith("x = 3.13841;"))
    for part, text in zip(heard[-1].split("; ")[1:], SERIES):
        if not part.startswith(text + ": "):
            fail(f"the readout reads {heard[-1]!r}")
    if not tip.getState().contains(pyatspi.STATE_VISIBLE):
        fail("the readout is invisible while it shows")
    after("Escape", lambda text: text == "")
    if tip.getState().contains(pyatspi.STATE_VISIBLE):
        fail("the readout is visible after Esc")


def ranges(description):
    """The x and y ranges in a description, as (low, high, rounding) with the most that writing
    the ends to their digits can have moved their middle."""
    found = []
    for axis in ("x", "y"):
        ends = description.split(f"{axis} axis from ")[1].split(";")[0].split(" to ")
        rounding = max(0.5 * 10.0 ** decimal.Decimal(end).as_tuple().exponent for end in ends)
        found.append((float(ends[0]), float(ends[1]), rounding))
    return found


def centre(pid, window):
    """85 zoom keys in and as many out, the description read after each: both ranges keep their
    centres, where the deepest view puts them, to a millionth of their widths (beyond what the
    ends' digits leave open)."""
    app = application(pid)
    chart = chart_of(app)
    views = [ranges(chart.description)]
    for step in range(170):
        before = chart.description
        name = "ctrl+equal" if step < 85 else "ctrl+minus"
        if not await_event("object:property-change:accessible-description",
                           lambda: key(window, name),
                           lambda event: event.source == chart and chart.description != before):
            fail(f"no description-changed event after {name} at step {step + 1}")
        views.append(ranges(chart.description))
        if step in (0, 84, 169):
            print(f"after step {step + 1}: {chart.description!r}")
    deepest = views[85]
    for step, view in enumerate(views[1:], 1):
        for (low, high, rounding), (low0, high0, rounding0), axis in zip(view, deepest, "xy"):
            drift = abs((low + high) / 2 - (low0 + high0) / 2) - rounding - rounding0
            if drift > 1e-6 * (high - low):
                fail(f"after step {step} the {axis} range {low}..{high} is off the centre "
                     f"{(low0 + high0) / 2} by {drift / (high - low):.2e} of its width")
    for (low, high, _), (low0, high0, _) in zip(views[-1], views[0]):
        if abs((high - low) / (high0 - low0) - 1) > 1e-6:
            fail(f"85 steps in and out leave {low}..{high}, not {low0}..{high0}")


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
    if popups[0].name != MENU_NAME[language]:
        fail(f"the menu is named {popups[0].name!r}, not {MENU_NAME[language]!r}")
    items = find_all(popups[0], (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM))
    read = [item.name for item in items]
    bindings = {i: item.queryAction().getKeyBinding(0) for i, item in enumerate(items) if i in MENU_KEYS}
    print(f"menu {popups[0].name!r}: {read}, keys {bindings}")
    if read != MENU[language]:
        fail(f"the menu reads {read}, not {MENU[language]}")
    if bindings != MENU_KEYS:
        fail(f"the menu's keys read {bindings}, not {MENU_KEYS}")
    # Qt gives a checkable item the role menu item and the state checked while it is.
    if not items[-1].getState().contains(pyatspi.STATE_CHECKED):
        fail(f"{items[-1].name} is not checked")
    if any(item.getState().contains(pyatspi.STATE_CHECKED) for item in items[:-1]):
        fail("an item other than the tangent's is checked")


# The save dialog's title and some of Qt's own texts in it, and the error box of a save into a
# missing folder, by language.
SAVE = {
    "en": ("Save chart", {"Save", "Cancel"}, 'Cannot write "{}": the folder "{}" does not exist.'),
    "ru": ("Сохранение графика", {"Сохранить", "Отмена"},
           "Не удаётся записать «{}»: папки «{}» не существует."),
}


def named_of(node, role):
    """The names of the objects of `role` below `node`; a file dialog's views hold children that
    are gone by the time they are asked for."""
    names = []
    for child in node:
        if child is not None:
            if child.getRole() == role:
                names.append(child.name)
            names += named_of(child, role)
    return names


def waited(find_it, seconds=10):
    for _ in range(seconds * 10):
        found = find_it()
        if found is not None:
            return found
        time.sleep(0.1)
    return None


def save(pid, window, language):
    app = application(pid)
    title, buttons, error = SAVE[language]
    key(window, "ctrl+s")
    dialog = waited(lambda: next((w for w in app if w.name == title), None))
    if dialog is None:
        fail(f"no window titled {title!r}: {[w.name for w in app]}")
    read = set(named_of(dialog, pyatspi.ROLE_PUSH_BUTTON))
    print(f"save dialog {dialog.name!r}, buttons {sorted(read)}")
    if not buttons <= read:
        fail(f"the save dialog's buttons are {sorted(read)}, without {sorted(buttons - read)}")
    missing = "/nonexistent-folder/chart.png"
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "5", missing], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    box = waited(lambda: next((w for w in app if w.getRole() == pyatspi.ROLE_ALERT), None))
    if box is None:
        fail("no error box after a save into a missing folder")
    # The names' word joiners, which keep them on one line, are not shown.
    shown = [name.replace("\u2060", "") for name in named_of(box, pyatspi.ROLE_LABEL)]
    print(f"error box {box.name!r}: {shown}")
    expected = error.format(missing, "/nonexistent-folder")
    if expected not in shown:
        fail(f"the error box reads {shown}, not {expected!r}")
    subprocess.run(["xdotool", "key", "Return"], check=True)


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
    elif command == "save":
        save(pid, sys.argv[3], sys.argv[4])
    elif command == "keys":
        keys(pid, sys.argv[3])
    elif command == "centre":
        centre(pid, sys.argv[3])
    else:
        fail(f"unknown command {command}")


if __name__ == "__main__":
    main()
