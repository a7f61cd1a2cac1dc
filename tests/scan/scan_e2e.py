"""scan.exe under Wine with the simulated scanner drivers (CSP2.dll and
Csp32.dll next to it). Each scenario runs in its own folder with its own
scan.ini, scanner.sim and driver trace, answers the message boxes captioned
"1-knop scanner" with Enter, and checks the export file, scan.INI, the error
file and the trace byte for byte.
Usage: scan_e2e.py SCAN_EXE SCENARIO"""

import contextlib
import errno
import os
import shutil
import subprocess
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


def run_scan(s, exe, folder, args=(), on_window=None, desktop=None, env=None):
    """Runs scan.exe in folder and answers every box with Enter; on_window()
    is called once when the progress window is first seen. Returns the
    Outcome."""
    outcome = Outcome()
    p = s.start(exe, args=list(args), cwd=folder, env=dict({"SCANNER_SIM_TRACE": "trace.txt"}, **(env or {})),
                desktop=desktop)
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


def hostile_records(s, exe, folder):
    """Records a worn scanner or an odd barcode delivers: a CR LF inside a
    barcode, a byte count that pulls in the closing frame bytes, an article
    starting with AA and a letter, a record the driver does not deliver."""
    write_ini(folder, Silent="1")
    write_sim(folder, ["11111111", "AA4", "UNDELIVERED", "AA5", "AAX1234567", "AA2", "ART3"],
              extra=["raw \\x01\\x16ART1\\x0d\\x0aINJECTED;999\\x08\\x1e\\x0a\\x18",
                     "barcode ART4", "count 8 14", "skip 2"])
    out = run_scan(s, exe, folder)
    expect(out.boxes, 0, "message boxes")
    expect(read(folder, "DOWNLOAD.TXT"),
           b"11111111" + b" " * 15 + b"45\r\n"
           b"AAX1234567" + b" " * 14 + b"2\r\n"
           b"ART3\r\n"
           b"ART1  INJECTED;999; 1\r\n"
           b"ART4\x08\x1e \x18\r\n", "DOWNLOAD.TXT")
    expect(read(folder, "Scan_error.txt"), b"Barcode 3 van 9 kon niet worden gelezen. Fout: 0\r\n", "Scan_error.txt")
    expect(setting(folder, "LastError"), "9", "LastError")


def blank_export_name(s, exe, folder):
    """scan.exe "": a blank parameter 1 means DOWNLOAD.TXT."""
    write_ini(folder)
    write_sim(folder, ["ABC"])
    out = run_scan(s, exe, folder, args=["", "SECOND"])
    expect(out.boxes, 0, "message boxes")
    expect(read(folder, "DOWNLOAD.TXT"), b"ABC\r\n", "DOWNLOAD.TXT")
    expect(setting(folder, "LastError"), "1", "LastError")


def name_outside_code_page(s, exe, folder):
    """A name the ANSI code page cannot hold is refused; never is another
    file (a look-alike such as Omega.txt) written instead."""
    write_ini(folder, Silent="1")
    write_sim(folder, ["ABC"])
    out = run_scan(s, exe, folder, args=["\u03a9mega.txt"], env={"LANG": "C.UTF-8"})
    expect(out.boxes, 0, "message boxes")
    expect(sorted(n for n in os.listdir(folder) if n.lower().endswith("mega.txt")), [], "files written")
    expect(read(folder, "Scan_error.txt"), b"Export bestand kon niet worden aangemaakt. Fout: 45\r\n",
           "Scan_error.txt")
    expect(trace(folder), [], "driver calls")
    expect(setting(folder, "LastError"), "0", "LastError")


def corrupt_sectors(s, exe, folder):
    """A bookkeeping count no file really holds: the run is normal and the
    section is left as it was."""
    write(folder, "scan.ini", "[Scanner]\r\nPort=1\r\n[__Dont_Touch_Me__]\r\nSectors=2000000000\r\n"
                              "Sectors_1=a,b,c\r\n")
    write_sim(folder, SAMPLE_SESSION)
    out = run_scan(s, exe, folder)
    expect(out.boxes, 2, "message boxes")
    expect(read(folder, "DOWNLOAD.TXT"), SAMPLE_SESSION_FILE, "DOWNLOAD.TXT")
    expect(setting(folder, "LastError"), "17", "LastError")
    expect(ini_sections(folder).get("__dont_touch_me__"), {"sectors": "2000000000", "sectors_1": "a,b,c"},
           "bookkeeping section")


# -- a full file system ----------------------------------------------------------

SKIP = 77  # the exit status ctest counts as skipped


@contextlib.contextmanager
def tiny_file_system(path):
    """A 64 KiB tmpfs mounted on path for the duration; exits as skipped
    with the reason when this test cannot mount one."""
    os.makedirs(path)
    if os.geteuid() != 0:
        print("SKIPPED: mounting a full file system needs root")
        sys.exit(SKIP)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", path], capture_output=True, text=True)
    if r.returncode != 0:
        print("SKIPPED: cannot mount a tmpfs here: " + r.stderr.strip())
        sys.exit(SKIP)
    try:
        yield path
    finally:
        subprocess.run(["umount", "-l", path])


def fill(path):
    """Fills the file system of path to its last byte."""
    fd = os.open(os.path.join(path, "filler"), os.O_WRONLY | os.O_CREAT)
    try:
        while True:
            os.write(fd, b"\0" * 512)
    except OSError as e:
        assert e.errno == errno.ENOSPC, e
    finally:
        os.close(fd)


def full_disk_folder(s, exe, root):
    """The working folder on a full disk: neither the export file nor the
    error file takes a line. LastError must not say the barcodes were saved,
    and the reports the error file refused come in boxes."""
    with tiny_file_system(os.path.join(root, "full")) as folder:
        write_ini(folder, Silent="1")
        write_sim(folder, SAMPLE_SESSION)
        fill(folder)
        out = run_scan(s, exe, folder, env={"SCANNER_SIM_TRACE": ""})
        expect(read(folder, "DOWNLOAD.TXT"), b"", "DOWNLOAD.TXT")
        expect(read(folder, "Scan_error.txt"), b"", "Scan_error.txt")
        expect(out.boxes, 3, "message boxes (two reports and the export not saved)")
        expect(setting(folder, "LastError"), "-100", "LastError")


def full_disk_export(s, exe, root):
    """Only the export file on a full disk: the error file names the OS's
    own code, 112, and LastError is the incomplete export's code."""
    folder = os.path.join(root, "work")
    os.makedirs(folder)
    with tiny_file_system(os.path.join(root, "full")) as full:
        fill(full)
        write_ini(folder, Silent="1")
        write_sim(folder, SAMPLE_SESSION)
        export = "Z:" + os.path.join(full, "OUT.TXT").replace("/", "\\")
        out = run_scan(s, exe, folder, args=[export])
        expect(out.boxes, 0, "message boxes")
        expect(read(full, "OUT.TXT"), b"", "OUT.TXT")
        expect(read(folder, "Scan_error.txt"),
               FIRST_IS_QUANTITY + b"\r\n" + CAP_MESSAGE + b"\r\n"
               b"Export bestand kon niet worden opgeslagen. Fout: 112\r\n", "Scan_error.txt")
        expect(setting(folder, "LastError"), "-100", "LastError")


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
    "hostile_records": hostile_records,
    "blank_export_name": blank_export_name,
    "name_outside_code_page": name_outside_code_page,
    "corrupt_sectors": corrupt_sectors,
    "full_disk_folder": full_disk_folder,
    "full_disk_export": full_disk_export,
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
