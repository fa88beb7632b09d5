"""Reads Plovane's main window as a screen reader does, through the AT-SPI
bus (pyatspi), and checks what a reader would find there.

    read-tree.py check PID LANGUAGE [ENTRY...]
        Waits for the window of process PID and for its list to hold exactly
        the ENTRY texts, then checks every control's name, role and order in
        LANGUAGE (zh or en), the labels tied to their controls, and the
        entries as children of the list. Prints the tree it read.
    read-tree.py listen PID LANGUAGE
        Listens to the progress window of process PID for a few seconds and
        checks that the reader is told of each change of its counts, its
        current file and its bar, and can read them; then presses its cancel
        button. Prints what it heard.
    read-tree.py press PID NAME
        Presses the push button named NAME, as a reader's user does.

Exits 0 when all holds, 1 with one line per fault otherwise.
"""

import re
import sys
import time

import pyatspi
from gi.repository import GLib

# The window's controls as a reader meets them, top to bottom and left to
# right: role, and name in each language.
WINDOW = [
    ("label", {"zh": "过滤目录", "en": "Base"}),
    ("combo box", {"zh": "过滤目录", "en": "Base"}),
    ("push button", {"zh": "选择过滤目录", "en": "Choose the base folder"}),
    ("label", {"zh": "请把文件拖曳到下面：", "en": "Drag files here:"}),
    ("list", {"zh": "请把文件拖曳到下面：", "en": "Drag files here:"}),
    # The status line under the list reads what the list holds.
    ("label", {"zh": re.compile(r"^共 [\d,]+ 项"), "en": re.compile(r"^[\d,]+ entr(y|ies)\b")}),
    # The two choices of 复制 and 移动, before the buttons they change.
    ("check box", {"zh": "只复制有变化的文件", "en": "Copy only changed files"}),
    ("check box", {"zh": "复制后校验", "en": "Verify after copying"}),
    ("push button", {"zh": "输出路径", "en": "Export paths"}),
    ("push button", {"zh": "清空", "en": "Clear"}),
    ("push button", {"zh": "复制", "en": "Copy"}),
    ("push button", {"zh": "移动", "en": "Move"}),
    ("push button", {"zh": "直接载入路径", "en": "Load paths"}),
    ("push button", {"zh": "生成批处理文件", "en": "Make batch file"}),
    ("push button", {"zh": "版本", "en": "Version"}),
    ("push button", {"zh": "关闭", "en": "Close"}),
]
BROWSE_DESCRIPTION = {
    "zh": "打开文件夹选择窗口，把选中的文件夹填入过滤目录",
    "en": "Opens a folder picker and puts the chosen folder into the base folder box",
}
PROGRESS_NAME = {"zh": "进度", "en": "Progress"}
CANCEL = {"zh": "取消", "en": "Cancel"}
# The texts the progress window changes: its count of files (of 1000) and
# the whole path of the current file.
COUNT_TEXT = re.compile(r"\b\d+ (/|of) 1000\b")
FILE_TEXT = re.compile(r"^/数据/第 \d+ 个文件\.bin$")
LISTEN_SECONDS = 4
# What a reader needs a name for.
NAMED_ROLES = {"push button", "combo box", "list"}
WAIT_SECONDS = 40


def main_window(pid):
    """The dialog of process pid, or None while it has none on the bus."""
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        try:
            if application is None or application.get_process_id() != pid:
                continue
            for child in range(application.childCount):
                window = application.getChildAtIndex(child)
                if window is not None and window.getRoleName() == "dialog":
                    return window
        except Exception:  # an application going away while it is read
            continue
    return None


def children(accessible):
    return [accessible.getChildAtIndex(index) for index in range(accessible.childCount)]


def related(accessible, relation_type):
    """Names of the targets of accessible's relations of relation_type."""
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == relation_type:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def entries(window):
    lists = [c for c in children(window) if c.getRoleName() == "list"]
    return [(e.getRoleName(), e.name) for e in children(lists[0])] if lists else []


def wait_for(condition):
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        result = condition()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(0.2)


def print_tree(accessible, depth=0):
    described = f" ({accessible.description})" if accessible.description else ""
    print(f"{'  ' * depth}{accessible.getRoleName()} '{accessible.name}'{described}")
    if accessible.getRoleName() in ("combo box",):
        return  # its list and edit field say nothing more
    for child in children(accessible):
        print_tree(child, depth + 1)


def reads_as(read, expected):
    """True when each control read has the expected role and name; a name
    that changes with the window is given as a pattern."""
    if len(read) != len(expected):
        return False
    for (role, name), (wanted_role, wanted_name) in zip(read, expected):
        matches = (wanted_name.search(name) if isinstance(wanted_name, re.Pattern)
                   else name == wanted_name)
        if role != wanted_role or not matches:
            return False
    return True


def check(pid, language, expected_entries):
    faults = []
    window = wait_for(lambda: main_window(pid))
    if window is None:
        return [f"no window of process {pid} reached the at-spi bus within {WAIT_SECONDS} s"]
    wanted = [("list item", text) for text in expected_entries]
    found = wait_for(lambda: entries(window) == wanted and wanted) or entries(window)
    if found != wanted:
        faults.append(f"the list's children are {found}, not {wanted}")

    controls = children(window)
    read = [(c.getRoleName(), c.name) for c in controls]
    expected = [(role, names[language]) for role, names in WINDOW]
    for role, name in read:
        if role in NAMED_ROLES and not name:
            faults.append(f"a {role} has no name")
    if not reads_as(read, expected):
        faults.append(f"the window reads {read}, not {expected}")
    if len(controls) == len(WINDOW):
        label, box, browse, list_label, file_list = controls[:5]
        for control, control_label in ((box, label), (file_list, list_label)):
            if related(control_label, pyatspi.RELATION_LABEL_FOR) != [control.name]:
                faults.append(f"the label '{control_label.name}' is not tied to its control")
        if related(box, pyatspi.RELATION_LABELLED_BY) != [label.name]:
            faults.append("the base folder box is not labelled by its label")
        if browse.description != BROWSE_DESCRIPTION[language]:
            faults.append(f"the '...' button is described as '{browse.description}'")
    print_tree(window)
    return faults


def listen(pid, language):
    window = wait_for(lambda: main_window(pid))
    if window is None:
        return [f"no window of process {pid} reached the at-spi bus within {WAIT_SECONDS} s"]
    names, values = [], []

    def heard(event):
        try:
            source = event.source
            if source.get_process_id() != pid:
                return
            if event.type.endswith("accessible-name") and source.getRoleName() == "label":
                names.append(source.name)
            elif event.type.endswith("accessible-value"):
                values.append((source.getRoleName(), source.name, source.queryValue().currentValue))
        except Exception:  # a source gone while it is read
            pass

    pyatspi.Registry.registerEventListener(
        heard, "object:property-change:accessible-name", "object:property-change:accessible-value")
    GLib.timeout_add(LISTEN_SECONDS * 1000, pyatspi.Registry.stop)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(
        heard, "object:property-change:accessible-name", "object:property-change:accessible-value")

    faults = []
    counts = sorted({n for n in names if COUNT_TEXT.search(n)})
    files = sorted({n for n in names if FILE_TEXT.match(n)})
    bar = [(role, name) for role, name, _ in values]
    bar_values = [value for _, _, value in values]
    if len(counts) < 2:
        faults.append(f"the reader heard {len(counts)} counts change in {LISTEN_SECONDS} s: {counts}")
    if len(files) < 2:
        faults.append(f"the reader heard {len(files)} current files change: {files}")
    if len(set(bar_values)) < 2 or set(bar) != {("progress bar", PROGRESS_NAME[language])}:
        faults.append(f"the reader heard the bar change as {values}")
    print(f"heard {len(names)} name changes, e.g. {counts[-1:]} {files[-1:]};"
          f" {len(values)} value changes of {sorted(set(bar))}, e.g. {bar_values[-1:]}")
    return faults + press(pid, CANCEL[language])


def press(pid, name):
    window = wait_for(lambda: main_window(pid))
    if window is None:
        return [f"no window of process {pid} on the at-spi bus"]
    for control in children(window):
        if control.getRoleName() == "push button" and control.name == name:
            action = control.queryAction()
            for index in range(action.nActions):
                if action.getName(index) == "Press":
                    action.doAction(index)
                    return []
            return [f"the button '{name}' cannot be pressed"]
    return [f"no button named '{name}'"]


def main(arguments):
    if len(arguments) >= 3 and arguments[0] == "check":
        faults = check(int(arguments[1]), arguments[2], arguments[3:])
    elif len(arguments) == 3 and arguments[0] == "listen":
        faults = listen(int(arguments[1]), arguments[2])
    elif len(arguments) == 3 and arguments[0] == "press":
        faults = press(int(arguments[1]), arguments[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for fault in faults:
        print(f"FAULT: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
