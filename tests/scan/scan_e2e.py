"""scan.exe under Wine with the simulated scanner drivers (CSP2.dll and
Csp32.dll next to it). Each scenario runs in its own folder with its own
scan.ini, scanner.sim and driver trace, answers the message boxes captioned
"1-knop scanner" with Enter, and checks the export file, scan.INI, the error
file and the trace byte for byte.
The text of a box is read with LAYOUT_PROBE_EXE (tests/e2e/layout_probe.cpp)
where a scenario checks it.
Usage: scan_e2e.py SCAN_EXE SCENARIO FILEHOLDER_EXE [LAYOUT_PROBE_EXE]"""

import contextlib
import ctypes
import errno
import os
import select
import shutil
import signal
import struct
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


def error_report(folder):
    """The reports in Scan_error.txt, one per line (bytes, without the CR
    LF), or None when there is no file; fails when it is not whole lines."""
    data = read(folder, "Scan_error.txt")
    if data is None:
        return None
    assert data.endswith(b"\r\n") or data == b"", "Scan_error.txt does not end in CR LF: %r" % data
    return data.split(b"\r\n")[:-1] if data else []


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
        self.texts = []  # each box's texts as the probe reports them, when read
        self.window_seen = False
        self.exit_code = None


def box_text(s):
    """What the probe reports of the box captioned CAPTION: a line per
    static text, the text in double quotes."""
    assert PROBE, "no probe to read a box's text"
    report = os.path.join(s.workdir, "box.txt")
    with contextlib.suppress(FileNotFoundError):
        os.remove(report)
    s.wait_exit(s.start(PROBE, args=[CAPTION, "message", report]), timeout=60)
    with open(report, "rb") as f:
        return f.read().decode("latin-1")


def answer_box(s, box, number):
    """Presses Enter in the box until it has gone: a box that has only just
    appeared may not take the first key yet. Waits for the window itself to
    go, not for its process to end: Wine may list the window of a process
    that has just ended for a moment longer."""
    for attempt in range(ANSWER_ATTEMPTS):
        if box not in s.find_windows(CAPTION):
            return
        try:
            s.focus(box)
            s.key("Return")
            s.wait_for(lambda: box not in s.find_windows(CAPTION), ANSWER_SECONDS, "box %d to close" % number)
            return
        except AssertionError:
            if attempt == ANSWER_ATTEMPTS - 1:
                raise
            print("box %d still open: Enter again" % number)


def start_scan(s, exe, folder, args=(), desktop=None, env=None):
    return s.start(exe, args=list(args), cwd=folder, env=dict({"SCANNER_SIM_TRACE": "trace.txt"}, **(env or {})),
                   desktop=desktop)


def answer_until_exit(s, procs, on_window=None, expect_status=0, read_texts=False):
    """Answers every box of the scan processes procs with Enter until all
    have ended (with read_texts, each box's text is read first, into
    Outcome.texts); on_window() is called once when the progress window is
    first seen. Each process must end with expect_status (None: any; scan
    always ends with 0). Returns the Outcome, with the last process's exit
    code."""
    outcome = Outcome()
    answered = set()
    deadline = time.monotonic() + RUN_TIMEOUT
    while any(p.poll() is None for p in procs):
        assert time.monotonic() < deadline, "scan did not end within %ss" % RUN_TIMEOUT
        if not outcome.window_seen and s.window_exists(WINDOW):
            outcome.window_seen = True
            if on_window:
                on_window()
        boxes = [b for b in s.find_windows(CAPTION) if b not in answered]
        if not boxes:
            time.sleep(0.05)
            continue
        if read_texts:
            time.sleep(SETTLE_SECONDS)  # the box has its text
            outcome.texts.append(box_text(s))
        answer_box(s, boxes[0], outcome.boxes)
        answered.add(boxes[0])
        outcome.boxes += 1
    for p in procs:
        outcome.exit_code = s.wait_exit(p, timeout=30)
        if expect_status is not None:
            expect(outcome.exit_code, expect_status, "exit status")
    return outcome


def run_scan(s, exe, folder, args=(), on_window=None, desktop=None, env=None, read_texts=False):
    """Runs scan.exe in folder and answers every box with Enter (with
    read_texts, reading each box's text first); on_window() is called once
    when the progress window is first seen. Returns the Outcome."""
    return answer_until_exit(s, [start_scan(s, exe, folder, args, desktop, env)], on_window,
                             read_texts=read_texts)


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
    expect(setting(folder, "LastError"), NO_SCANNER, "LastError (never 0, \"no barcodes\")")
    expect(setting(folder, "Port"), "2", "Port")
    expect(read(folder, "DOWNLOAD.TXT"), b"", "DOWNLOAD.TXT")
    # A delete run without a scanner keeps writing the driver's code.
    run_scan(s, exe, folder, args=["/DELETE"])
    expect(setting(folder, "LastError"), "-1", "LastError of the delete run")


def read_results(s, exe, root):
    cases = [("0", 1, ["csp2Restore() = 0"]), ("-7", 1, []), ("-3", 1, [])]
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
    expect(error_report(folder), [FIRST_IS_QUANTITY, CAP_MESSAGE], "Scan_error.txt")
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
    expect(setting(folder, "LastError"), EXPORT_NOT_MADE, "LastError")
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
    expect(error_report(folder), [b"Barcode 3 van 9 kon niet worden gelezen. Fout: 0"], "Scan_error.txt")
    expect(setting(folder, "LastError"), "-100", "LastError (a record missing: the export is not complete)")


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
    expect(error_report(folder), [b"Export bestand kon niet worden aangemaakt. Fout: 45"], "Scan_error.txt")
    expect(trace(folder), [], "driver calls")
    expect(setting(folder, "LastError"), EXPORT_NOT_MADE, "LastError")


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


# -- a run that is cut short, a second run, a settings file that refuses -------

EARLIER_LAST_ERROR = "22"  # what an earlier good run left in scan.ini
NOT_FINISHED = "-100"
EXPORT_NOT_MADE = "-101"
NO_SCANNER = "-102"


def kill(s, p):
    """Ends scan at once, as Task Manager or a power cut would (SIGKILL to
    the Windows process)."""
    p.kill()
    p.wait(timeout=30)


def killed_during_read(s, exe, folder):
    """Killed while the driver reads (init and read take 5 s each): scan.ini
    says the run did not finish, never the earlier run's count."""
    write_ini(folder, LastError=EARLIER_LAST_ERROR)
    write_sim(folder, SAMPLE_SESSION, extra=["delay 5000"])
    write(folder, "DOWNLOAD.TXT", SAMPLE_SESSION_FILE)  # the earlier run's export
    p = start_scan(s, exe, folder)
    s.wait_for(lambda: "csp2Init(0) = 0" in trace(folder), 60, "the link to open")
    kill(s, p)
    expect(setting(folder, "LastError"), NOT_FINISHED, "LastError")
    expect(read(folder, "DOWNLOAD.TXT"), b"", "DOWNLOAD.TXT")


def killed_during_conversion(s, exe, folder):
    """Killed a few seconds into a conversion of 20,000 records (each fetch
    takes a millisecond): a part of the export is on disk, in whole lines,
    and LastError says it is not complete."""
    stream = ["ART%05d" % i for i in range(20000)]
    write_ini(folder, LastError=EARLIER_LAST_ERROR)
    write_sim(folder, stream, extra=["delay get 1"])
    p = start_scan(s, exe, folder)
    s.wait_for(lambda: len(read(folder, "DOWNLOAD.TXT") or b"") >= 4096, 120, "4 KiB of export written")
    kill(s, p)
    lines = read(folder, "DOWNLOAD.TXT").split(b"\r\n")
    expect(lines[-1], b"", "the export's end (whole lines)")
    assert 0 < len(lines) - 1 < len(stream), "%d lines of %d" % (len(lines) - 1, len(stream))
    expect(lines[:-1], [b"ART%05d" % i for i in range(len(lines) - 1)], "the export's lines")
    expect(setting(folder, "LastError"), NOT_FINISHED, "LastError")


def hold(s, folder, name):
    """Another program holds `name` open for reading, letting others only
    read it. Returns the function that lets go of it."""
    p = s.start(HOLDER, args=[name, "held.flag", "release.flag"], cwd=folder)
    s.wait_file(os.path.join(folder, "held.flag"))

    def release():
        write(folder, "release.flag", b"")
        expect(s.wait_exit(p, timeout=30), 0, "the holder's exit status")
    return release


def settings_file_held(s, exe, folder):
    """scan.ini held by another program that lets others only read it: the
    mark LastError=-100 cannot be written, so scan.ini keeps the earlier
    run's 22. One box says so (in silent mode too) and that this start does
    nothing: no export file is made beside that 22 (the earlier one stays as
    it was), the scanner is not contacted."""
    write_ini(folder, Silent="1", LastError=EARLIER_LAST_ERROR)
    write_sim(folder, ["ABC"])
    write(folder, "DOWNLOAD.TXT", b"an earlier export\r\n")
    release = hold(s, folder, "scan.ini")
    try:
        out = run_scan(s, exe, folder)
    finally:
        release()
    expect(out.boxes, 1, "message boxes (LastError not written, nothing done)")
    expect(error_report(folder), None, "Scan_error.txt")
    expect(setting(folder, "LastError"), EARLIER_LAST_ERROR, "LastError")
    expect(read(folder, "DOWNLOAD.TXT"), b"an earlier export\r\n", "DOWNLOAD.TXT")
    expect(trace(folder), [], "driver calls")


def second_run(s, exe, root):
    """A second scan started 0.3 s or 0.05 s after the first in the same
    folder (a double click), or a delete run started during a download:
    one of them runs, the other changes no file, makes no driver call and
    says so in a box. Silent mode, so that box is the only one."""
    cases = [("double click, 0.3 s", 0.3, ()), ("double click, 0.05 s", 0.05, ()),
             ("a delete run during a download", 0.3, ("/DELETE",))]
    for number, (name, gap, second_args) in enumerate(cases):
        folder = os.path.join(root, "case%d" % number)
        os.makedirs(folder)
        write_ini(folder, Silent="1", LastError=EARLIER_LAST_ERROR)
        write_sim(folder, SAMPLE_SESSION, extra=["delay 1000"])
        first = start_scan(s, exe, folder)
        time.sleep(gap)
        second = start_scan(s, exe, folder, args=second_args)
        out = answer_until_exit(s, [first, second])
        expect_one_of_two_ran(folder, out, name)


def expect_one_of_two_ran(folder, out, name):
    """Two scans were started in `folder` at once, the first a download of
    the sample session in silent mode, the second a download or a delete
    run: one ran, the other made no driver call, changed no file and said
    so in the one box."""
    expect(out.boxes, 1, "message boxes (%s)" % name)
    calls = trace(folder)
    expect(sum(1 for c in calls if c.startswith("csp2Init(")), 1, "init calls (%s)" % name)
    if calls[1:2] == ["csp2ClearData() = 0"]:  # the delete run came first: the download was kept out
        expect(setting(folder, "LastError"), "0", "LastError (%s)" % name)
        expect(read(folder, "DOWNLOAD.TXT"), None, "DOWNLOAD.TXT (%s)" % name)
        return
    expect(read(folder, "DOWNLOAD.TXT"), SAMPLE_SESSION_FILE, "DOWNLOAD.TXT (%s)" % name)
    expect(error_report(folder), [FIRST_IS_QUANTITY, CAP_MESSAGE], "Scan_error.txt (%s)" % name)
    expect(setting(folder, "LastError"), "17", "LastError (%s)" % name)
    assert "barcode" in read(folder, "scanner.sim").decode("latin-1"), "scanner erased (%s)" % name


TRACE = {"SCANNER_SIM_TRACE": "trace.txt"}


def one_folder_two_names(s, exe, root):
    """One working folder under two names: its Z: path and a drive letter
    mapped onto it, as subst maps one (in Wine a link in the prefix's
    dosdevices folder). A download through one name and, 0.3 s later, a
    download or a delete run through the other: one runs, the other changes
    no file, makes no driver call and says "Scan is al bezig in deze map" in
    a box. Silent mode, so that box is the only one."""
    cases = [("a download through the drive letter", ()), ("a delete run through the drive letter", ("/DELETE",))]
    for number, (name, second_args) in enumerate(cases):
        folder = os.path.join(root, "kassa %d" % number)
        os.makedirs(folder)
        write_ini(folder, Silent="1", LastError=EARLIER_LAST_ERROR)
        write_sim(folder, SAMPLE_SESSION, extra=["delay 1000"])
        with wintest.mapped_drive(folder) as drive:
            first = s.start_in(wintest.windows_path(folder), exe, env=TRACE)
            time.sleep(0.3)
            second = s.start_in(drive + "\\", exe, args=second_args, env=TRACE)
            out = answer_until_exit(s, [first, second])
        expect_one_of_two_ran(folder, out, name)


def two_folders_one_export(s, exe, root):
    """Two working folders whose downloads go to one export file, the second
    naming it through a drive letter mapped onto its folder: one download
    runs, the other changes no file (its scan.ini keeps 22), makes no driver
    call and says in a box that another scan uses the export file."""
    shared = os.path.join(root, "export")
    folders = [os.path.join(root, "kassa 1"), os.path.join(root, "kassa 2")]
    for folder in [shared] + folders:
        os.makedirs(folder)
    for folder in folders:
        write_ini(folder, Silent="1", LastError=EARLIER_LAST_ERROR)
        write_sim(folder, SAMPLE_SESSION, extra=["delay 1000"])
    with wintest.mapped_drive(shared) as drive:
        first = s.start_in(wintest.windows_path(folders[0]), exe,
                           args=[wintest.windows_path(os.path.join(shared, "OUT.TXT"))], env=TRACE)
        time.sleep(0.3)
        second = s.start_in(wintest.windows_path(folders[1]), exe, args=[drive + "\\out.txt"], env=TRACE)
        out = answer_until_exit(s, [first, second])
    expect(out.boxes, 1, "message boxes")
    ran = [f for f in folders if trace(f)]
    expect(len(ran), 1, "folders whose scan called the driver")
    kept_out = [f for f in folders if f not in ran][0]
    expect(setting(ran[0], "LastError"), "17", "LastError of the scan that ran")
    expect(setting(kept_out, "LastError"), EARLIER_LAST_ERROR, "LastError of the scan kept out")
    expect(error_report(kept_out), None, "Scan_error.txt of the scan kept out")
    expect(read(shared, "OUT.TXT"), SAMPLE_SESSION_FILE, "OUT.TXT")
    expect([n.lower() for n in os.listdir(shared)], ["out.txt"], "files in the export folder")


# -- a working folder whose path is too long ------------------------------------

def files_of(folder):
    """{name: bytes} of the files in folder, the driver's trace left out."""
    return {n: read(folder, n) for n in os.listdir(folder) if n != "trace.txt"}


def long_folder(s, exe, root):
    """A working folder whose path is 251 to 258 characters long, so that
    .\\scan.INI in it passes 259. scan takes it as a settings file that
    refuses every write: one box, in silent mode too, and nothing else: no
    file changed or made (Wine's profile calls would write LastError to files
    of other names), no driver call. A folder of 250 characters still runs."""
    for length in range(250, 259):
        for args in (((), ("/DELETE",)) if length in (251, 258) else ((),)):
            name = "%d characters%s" % (length, " /DELETE" if args else "")
            folder = wintest.folder_of_length(os.path.join(root, "len%d%s" % (length, "d" if args else "")), length)
            write_ini(folder, Silent="1", LastError=EARLIER_LAST_ERROR)
            write_sim(folder, ["ABC"])
            write(folder, "DOWNLOAD.TXT", SAMPLE_SESSION_FILE)
            before = files_of(folder)
            out = run_scan(s, exe, folder, args=args)
            if length == 250:  # scan.INI's path is 259 characters: the run goes on
                expect(setting(folder, "LastError"), EXPORT_NOT_MADE,
                       "LastError (%s: the export's path is too long)" % name)
                continue
            expect(out.boxes, 1, "message boxes (%s)" % name)
            expect(files_of(folder), before, "the folder's files (%s)" % name)
            expect(trace(folder), [], "driver calls (%s)" % name)


def failed_clear(s, exe, folder):
    """The delete run's erase fails: reported, and LastError is the driver's
    code, not 0; the scanner keeps its barcodes."""
    write_ini(folder, LastError=EARLIER_LAST_ERROR)
    write_sim(folder, ["ABC", "AA1"], extra=["fault clear -1"])
    out = run_scan(s, exe, folder, args=["/DELETE"])
    expect(out.boxes, 1, "message boxes")
    expect(trace(folder), ["csp2Init(0) = 0", "csp2ClearData() = -1", "csp2Restore() = 0"], "driver calls")
    expect(setting(folder, "LastError"), "-1", "LastError")
    assert "barcode ABC" in read(folder, "scanner.sim").decode("latin-1"), "the scanner was erased"


def undelivered_record(s, exe, root):
    """A record the driver does not deliver, and a read count above the
    records it delivers: reported, and LastError says the export is not
    complete."""
    cases = [("skip", ["skip 2"], 1), ("count", ["fault read 6"], 2)]
    for name, extra, boxes in cases:
        folder = os.path.join(root, name)
        os.makedirs(folder)
        write_ini(folder, LastError=EARLIER_LAST_ERROR)
        write_sim(folder, ["ART1", "AA2", "ART2", "ART3"], extra=extra)
        out = run_scan(s, exe, folder)
        expect(out.boxes, boxes, "message boxes (%s)" % name)
        expect(setting(folder, "LastError"), NOT_FINISHED, "LastError (%s)" % name)
    expect(read(os.path.join(root, "skip"), "DOWNLOAD.TXT"), b"ART1" + b" " * 20 + b"2\r\nART3\r\n", "DOWNLOAD.TXT")


# -- a kill while scan.ini is rewritten ---------------------------------------------

_IN_MODIFY = 0x002
_IN_CLOSE_WRITE = 0x008
_IN_MOVED_FROM = 0x040
_IN_MOVED_TO = 0x080
_IN_CREATE = 0x100
_IN_DELETE = 0x200
_EVENT_HEADER = struct.Struct("iIII")  # struct inotify_event: wd, mask, cookie, len; then the name


class FolderWatch:
    """The changes to the files of one folder, as the kernel reports them
    (inotify, through the C library): (mask, name) pairs, in order."""

    def __init__(self, folder):
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        assert self._fd >= 0, "inotify_init1: %s" % os.strerror(ctypes.get_errno())
        mask = _IN_MODIFY | _IN_CLOSE_WRITE | _IN_MOVED_FROM | _IN_MOVED_TO | _IN_CREATE | _IN_DELETE
        if self._libc.inotify_add_watch(self._fd, os.fsencode(folder), mask) < 0:
            os.close(self._fd)
            raise AssertionError("inotify_add_watch: %s" % os.strerror(ctypes.get_errno()))

    def events(self, timeout):
        """The changes reported within `timeout` seconds (none: an empty list)."""
        ready, _, _ = select.select([self._fd], [], [], timeout)
        if not ready:
            return []
        try:
            data = os.read(self._fd, 65536)
        except BlockingIOError:
            return []
        events = []
        offset = 0
        while offset < len(data):
            _, mask, _, length = _EVENT_HEADER.unpack_from(data, offset)
            offset += _EVENT_HEADER.size
            name = data[offset:offset + length].rstrip(b"\0").decode("latin-1")
            offset += length
            events.append((mask, name))
        return events

    def close(self):
        os.close(self._fd)


class RewriteMoments:
    """Numbers the moments of the rewrites of scan.ini and its side file
    (scan.IN~) that a watch reports: each file made, each first change of a
    run of changes to one file and its 64th, each file closed after writing,
    each move and each removal."""

    def __init__(self):
        self.count = 0
        self._burst_file = None
        self._burst = 0

    def moments(self, mask, name):
        """How many moments the change (mask, name) is: 0 or 1."""
        if not name.lower().startswith("scan.in"):
            return 0
        if mask & _IN_MODIFY:
            if name != self._burst_file:
                self._burst_file, self._burst = name, 0
            self._burst += 1
            counted = self._burst in (1, 64)
        else:
            self._burst_file = None
            counted = True
        self.count += counted
        return int(counted)


# A consuming application's scan.ini: the settings, and a section of its own
# big enough that Windows' profile calls take thousands of writes to put it
# back, so a kill while they rewrite the file in place lands in the middle.
REWRITE_INI = "\r\n".join(["[Scanner]", "Device=CS1504", "Port=1", "Silent=1", "LastError=" + EARLIER_LAST_ERROR,
                            "[Kassa]"] +
                           ["Artikel_%04d=87123456%05d Pindakaas 350 g" % (i, i) for i in range(3000)] +
                           ["[__Dont_Touch_Me__]", "Sectors=0"]) + "\r\n"


def run_killed_at(s, exe, folder, moment):
    """Runs scan in folder and kills it (SIGKILL, by its pid) as soon as the
    watch reports the rewrite moment `moment` (0: never). Returns how many
    moments it saw."""
    watch = FolderWatch(folder)
    try:
        moments = RewriteMoments()
        p = start_scan(s, exe, folder)
        deadline = time.monotonic() + RUN_TIMEOUT
        while p.poll() is None:
            assert time.monotonic() < deadline, "scan did not end within %ss" % RUN_TIMEOUT
            for mask, name in watch.events(0.05):
                moments.moments(mask, name)
                if moment and moments.count == moment:
                    os.kill(p.pid, signal.SIGKILL)
                    p.wait(timeout=30)
                    return moments.count
        for mask, name in watch.events(0.2):
            moments.moments(mask, name)
        return moments.count
    finally:
        watch.close()


def killed_at_settings_rewrite(s, exe, root):
    """scan killed (by its pid, as Task Manager or a power cut would stop
    it) at each moment of each rewrite of scan.ini that an inotify watch
    reports: each time, scan.ini is whole, byte for byte as it was before
    one of the run's writes or as after it: never empty, never cut short,
    never a mixture. Silent mode: no boxes."""
    folder = os.path.join(root, "kassa")
    os.makedirs(folder)
    write_sim(folder, ["ABC"])
    write(folder, "scan.ini", REWRITE_INI)
    seen = run_killed_at(s, exe, folder, 0)
    after = read(folder, "scan.ini")
    expect(setting(folder, "LastError"), "1", "LastError of the run that was not killed")
    # What the profile calls make of the file, before, during and after a run.
    states = {after.replace(b"LastError=1\r\n", b"LastError=%s\r\n" % value)
              for value in (EARLIER_LAST_ERROR.encode(), NOT_FINISHED.encode(), b"1")}
    assert len(states) == 3, "LastError=1 is not in scan.ini once: %r" % after[:200]
    start = after.replace(b"LastError=1\r\n", b"LastError=%s\r\n" % EARLIER_LAST_ERROR.encode())
    print("%d moments of rewriting scan.ini in a run" % seen)
    assert seen >= 6, "only %d moments seen" % seen
    outcomes = {}
    for moment in range(1, seen + 1):
        for name in os.listdir(folder):
            if name.lower().startswith("scan.in") or name.lower() == "download.txt":
                os.remove(os.path.join(folder, name))
        write(folder, "scan.ini", start)
        run_killed_at(s, exe, folder, moment)
        left = read(folder, "scan.ini")
        assert left in states, "killed at moment %d of %d: scan.ini is not whole (%s bytes): %r ... %r" % (
            moment, seen, len(left) if left is not None else "no", (left or b"")[:80], (left or b"")[-80:])
        outcomes[moment] = setting(folder, "LastError")
    print("LastError after a kill at each moment:", outcomes)
    assert set(outcomes.values()) >= {EARLIER_LAST_ERROR, NOT_FINISHED}, outcomes
    # A run after the kills finds a sound file and leaves no side file.
    write(folder, "scan.ini", start)
    run_killed_at(s, exe, folder, 0)
    expect(read(folder, "scan.ini"), after, "scan.ini after a whole run")
    expect(sorted(n for n in os.listdir(folder) if n.lower().startswith("scan.in")), ["scan.ini"], "settings files")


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


def fill(path, room=0):
    """Fills the file system of path to its last byte, then gives `room`
    bytes back (a whole number of 4 KiB pages)."""
    filler = os.path.join(path, "filler")
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
    try:
        while True:
            os.write(fd, b"\0" * 512)
    except OSError as e:
        assert e.errno == errno.ENOSPC, e
    finally:
        os.close(fd)
    if room:
        os.truncate(filler, os.path.getsize(filler) - room)


def settings_of_size(size, silent="1"):
    """A consuming application's scan.ini of `size` bytes: the settings
    (LastError 22 of an earlier run), a section of its own, and the
    bookkeeping section."""
    head = ("[Scanner]\r\nDevice=CS1504\r\nPort=1\r\nSilent=%s\r\nLastError=%s\r\n[Kassa]\r\n"
            % (silent, EARLIER_LAST_ERROR))
    tail = "[__Dont_Touch_Me__]\r\nSectors=0\r\n"
    rest = size - len(head) - len(tail) - len("Naam=\r\n")
    return (head + "Naam=" + "k" * rest + "\r\n" + tail).encode("latin-1")


def no_driver_call(trace_file):
    """True when the simulated driver traced no call into trace_file."""
    return not os.path.exists(trace_file) or os.path.getsize(trace_file) == 0


def full_disk_folder(s, exe, root):
    """scan.ini of 4090 bytes in a working folder on a disk filled to its
    last byte: there is no room for the copy every write of scan.ini goes
    through, so the mark at the start is refused (scan.ini is never
    rewritten in place, which cut it short): one box, in silent mode too,
    with the OS's code 112, saying the start does nothing; scan.ini keeps
    every byte, no export file is made, no side file is left, no driver
    call. Then with room for one page: the download takes it, the count at
    the end is refused the same way (a box, the export complete), and
    scan.ini is whole with -100."""
    trace_file = os.path.join(root, "trace.txt")
    env = {"SCANNER_SIM_TRACE": wintest.windows_path(trace_file)}
    with tiny_file_system(os.path.join(root, "full")) as folder:
        ini = settings_of_size(4090)
        write(folder, "scan.ini", ini)
        write_sim(folder, SAMPLE_SESSION)
        fill(folder)
        out = run_scan(s, exe, folder, env=env, read_texts=True)
        expect(read(folder, "scan.ini"), ini, "scan.ini")
        expect(sorted(os.listdir(folder)), ["filler", "scan.ini", "scanner.sim"], "files in the working folder")
        expect(out.boxes, 1, "message boxes")
        assert "Fout: 112" in out.texts[0] and "Deze start doet niets" in out.texts[0], out.texts[0]
        assert no_driver_call(trace_file), "the scanner was contacted"
    with tiny_file_system(os.path.join(root, "room")) as folder:
        ini = settings_of_size(4090, silent="0")
        write(folder, "scan.ini", ini)
        write_sim(folder, SAMPLE_SESSION)
        fill(folder, room=4096)
        out = run_scan(s, exe, folder, env=env, read_texts=True)
        expect(read(folder, "DOWNLOAD.TXT"), SAMPLE_SESSION_FILE, "DOWNLOAD.TXT")
        expect(read(folder, "scan.ini"),
               ini.replace(b"LastError=22\r\n", b"LastError=-100\r\n"), "scan.ini (whole, -100)")
        expect(sorted(os.listdir(folder)), ["DOWNLOAD.TXT", "filler", "scan.ini", "scanner.sim"],
               "files in the working folder")
        expect(out.boxes, 3, "message boxes (two reports and the refused count)")
        assert "Fout: 112" in out.texts[2] and "Gelezen barcodes: 17. Het export bestand is compleet" in out.texts[2], \
            out.texts[2]


def full_disk_export(s, exe, root):
    """Only the export file on a full disk: the error file names the OS's
    own code, 112, and LastError is the incomplete export's code."""
    folder = os.path.join(root, "work")
    os.makedirs(folder)
    with tiny_file_system(os.path.join(root, "full")) as full:
        fill(full)
        write_ini(folder, Silent="1")
        write_sim(folder, SAMPLE_SESSION)
        export = wintest.windows_path(os.path.join(full, "OUT.TXT"))
        out = run_scan(s, exe, folder, args=[export])
        expect(out.boxes, 0, "message boxes")
        expect(read(full, "OUT.TXT"), b"", "OUT.TXT")
        expect(error_report(folder),
               [FIRST_IS_QUANTITY, CAP_MESSAGE, b"Export bestand kon niet worden opgeslagen. Fout: 112"], "Scan_error.txt")
        expect(setting(folder, "LastError"), "-100", "LastError")


def full_disk_many_lines(s, exe, root):
    """600 records onto a disk that has room for 4 KiB only, with message
    boxes: the first refused line is one box, the rest are counted in one
    more; the export holds whole lines and LastError says it is not
    complete."""
    folder = os.path.join(root, "work")
    os.makedirs(folder)
    stream = ["ARTICLE-%06d" % i for i in range(600)]
    with tiny_file_system(os.path.join(root, "full")) as full:
        fill(full, room=4096)
        write_ini(folder, LastError=EARLIER_LAST_ERROR)
        write_sim(folder, stream)
        export = wintest.windows_path(os.path.join(full, "OUT.TXT"))
        out = run_scan(s, exe, folder, args=[export])
        expect(out.boxes, 2, "message boxes")
        written = read(full, "OUT.TXT").split(b"\r\n")
        expect(written[-1], b"", "the export's end (whole lines)")
        assert 0 < len(written) - 1 < len(stream), "%d lines" % (len(written) - 1)
        expect(written[:-1], [b"ARTICLE-%06d" % i for i in range(len(written) - 1)], "the export's lines")
        expect(setting(folder, "LastError"), NOT_FINISHED, "LastError")


# -- an export file that cannot be made, a side file in the way -----------------

def export_not_made(s, exe, root):
    """An export file that cannot be made ends the run with LastError -101,
    never 0 ("no barcodes"): a folder that is not there, the devices CON and
    LPT1, a working folder of 247 to 250 characters (DOWNLOAD.TXT's full
    path reaches 260). One box, no driver call. A folder of 246 characters
    takes DOWNLOAD.TXT."""
    cases = [("nofolder", None, ["nofolder\\OUT.TXT"]), ("con", None, ["CON"]), ("lpt1", None, ["LPT1"])]
    cases += [("len%d" % n, n, []) for n in (246, 247, 248, 249, 250)]
    for name, length, args in cases:
        if length:
            folder = wintest.folder_of_length(os.path.join(root, name), length)
        else:
            folder = os.path.join(root, name)
            os.makedirs(folder)
        write_ini(folder, LastError=EARLIER_LAST_ERROR)
        write_sim(folder, ["ABC"])
        out = run_scan(s, exe, folder, args=args)
        if length == 246:
            expect(setting(folder, "LastError"), "1", "LastError (%s)" % name)
            expect(read(folder, "DOWNLOAD.TXT"), b"ABC\r\n", "DOWNLOAD.TXT (%s)" % name)
            continue
        expect(setting(folder, "LastError"), EXPORT_NOT_MADE, "LastError (%s)" % name)
        expect(out.boxes, 1, "message boxes (%s)" % name)
        expect(out.window_seen, False, "progress window seen (%s)" % name)
        expect(trace(folder), [], "driver calls (%s)" % name)


def overlong_export_parameter(s, exe, folder):
    """Parameter 1 longer than an export file's name can be ("OUT.TXT", 260
    blanks and "X", quoted as one): refused whole with code 45 and LastError
    -101; nothing is written under the name cut short (OUT.TXT) or any
    other, and no driver call is made."""
    write_ini(folder, Silent="1", LastError=EARLIER_LAST_ERROR)
    write_sim(folder, ["ABC"])
    out = run_scan(s, exe, folder, args=["OUT.TXT" + " " * 260 + "X"])
    expect(out.boxes, 0, "message boxes")
    expect(sorted(os.listdir(folder)), ["Scan_error.txt", "scan.ini", "scanner.sim"], "files")
    expect(error_report(folder), [b"Export bestand kon niet worden aangemaakt. Fout: 45"], "Scan_error.txt")
    expect(setting(folder, "LastError"), EXPORT_NOT_MADE, "LastError")


def side_file_in_the_way(s, exe, folder):
    """A folder named scan.IN~ (the copy every write of scan.ini goes
    through) refuses the mark at the start: one box, in silent mode too,
    that names that folder so a person can remove it; nothing else changes.
    Once it is removed, the next run downloads."""
    write_ini(folder, Silent="1", LastError=EARLIER_LAST_ERROR)
    write_sim(folder, ["ABC"])
    side = os.path.join(folder, "scan.IN~")
    os.makedirs(side)
    ini = read(folder, "scan.ini")
    out = run_scan(s, exe, folder, read_texts=True)
    expect(out.boxes, 1, "message boxes")
    assert "Dit staat in de weg (verwijder het): " + wintest.windows_path(side) in out.texts[0], out.texts[0]
    assert out.texts[0].rstrip().endswith(" 0 cut"), "a text of the box is cut: %s" % out.texts[0]
    expect(read(folder, "scan.ini"), ini, "scan.ini")
    expect(read(folder, "DOWNLOAD.TXT"), None, "DOWNLOAD.TXT")
    expect(trace(folder), [], "driver calls")
    os.rmdir(side)
    run_scan(s, exe, folder)
    expect(setting(folder, "LastError"), "1", "LastError once the folder is gone")

# -- the runs behind the booked scans ---------------------------------------------

TOKEN = "R20261213x1"


def line(article, quantity=""):
    """An export line, built here from the layout rules: up to 15 characters
    the article in 15 columns and the quantity right-aligned in 10; longer,
    the article, ";" and the quantity in 10, or "; 1"."""
    if len(article) <= 15:
        text = article + ((" " * (25 - len(article) - len(quantity)) + quantity) if quantity else "")
    else:
        text = article + ((";" + quantity.rjust(10)) if quantity else "; 1")
    return (text + "\r\n").encode("latin-1")


def block(count, data):
    """A booked block: its header line and the bytes booked."""
    return b"#GEBOEKT %s %d\r\n" % (str(count).encode(), len(data)) + data


def get_calls(barcodes):
    return ["csp2GetPacket(%d, 63) = %d" % (i, len(b) + 6) for i, b in enumerate(barcodes)]


def booked_download(s, exe, root):
    """/NAGEBOEKT: the scans behind the booked ones, converted as their own
    range, into the export named by parameter 1; a quantity right behind the
    booked article is not written but named in Scan_error.txt; Kenmerk,
    Records and LastError (the lines written) in scan.ini; the booked file
    (here in a folder with a blank, its path quoted) is only read. Then a
    scanner that does not begin with the booked scans: -103, an empty export."""
    folder = os.path.join(root, "work")
    books = os.path.join(root, "my books")
    os.makedirs(folder)
    os.makedirs(books)
    scans = ["ART1", "AA2", "LONG-SHELF-CODE-0001", "AA4", "AA5", "ART3", "AA0", "AA9"]
    booked = block(2, line("ART1", "2")) + block("*", line("LONG-SHELF-CODE-0001"))
    write(books, "GEBOEKT.TXT", booked)
    write_ini(folder, Silent="1", LastError=EARLIER_LAST_ERROR)
    write_sim(folder, scans)
    booked_path = wintest.windows_path(os.path.join(books, "GEBOEKT.TXT"))
    # Wine quotes an argument that holds a blank, as a caller on Windows must.
    out = run_scan(s, exe, folder, args=["OUT.TXT", "/NAGEBOEKT:" + booked_path, "/KENMERK:" + TOKEN])
    expect(out.boxes, 0, "message boxes")
    expect(read(folder, "OUT.TXT"), line("ART3", "9"), "OUT.TXT")
    expect(error_report(folder),
           [b"De eerste nieuwe barcode is een aantal bij het al geboekte artikel LONG-SHELF-CODE-0001 (geboekt "
            b"aantal: geen). Met de nieuwe cijfers zou het aantal 45 zijn.|Dit aantal wordt niet geboekt: pas de "
            b"boeking zo nodig met de hand aan."], "Scan_error.txt")
    expect((setting(folder, "Kenmerk"), setting(folder, "Records"), setting(folder, "LastError")),
           (TOKEN, "8", "1"), "Kenmerk, Records, LastError")
    expect(trace(folder), ["csp2Init(0) = 0", "csp2ReadData() = 8"] + get_calls(scans) + ["csp2Restore() = 0"],
           "driver calls")
    expect(read(books, "GEBOEKT.TXT"), booked, "GEBOEKT.TXT")

    # Another scanner on the cradle: nothing written, one box, -103.
    write_ini(folder, LastError=EARLIER_LAST_ERROR)
    write_sim(folder, ["OTHER1", "AA2", "ART9"])
    os.remove(os.path.join(folder, "trace.txt"))
    out = run_scan(s, exe, folder, args=["/NAGEBOEKT:" + booked_path, "/KENMERK:" + TOKEN])
    expect(out.boxes, 1, "message boxes (another scanner)")
    expect(read(folder, "DOWNLOAD.TXT"), b"", "DOWNLOAD.TXT (another scanner)")
    expect((setting(folder, "Records"), setting(folder, "LastError")), ("3", "-103"), "Records, LastError")
    assert not any("Clear" in c for c in trace(folder)), "the scanner was erased"


def guarded_erase(s, exe, root):
    """/WISGEBOEKT: a scanner that holds exactly the booked scans is erased
    (LastError 0); one with new scans behind them (-104) or another scanner
    (-103) is not; an erase that erased but answered -7 ("fault cleared
    -7") gives -7, and the next download behind the same booking then finds
    a scanner that does not begin with it (-103). No export file is made or
    touched, and no progress window or box shows for -104."""
    booked = block(2, line("ART1", "2")) + block(1, line("ART2"))
    cases = [
        ("exact", ["ART1", "AA2", "ART2"], [], "0", True),
        ("new scans", ["ART1", "AA2", "ART2", "AA5", "ART3"], [], "-104", False),
        ("another scanner", ["OTHER1", "AA2", "ART2"], [], "-103", False),
        ("erased but answered -7", ["ART1", "AA2", "ART2"], ["fault cleared -7"], "-7", True),
    ]
    for name, scans, extra, last_error, erased in cases:
        folder = os.path.join(root, name.replace(" ", "_"))
        os.makedirs(folder)
        write_ini(folder, Silent="1", LastError=EARLIER_LAST_ERROR)
        write_sim(folder, scans, extra=extra)
        write(folder, "GEBOEKT.TXT", booked)
        write(folder, "DOWNLOAD.TXT", SAMPLE_SESSION_FILE)
        out = run_scan(s, exe, folder, args=["/WISGEBOEKT:GEBOEKT.TXT", "/KENMERK:" + TOKEN])
        expect((out.boxes, out.window_seen), (0, False), "boxes and window (%s)" % name)
        expect((setting(folder, "Kenmerk"), setting(folder, "Records"), setting(folder, "LastError")),
               (TOKEN, str(len(scans)), last_error), "Kenmerk, Records, LastError (%s)" % name)
        expect("barcode ART" not in read(folder, "scanner.sim").decode("latin-1"), erased, "erased (%s)" % name)
        clears = ["csp2ClearData() = %s" % ("0" if last_error == "0" else last_error)] if erased else []
        expect(trace(folder), ["csp2Init(0) = 0", "csp2ReadData() = %d" % len(scans)] + get_calls(scans) + clears +
               ["csp2Restore() = 0"], "driver calls (%s)" % name)
        expect(read(folder, "DOWNLOAD.TXT"), SAMPLE_SESSION_FILE, "DOWNLOAD.TXT (%s)" % name)
        expect(read(folder, "GEBOEKT.TXT"), booked, "GEBOEKT.TXT (%s)" % name)
    folder = os.path.join(root, "erased_but_answered_-7")
    write(folder, "scanner.sim", read(folder, "scanner.sim") + b"barcode ART4\n")
    out = run_scan(s, exe, folder, args=["/NAGEBOEKT:GEBOEKT.TXT", "/KENMERK:" + TOKEN])
    expect((out.boxes, setting(folder, "LastError")), (0, "-103"), "boxes, LastError of the next download")
    expect(read(folder, "DOWNLOAD.TXT"), b"", "DOWNLOAD.TXT of the next download")


def booked_refused(s, exe, root):
    """Option runs that cannot go do nothing (LastError -105, no driver call,
    the earlier export kept): a missing booked file, and an option beside
    /DELETE, which must never erase."""
    for name, args in [("missing", ["/NAGEBOEKT:GEBOEKT.TXT", "/KENMERK:" + TOKEN]),
                       ("with delete", ["/WISGEBOEKT:GEBOEKT.TXT", "/KENMERK:" + TOKEN, "/DELETE"]),
                       ("delete first", ["/DELETE", "/NAGEBOEKT:GEBOEKT.TXT", "/KENMERK:" + TOKEN])]:
        folder = os.path.join(root, name.replace(" ", "_"))
        os.makedirs(folder)
        write_ini(folder, LastError=EARLIER_LAST_ERROR)
        write_sim(folder, ["ART1"])
        write(folder, "DOWNLOAD.TXT", SAMPLE_SESSION_FILE)
        if name != "missing":
            write(folder, "GEBOEKT.TXT", block(1, line("ART1")))
        out = run_scan(s, exe, folder, args=args)
        expect(out.boxes, 1, "message boxes (%s)" % name)
        expect((setting(folder, "Kenmerk"), setting(folder, "LastError")), (TOKEN, "-105"),
               "Kenmerk, LastError (%s)" % name)
        expect(trace(folder), [], "driver calls (%s)" % name)
        expect(read(folder, "DOWNLOAD.TXT"), SAMPLE_SESSION_FILE, "DOWNLOAD.TXT (%s)" % name)
        assert "barcode ART1" in read(folder, "scanner.sim").decode("latin-1"), "erased (%s)" % name


def killed_after_guarded_clear(s, exe, root):
    """/WISGEBOEKT killed between its erase and its LastError write: the
    watch sees the simulated scanner rewritten empty (the erase), then the
    side file of the next settings write (Records) made, and scan is killed
    there (a scan.ini of thousands of lines keeps that write long enough).
    LastError stays -100 beside this run's Kenmerk, scan.ini is whole, and
    the scanner is empty: the caller keeps its booked file, and its next
    download behind it finds a scanner that does not begin with it (-103),
    writes nothing and erases nothing."""
    scans = ["ART1", "AA2", "ART2"]
    booked = block(3, line("ART1", "2") + line("ART2"))
    # The kill lands between the erase and the Records write only when this
    # process sees the side file before scan has written it and moved on. On
    # a busy machine scan can be past that write first: Records is then in
    # scan.ini, which says the kill came late, and the run is tried again in
    # a fresh folder. A kill in time never leaves Records behind.
    for attempt in range(1, KILL_ATTEMPTS + 1):
        folder = os.path.join(root, "kassa-%d" % attempt)
        if kill_after_guarded_clear(s, exe, folder, scans, booked) or attempt == KILL_ATTEMPTS:
            break
        print("the kill came after the Records write (attempt %d); trying again" % attempt)
    expect(setting(folder, "Records"), None, "Records (the kill came after that write in every attempt)")
    assert "barcode" not in read(folder, "scanner.sim").decode("latin-1"), "the scanner was not erased"
    expect((setting(folder, "Kenmerk"), setting(folder, "LastError")), (TOKEN, NOT_FINISHED), "Kenmerk, LastError")
    assert b"[Kassa]" in read(folder, "scan.ini") and ini_sections(folder)["kassa"]["artikel_2999"], "scan.ini cut"

    out = run_scan(s, exe, folder, args=["/NAGEBOEKT:GEBOEKT.TXT", "/KENMERK:" + TOKEN + "b"])
    expect((out.boxes, setting(folder, "LastError"), setting(folder, "Records")), (0, "-103", "0"),
           "boxes, LastError, Records of the next download")
    expect(read(folder, "DOWNLOAD.TXT"), b"", "DOWNLOAD.TXT of the next download")
    expect(read(folder, "GEBOEKT.TXT"), booked, "GEBOEKT.TXT")


KILL_ATTEMPTS = 5


def kill_after_guarded_clear(s, exe, folder, scans, booked):
    """One /WISGEBOEKT run in `folder`, killed at the side file of the first
    settings write after the erase. True when the kill came before that
    write took effect (no Records in scan.ini)."""
    os.makedirs(folder)
    write_sim(folder, scans)
    write(folder, "scan.ini", REWRITE_INI)
    write(folder, "GEBOEKT.TXT", booked)
    watch = FolderWatch(folder)
    try:
        p = start_scan(s, exe, folder, args=["/WISGEBOEKT:GEBOEKT.TXT", "/KENMERK:" + TOKEN])
        erased = killed = False
        deadline = time.monotonic() + RUN_TIMEOUT
        while p.poll() is None and not killed:
            assert time.monotonic() < deadline, "scan did not end within %ss" % RUN_TIMEOUT
            for mask, name in watch.events(0.05):
                if name == "scanner.sim" and mask & _IN_CLOSE_WRITE:
                    erased = True
                elif erased and name.lower() == "scan.in~" and mask & _IN_CREATE:
                    os.kill(p.pid, signal.SIGKILL)
                    p.wait(timeout=30)
                    killed = True
                    break
    finally:
        watch.close()
    assert killed, "scan ended before it could be killed after the erase (erased: %s)" % erased
    return setting(folder, "Records") is None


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
    "full_disk_many_lines": full_disk_many_lines,
    "killed_during_read": killed_during_read,
    "killed_during_conversion": killed_during_conversion,
    "settings_file_held": settings_file_held,
    "second_run": second_run,
    "one_folder_two_names": one_folder_two_names,
    "two_folders_one_export": two_folders_one_export,
    "long_folder": long_folder,
    "killed_at_settings_rewrite": killed_at_settings_rewrite,
    "failed_clear": failed_clear,
    "undelivered_record": undelivered_record,
    "export_not_made": export_not_made,
    "overlong_export_parameter": overlong_export_parameter,
    "side_file_in_the_way": side_file_in_the_way,
    "booked_download": booked_download,
    "guarded_erase": guarded_erase,
    "booked_refused": booked_refused,
    "killed_after_guarded_clear": killed_after_guarded_clear,
}

HOLDER = None  # another program that holds a file open (fileholder.exe)
PROBE = None  # the program that reads a box's texts (layout_probe.exe)


def run_scenario(scenarios, folder, exe, scenario):
    """Runs scenarios[scenario] in a Session on a fresh folder
    <cwd>/<folder>/<scenario>; prints "ok" and its name when it passed."""
    root = os.path.join(os.getcwd(), folder, scenario)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    with wintest.Session(root) as s:
        scenarios[scenario](s, exe, root)
    print("ok", scenario)


def main(exe, scenario):
    run_scenario(SCENARIOS, "e2e_scan", exe, scenario)


if __name__ == "__main__":
    HOLDER = sys.argv[3]
    PROBE = sys.argv[4] if len(sys.argv) > 4 else None
    main(wintest.program(sys.argv[1]), sys.argv[2])
