"""scan.exe under Wine with the simulated scanner drivers (CSP2.dll and
Csp32.dll next to it). Each scenario runs in its own folder with its own
scan.ini, scanner.sim and driver trace, answers the message boxes captioned
"1-knop scanner" with Enter, and checks the export file, scan.INI, the error
file and the trace byte for byte.
Usage: scan_e2e.py SCAN_EXE SCENARIO"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import wintest  # noqa: E402

CAPTION = "1-knop scanner"
WINDOW = "Communicatie met barcode-scanner"
RUN_TIMEOUT = 90
ANSWER_ATTEMPTS = 4
ANSWER_SECONDS = 5
SETTLE_SECONDS = 0.5

SAMPLE_SESSION = ["AA5", "ABCDEFGHIJKLM", "AA0", "AA1", "AA2", "NOPQRSTUVWXYZ", "CDEFGHIJKLMNOPQRSTUV",
                  "DEFGHIJKLMNOP", "AA3", "EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKL", "AA1", "AA2", "AA3", "AA4",
                  "AA5", "AA6", "AA7"]
SAMPLE_SESSION_FILE = (b"ABCDEFGHIJKLM" + b" " * 10 + b"12\r\n"
                       b"NOPQRSTUVWXYZ\r\n"
                       b"CDEFGHIJKLMNOPQRSTUV; 1\r\n"
                       b"DEFGHIJKLMNOP" + b" " * 11 + b"3\r\n"
                       b"EFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ;" + b" " * 5 + b"99999\r\n")
FIRST_IS_QUANTITY = b"De eerste barcode is een aantal. Dit aantal wordt genegeerd."
CAP_MESSAGE = (b"Er is een aantal ingegeven groter dan 99.999 stuks. Het aantal wordt op 99.999 stuks "
               b"gezet.|Barcode artikel: EFGHIJKLMNOPQRS aantal: 12345")


# -- the folder of one scenario -----------------------------------------------

def write(folder, name, text):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(text.encode("latin-1") if isinstance(text, str) else text)


def read(folder, name):
    """The file's bytes (its name matched without regard to letter case, as
    Windows does), or None when there is none."""
    matches = [n for n in os.listdir(folder) if n.lower() == name.lower()]
    if not matches:
        return None
    path = os.path.join(folder, matches[0])
    with open(path, "rb") as f:
        return f.read()


def write_ini(folder, **scanner):
    """scan.ini with these keys in section Scanner."""
    lines = ["[Scanner]"] + ["%s=%s" % item for item in scanner.items()]
    write(folder, "scan.ini", "\r\n".join(lines) + "\r\n")


def write_sim(folder, barcodes=(), model="CS1504", port="1", extra=()):
    lines = ["# scanner of this scenario", "model " + model, "port " + port]
    lines += ["barcode " + b for b in barcodes] + list(extra)
    write(folder, "scanner.sim", "\n".join(lines) + "\n")


def ini_sections(folder):
    """scan.INI as {section: {key: value}}, names in lower case."""
    sections = {}
    current = None
    for line in (read(folder, "scan.ini") or b"").decode("latin-1").splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].lower(), {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key.strip().lower()] = value.strip()
    return sections


def setting(folder, key):
    return ini_sections(folder).get("scanner", {}).get(key.lower())


def trace(folder):
    return (read(folder, "trace.txt") or b"").decode("latin-1").splitlines()


def expect(actual, expected, what):
    assert actual == expected, "%s: %r, expected %r" % (what, actual, expected)


# -- running scan --------------------------------------------------------------

class Outcome:
    def __init__(self):
        self.boxes = 0
        self.window_seen = False
        self.exit_code = None


def answer_box(s, p, box, number):
    """Presses Enter in the box until it has closed: a box that has only just
    appeared may not take the first key yet."""
    for attempt in range(ANSWER_ATTEMPTS):
        s.focus(box)
        s.key("Return")
        try:
            s.wait_for(lambda: box not in s.find_windows(CAPTION) or p.poll() is not None, ANSWER_SECONDS,
                       "box %d to close" % number)
            return
        except AssertionError:
            if attempt == ANSWER_ATTEMPTS - 1:
                raise
            print("box %d still open: Enter again" % number)


def run_scan(s, exe, folder, args=(), on_window=None, desktop=None):
    """Runs scan.exe in folder and answers every box with Enter; on_window()
    is called once when the progress window is first seen. Returns the
    Outcome."""
    outcome = Outcome()
    p = s.start(exe, args=list(args), cwd=folder, env={"SCANNER_SIM_TRACE": "trace.txt"}, desktop=desktop)
    deadline = time.monotonic() + RUN_TIMEOUT
    while p.poll() is None:
        assert time.monotonic() < deadline, "scan did not end within %ss" % RUN_TIMEOUT
        if not outcome.window_seen and s.window_exists(WINDOW):
            outcome.window_seen = True
            if on_window:
                on_window()
        boxes = s.find_windows(CAPTION)
        if not boxes:
            time.sleep(0.05)
            continue
        box = boxes[0]
        answer_box(s, p, box, outcome.boxes)
        outcome.boxes += 1
    outcome.exit_code = s.wait_exit(p, timeout=30)
    expect(outcome.exit_code, 0, "exit status")
    return outcome


# -- scenarios -----------------------------------------------------------------

def sample_session(s, exe, folder):
    write_ini(folder)
    write_sim(folder, SAMPLE_SESSION)
    out = run_scan(s, exe, folder)
    expect(read(folder, "DOWNLOAD.TXT"), SAMPLE_SESSION_FILE, "DOWNLOAD.TXT")
    expect(out.boxes, 2, "message boxes")
    expect(out.window_seen, False, "progress window seen")
    expect(setting(folder, "LastError"), "17", "LastError")
    calls = ["csp2Init(0) = 0", "csp2ReadData() = 17"]
    calls += ["csp2GetPacket(%d, 63) = %d" % (i, len(b) + 6) for i, b in enumerate(SAMPLE_SESSION)]
    calls += ["csp2Restore() = 0"]
    expect(trace(folder), calls, "driver calls")


def no_settings_file(s, exe, folder):
    write_sim(folder, ["ABC"])
    out = run_scan(s, exe, folder)
    expect(out.boxes, 1, "message boxes")
    expect(ini_sections(folder), {"__dont_touch_me__": {"sectors": "0"}}, "scan.INI")
    names = sorted(os.listdir(folder))
    expect([n for n in names if n.lower() == "scan.ini"], ["scan.INI"], "settings file name")
    expect(read(folder, "DOWNLOAD.TXT"), None, "DOWNLOAD.TXT")
    expect(trace(folder), [], "driver calls")


def port_probe(s, exe, folder):
    write_ini(folder, Port="3")
    write_sim(folder, ["ABC"], port="5")
    out = run_scan(s, exe, folder)
    expect(out.boxes, 0, "message boxes")
    calls = ["csp2Init(2) = -1"] + ["csp2Init(%d) = -1" % i for i in range(15, 4, -1)] + ["csp2Init(4) = 0"]
    calls += ["csp2ReadData() = 1", "csp2GetPacket(0, 63) = 9", "csp2Restore() = 0"]
    expect(trace(folder), calls, "driver calls")
    expect(setting(folder, "Port"), "5", "Port")
    expect(read(folder, "DOWNLOAD.TXT"), b"ABC\r\n", "DOWNLOAD.TXT")


def no_scanner(s, exe, folder):
    write_ini(folder, Device="CS2000", Port="2")
    write_sim(folder, ["ABC"], model="CS2000", port="none")
    out = run_scan(s, exe, folder)
    expect(out.boxes, 1, "message boxes")
    expect(trace(folder), ["cspInit(1) = -1"] + ["cspInit(%d) = -1" % i for i in range(15, -1, -1)],
           "driver calls")
    expect(setting(folder, "LastError"), "0", "LastError")
    expect(setting(folder, "Port"), "2", "Port")
    expect(read(folder, "DOWNLOAD.TXT"), b"", "DOWNLOAD.TXT")


def read_results(s, exe, root):
    cases = [("0", 1, ["csp2Restore() = 0"]), ("-7", 1, []), ("-3", 0, [])]
    for result, boxes, reset in cases:
        folder = os.path.join(root, "read" + result)
        os.makedirs(folder)
        write_ini(folder)
        write_sim(folder, ["ABC"], extra=["fault read " + result])
        out = run_scan(s, exe, folder)
        expect(out.boxes, boxes, "message boxes, read %s" % result)
        expect(trace(folder), ["csp2Init(0) = 0", "csp2ReadData() = " + result] + reset,
               "driver calls, read %s" % result)
        expect(setting(folder, "LastError"), result, "LastError, read %s" % result)
        expect(read(folder, "DOWNLOAD.TXT"), b"", "DOWNLOAD.TXT, read %s" % result)


def silent(s, exe, folder):
    write_ini(folder, Silent="1")
    write_sim(folder, SAMPLE_SESSION)
    write(folder, "Scan_error.txt", b"an older run's report\r\n")
    out = run_scan(s, exe, folder)
    expect(out.boxes, 0, "message boxes")
    expect(out.window_seen, False, "progress window seen")
    expect(read(folder, "Scan_error.txt"), FIRST_IS_QUANTITY + b"\r\n" + CAP_MESSAGE + b"\r\n", "Scan_error.txt")
    expect(read(folder, "DOWNLOAD.TXT"), SAMPLE_SESSION_FILE, "DOWNLOAD.TXT")


def delete_run(s, exe, folder):
    write_ini(folder)
    write_sim(folder, ["ABC", "AA1"])
    write(folder, "DOWNLOAD.TXT", b"kept\r\n")
    out = run_scan(s, exe, folder, args=["OUT.TXT", "/DELETE"])
    expect(out.boxes, 0, "message boxes")
    expect(out.window_seen, False, "progress window seen")
    expect(trace(folder), ["csp2Init(0) = 0", "csp2ClearData() = 0", "csp2Restore() = 0"], "driver calls")
    sim = read(folder, "scanner.sim").decode("latin-1")
    assert "barcode" not in sim and "model CS1504" in sim, "scanner.sim after clearing: %r" % sim
    expect(read(folder, "DOWNLOAD.TXT"), b"kept\r\n", "DOWNLOAD.TXT")
    expect(read(folder, "OUT.TXT"), None, "OUT.TXT")
    expect(setting(folder, "LastError"), "0", "LastError")
    # The next run finds the scanner empty.
    out = run_scan(s, exe, folder)
    expect(out.boxes, 1, "message boxes of the run after clearing")
    expect(trace(folder)[-2:], ["csp2ReadData() = 0", "csp2Restore() = 0"], "driver calls after clearing")


def window_shown(s, exe, root):
    """Window=1: the window shows while 2000 articles keep phase 3 busy for a
    few seconds. Screenshots on the bare screen and inside a Wine virtual
    desktop (which draws title bars and frames)."""
    stream = ["ART%04d" % i for i in range(2000)]
    expected = b"".join(b"ART%04d\r\n" % i for i in range(2000))
    for name, desktop in (("plain", None), ("desktop", "scanshot,640x480")):
        folder = os.path.join(root, name)
        os.makedirs(folder)
        write_ini(folder, Window="1")
        write_sim(folder, stream)
        shots = []

        def on_window(name=name):
            time.sleep(SETTLE_SECONDS)  # the first phases are painted
            if s.window_exists(WINDOW):
                shots.append(s.screenshot(os.path.join(root, "scan_window_%s.png" % name)))

        out = run_scan(s, exe, folder, on_window=on_window, desktop=desktop)
        expect(out.boxes, 0, "message boxes (%s)" % name)
        expect(out.window_seen, True, "progress window seen (%s)" % name)
        expect(read(folder, "DOWNLOAD.TXT"), expected, "DOWNLOAD.TXT (%s)" % name)
        expect(setting(folder, "LastError"), "2000", "LastError (%s)" % name)
        assert not s.window_exists(WINDOW), "progress window still there after the run"
        for shot in shots:
            print("screenshot:", shot)


def missing_folder(s, exe, folder):
    write_ini(folder, Window="1")
    write_sim(folder, ["ABC"])
    out = run_scan(s, exe, folder, args=["nofolder\\OUT.TXT"])
    expect(out.boxes, 1, "message boxes")
    expect(out.window_seen, False, "progress window seen")
    expect(trace(folder), [], "driver calls")
    expect(setting(folder, "LastError"), "0", "LastError")
    expect(os.path.exists(os.path.join(folder, "nofolder")), False, "folder made")


SCENARIOS = {
    "sample_session": sample_session,
    "no_settings_file": no_settings_file,
    "port_probe": port_probe,
    "no_scanner": no_scanner,
    "read_results": read_results,
    "silent": silent,
    "delete": delete_run,
    "window": window_shown,
    "missing_folder": missing_folder,
}


def main(exe, scenario):
    root = os.path.join(os.getcwd(), "e2e_scan", scenario)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    with wintest.Session(root) as s:
        SCENARIOS[scenario](s, exe, root)
    print("ok", scenario)


if __name__ == "__main__":
    main(wintest.program(sys.argv[1]), sys.argv[2])
