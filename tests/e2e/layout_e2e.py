"""Every window and box of scan.exe and wedgelog.exe at one screen DPI
(96, 144 or 192): each static text shows its whole text, as layout_probe.exe
measures it on the same desktop, and a screenshot of each is saved. The
DPI is Wine's LogPixels setting, restored when the test ends.

Usage: layout_e2e.py DPI SCAN_EXE WEDGELOG_EXE LAYOUT_PROBE_EXE"""

import os
import shutil
import subprocess
import sys
import time

import wintest

DESKTOP = "layout,1600x1200"
SCREEN = "1600x1200x24"
SCAN_WINDOW = "Communicatie met barcode-scanner"
SCAN_CAPTION = "1-knop scanner"
WEDGELOG_WINDOW = "Uitlezen Datacollector"
WEDGELOG_CAPTION = "Uitlezen DC"
# The second of wedgelog's instructions, the longer one.
INSTRUCTION = "Als de DataCollector gereed is, mag u de knop hieronder gebruiken."
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"


def wine_reg(session, *args):
    return subprocess.run([wintest.wine_loader("reg"), "reg"] + list(args), env=session.env(), capture_output=True, text=True,
                          timeout=60)


def set_dpi(session, dpi):
    """Sets LogPixels; returns the value it had (None when it had none)."""
    query = wine_reg(session, "query", DESKTOP_KEY, "/v", "LogPixels")
    old = None
    for line in query.stdout.splitlines():
        if "LogPixels" in line:
            old = int(line.split()[-1], 0)
    result = wine_reg(session, "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
    assert result.returncode == 0, "could not set LogPixels: %s" % result.stderr
    return old


def restore_dpi(session, old):
    if old is None:
        wine_reg(session, "delete", DESKTOP_KEY, "/v", "LogPixels", "/f")
    else:
        wine_reg(session, "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(old), "/f")


def probe_report(session, probe, caption, font, name):
    """Runs the probe on the program's desktop against the window `caption`;
    returns its report."""
    report = os.path.join(session.workdir, "%s.txt" % name)
    if os.path.exists(report):
        os.remove(report)
    session.start(probe, args=[caption, font, report], desktop=DESKTOP)
    session.wait_file(report, timeout=60)
    with open(report) as f:
        return f.read()


def check_layout(session, probe, caption, font, name, shows=None, keep_open=None):
    """Fails unless every static text of the window `caption` fits, and saves
    a screenshot. With `shows`, first waits until a text of the window holds
    it (the state to check has come). keep_open, when given, is called before
    each run of the probe: for a window that closes by itself after a time
    without input, which a slow probe run must not outlast."""
    if shows:
        def report_showing():
            if keep_open:
                keep_open()
            report = probe_report(session, probe, caption, font, name)
            return report if shows in report else None
        text = session.wait_for(report_showing, 60, "%r in %s" % (shows, caption))
        time.sleep(0.5)  # painted
    else:
        text = probe_report(session, probe, caption, font, name)
    shot = session.screenshot("%s.png" % name)
    print(text.rstrip())
    print("screenshot:", shot)
    last = text.rstrip().splitlines()[-1]
    assert last.endswith(" 0 cut") and not last.startswith("0 texts"), \
        "%s: a text of \"%s\" is cut or missing (%s)" % (name, caption, shot)


def press_ok(session, caption):
    """Presses Enter in the box `caption` until it has gone. Inside the
    virtual desktop the box, being modal and active, takes the key even when
    the X focus cannot be seen to reach it."""
    for _ in range(6):
        boxes = session.find_windows(caption)
        if not boxes:
            return
        try:
            session.focus(boxes[0])
        except AssertionError as e:
            print("focus not seen (%s): Enter all the same" % e)
        session.key("Return")
        try:
            session.wait_for(lambda: boxes[0] not in session.find_windows(caption), 5, "box to close")
            return
        except AssertionError:
            pass
    raise AssertionError("box \"%s\" did not close" % caption)


def close_boxes_until_exit(session, proc):
    """Presses OK in wedgelog's boxes until wedgelog has ended."""
    deadline = time.monotonic() + 60
    while proc.poll() is None:
        assert time.monotonic() < deadline, "wedgelog did not end"
        if session.find_windows(WEDGELOG_CAPTION):
            press_ok(session, WEDGELOG_CAPTION)
        time.sleep(0.2)


def scan_layout(session, exe, probe, workdir, dpi):
    """The progress window while the ports are probed (each try takes half a
    second, as over a real serial line; the box that says no scanner answers
    covers the window later), then that box."""
    folder = os.path.join(workdir, "scan")
    os.makedirs(folder)
    with open(os.path.join(folder, "scan.ini"), "w") as f:
        f.write("[Scanner]\r\nDevice=CS1504\r\nPort=1\r\nWindow=1\r\n")
    with open(os.path.join(folder, "scanner.sim"), "w") as f:
        f.write("model CS1504\nport none\ndelay 500\n")
    proc = session.start(exe, cwd=folder, desktop=DESKTOP)
    session.wait_window(SCAN_WINDOW, timeout=60)
    time.sleep(2)  # the window is painted
    check_layout(session, probe, SCAN_WINDOW, "MS Sans Serif,9", "scan_window_%d" % dpi)
    session.wait_window(SCAN_CAPTION, timeout=60)
    time.sleep(1)  # the box is painted
    check_layout(session, probe, SCAN_CAPTION, "message", "scan_box_%d" % dpi)
    while proc.poll() is None:
        if session.find_windows(SCAN_CAPTION):
            press_ok(session, SCAN_CAPTION)
        time.sleep(0.1)


def wedgelog_layout(session, exe, probe, workdir, dpi):
    """The capture window; the trouble with the export file in place of its
    instructions (the file's folder does not exist); the instructions back
    once the folder has come and the kept record is written. Then, in a run
    whose folder never comes, the box at the close (6 seconds after the last
    line) that counts the record not saved. (wedgelog_interrupted_layout:
    the window and box after keys went elsewhere.)"""
    folder = os.path.join(workdir, "wedgelog")
    os.makedirs(folder)
    export = os.path.join(folder, "nog geen map", "export.txt")
    proc = session.start(exe, args=["nog geen map\\export.txt"], cwd=folder, desktop=DESKTOP)
    window = session.wait_window(WEDGELOG_WINDOW, timeout=60)
    check_layout(session, probe, WEDGELOG_WINDOW, "Tahoma,9", "wedgelog_window_%d" % dpi, shows=INSTRUCTION)
    session.focus(window)
    session.type("8711234567890\r2\r")

    # The window closes 6 seconds after the last line, and a probe run can
    # take seconds on a busy machine (a 32-bit one under the CPU emulator):
    # a quantity line with no article before it is dropped, changes nothing
    # on screen and restarts those 6 seconds, so one goes before each run.
    def keep_open():
        session.type("1234\r")

    check_layout(session, probe, WEDGELOG_WINDOW, "Tahoma,9", "wedgelog_window_failure_%d" % dpi,
                 shows="Niet openen!", keep_open=keep_open)
    keep_open()
    os.makedirs(os.path.dirname(export))
    session.wait_for(lambda: os.path.exists(export) and os.path.getsize(export) > 0, 180, "the kept record")
    check_layout(session, probe, WEDGELOG_WINDOW, "Tahoma,9", "wedgelog_window_recovered_%d" % dpi,
                 shows=INSTRUCTION, keep_open=keep_open)
    assert session.wait_exit(proc, timeout=60) == 0
    assert not session.find_windows(WEDGELOG_CAPTION), "a box after the record was saved"

    proc = session.start(exe, args=["geen map\\export.txt"], cwd=folder, desktop=DESKTOP)
    window = session.wait_window(WEDGELOG_WINDOW, timeout=60)
    session.focus(window)
    session.type("8711234567890\r2\r")
    session.wait_window(WEDGELOG_CAPTION, timeout=30)
    time.sleep(1)  # the box is painted
    check_layout(session, probe, WEDGELOG_CAPTION, "message", "wedgelog_box_%d" % dpi)
    close_boxes_until_exit(session, proc)


def wedgelog_interrupted_layout(session, exe, probe, workdir, dpi):
    """The capture window when keys went elsewhere (Notepad opens on the
    desktop during a transfer and takes the activation), and the box at the
    close that tells it."""
    folder = os.path.join(workdir, "onderbroken")
    os.makedirs(folder)
    proc = session.start(exe, cwd=folder, desktop=DESKTOP)
    window = session.wait_window(WEDGELOG_WINDOW, timeout=60)
    session.focus(window)
    session.type("8711234567890\r")
    session.start("notepad", desktop=DESKTOP)
    check_layout(session, probe, WEDGELOG_WINDOW, "Tahoma,9", "wedgelog_window_interrupted_%d" % dpi,
                 shows="Let op!")
    # Notepad goes (it would keep the keys from the box).
    session.wait_exit(session.start("taskkill", args=["/f", "/im", "notepad.exe"]), timeout=60)
    session.wait_gone("Untitled - Notepad", timeout=30)
    session.wait_window(WEDGELOG_CAPTION, timeout=60)
    time.sleep(1)  # the box is painted
    check_layout(session, probe, WEDGELOG_CAPTION, "message", "wedgelog_box_interrupted_%d" % dpi)
    close_boxes_until_exit(session, proc)


def main(dpi, scan_exe, wedgelog_exe, probe):
    workdir = os.path.abspath("e2e_layout_%d" % dpi)
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    with wintest.Session(workdir, screen=SCREEN) as session:
        old = set_dpi(session, dpi)
        try:
            scan_layout(session, scan_exe, probe, workdir, dpi)
            wedgelog_layout(session, wedgelog_exe, probe, workdir, dpi)
            wedgelog_interrupted_layout(session, wedgelog_exe, probe, workdir, dpi)
        finally:
            restore_dpi(session, old)
    print("PASS layout at %d DPI" % dpi)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(int(sys.argv[1]), wintest.program(sys.argv[2]), wintest.program(sys.argv[3]),
         os.path.abspath(sys.argv[4]))
