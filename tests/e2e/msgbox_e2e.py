"""The programs' message box under Wine: an error box and a warning box, each
checked from inside (the demo describes the open box) and from outside
(keys, clicks, screenshots). Escape and Alt+F4 leave a box open; Enter,
Space and a click on "OK" close it; the focus goes back to the line field.
Usage: msgbox_e2e.py MSGBOX_DEMO_EXE"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wintest  # noqa: E402

ERROR_TEXT = r"Kan bestand: C:\R&D\DCdownload.txt Niet openen!\r\nFout (5): Access Denied"
WARNING_TEXT = (r"Er is een aantal ingegeven groter dan 99.999 stuks. Het aantal wordt op 99.999 "
                r"stuks gezet.\r\nBarcode artikel: 8712345678906   aantal: 99999")
# How long a box must stay open after a key that must not close it. Without
# a window manager Wine takes up to 2 s to take a closed window off the screen.
STAYS_OPEN_SECONDS = 4


def read_facts(path):
    with open(path) as f:
        return dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)


def wait_facts(s, path, last_key):
    """The demo's facts file, once written whole (last_key is its last line)."""
    s.wait_file(path, timeout=20)
    return s.wait_for(lambda: last_key in read_facts(path) and read_facts(path), 10,
                      "complete %s" % path)


def expect_box(facts, owner, text):
    expected = {"owner": owner, "button": "OK", "focus": "ok", "default": "1", "sysmenu": "move",
                "text": text, "text_fits": "1", "inside_work": "1", "centred": "1"}
    for key, value in expected.items():
        assert facts.get(key) == value, "%s: %r, expected %r" % (key, facts.get(key), value)


def expect_stays_open(s, name, done_marker):
    """The box must still be open a while after the keys, its caller still
    waiting."""
    try:
        s.wait_for(lambda: not s.window_exists(name) or os.path.exists(done_marker),
                   STAYS_OPEN_SECONDS, "box %r to close" % name)
    except AssertionError:
        return
    raise AssertionError("box %r closed on a key that must leave it open" % name)


def expect_done(s, path):
    facts = wait_facts(s, path, "focus")
    assert facts == {"result": "1", "focus": "field"} or facts == {"result": "1", "focus": "none"}, facts
    return facts


def run_with_own_window(s, demo, workdir):
    """Boxes owned by the demo's window, driven by the keyboard."""
    p = s.start(demo, args=[wintest.windows_path(workdir)])
    s.focus(s.wait_window("msgbox demo", timeout=60))  # the boxes follow its activation

    box = s.wait_window("Uitlezen DC", timeout=60)  # caption shown without its trailing spaces
    expect_box(wait_facts(s, os.path.join(workdir, "error.open"), "ok_y"), "main", ERROR_TEXT)
    print("screenshot:", s.screenshot("msgbox_error.png"))
    s.focus(box)
    s.key("Escape")
    s.key("alt+F4")
    expect_stays_open(s, "Uitlezen DC", os.path.join(workdir, "error.done"))
    s.key("Return")
    s.wait_gone("Uitlezen DC", timeout=20)
    assert expect_done(s, os.path.join(workdir, "error.done"))["focus"] == "field"

    box = s.wait_window("1-knop scanner", timeout=20)
    expect_box(wait_facts(s, os.path.join(workdir, "warning.open"), "ok_y"), "main", WARNING_TEXT)
    print("screenshot:", s.screenshot("msgbox_warning.png"))
    s.focus(box)
    s.key("space")
    assert expect_done(s, os.path.join(workdir, "warning.done"))["focus"] == "field"
    assert s.wait_exit(p, timeout=30) == 0


def run_alone_in_desktop(s, demo, workdir):
    """No window of the program's own: the desktop owns the boxes. Inside a
    Wine virtual desktop the title bar shows; the boxes close by a click."""
    p = s.start(demo, args=[wintest.windows_path(workdir), "/ALONE"], desktop="boxes,1024x768")
    desktop = s.wait_window("boxes - Wine desktop", timeout=60)
    for name, caption, text in (("error", "Uitlezen DC", ERROR_TEXT),
                                ("warning", "1-knop scanner", WARNING_TEXT)):
        s.wait_window(caption, timeout=20)
        facts = wait_facts(s, os.path.join(workdir, name + ".open"), "ok_y")
        expect_box(facts, "desktop", text)
        print("screenshot:", s.screenshot("msgbox_desktop_%s.png" % name))
        s.focus(desktop, 5, 5)
        s.key("Escape")
        expect_stays_open(s, caption, os.path.join(workdir, name + ".done"))
        # Desktop coordinates are the screen coordinates inside Wine.
        s.click(desktop, int(facts["ok_x"]), int(facts["ok_y"]))
        assert expect_done(s, os.path.join(workdir, name + ".done"))["focus"] == "none"
    assert s.wait_exit(p, timeout=30) == 0


def main(demo):
    root = os.path.join(os.getcwd(), "e2e_msgbox")
    shutil.rmtree(root, ignore_errors=True)
    owned = os.path.join(root, "owned")
    alone = os.path.join(root, "alone")
    os.makedirs(owned)
    os.makedirs(alone)
    with wintest.Session(root) as s:
        run_with_own_window(s, demo, owned)
        run_alone_in_desktop(s, demo, alone)
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1])
