"""The package's example scripts (voorbeeld/) under Wine's cmd, end to end:
scan-boeken.cmd and wedgelog-boeken.cmd run the real programs with the
simulated scanner, and each scenario checks what the consuming side is
there for: a download is booked (copied whole into the archive) only when
LastError says it is complete, and the scanner is erased only after that;
anything else leaves the scanner full and the archive without a new file.

The programs and scripts sit as an integrator unpacks them: scan.exe and
wedgelog.exe with the simulated drivers beside them, the scripts in
voorbeeld/ below them (so the scripts find the programs by their default
path). The working folder's name holds blanks and brackets, as
"C:\\Program Files (x86)" does.

Usage: voorbeeld_e2e.py SCENARIO SCAN_EXE WEDGELOG_EXE VOORBEELD_DIR FILEHOLDER_EXE
With COLLECT_PROGRAM_DIR set, the programs and voorbeeld/ come from there
(the programs of a release package); FILEHOLDER_EXE, another program that
holds a file open, always comes from the build."""

import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "scan"))
sys.path.insert(0, os.path.join(HERE, "..", "wedgelog"))
import wintest  # noqa: E402
import scan_e2e  # noqa: E402
from scan_e2e import error_report, expect, read, setting, trace, write, write_ini, write_sim  # noqa: E402
import wedgelog_e2e  # noqa: E402
import scan_rounds  # noqa: E402

WORK = "kassa 1 (werkmap)"
ARCHIVE = "archief"
NOG_WISSEN = "NOG-WISSEN.txt"
GEBOEKT = "GEBOEKT.TXT"
EARLIER_LAST_ERROR = scan_e2e.EARLIER_LAST_ERROR

# The script's exit codes.
BOOKED, NOTHING, FAILED, NOT_ERASED, BOOKING_FAILED, NOT_STARTED, STOPPED = 0, 1, 2, 3, 4, 5, 6


class Install:
    """An installation folder as the package lays it out, and one working
    folder for scan and wedgelog."""

    def __init__(self, root, scan_exe, wedgelog_exe, voorbeeld):
        self.root = root
        self.built = os.path.dirname(scan_exe)
        self.inst = os.path.join(root, "inst")
        self.scripts = os.path.join(self.inst, "voorbeeld")
        os.makedirs(self.scripts)
        for name in ("CSP2.dll", "Csp32.dll"):
            shutil.copy(os.path.join(self.built, name), self.inst)
        shutil.copy(scan_exe, self.inst)
        shutil.copy(wedgelog_exe, self.inst)
        for name in os.listdir(voorbeeld):
            with open(os.path.join(voorbeeld, name), "rb") as f:
                text = f.read()
            # CR LF, as in the package (cmd needs it for its labels).
            write(self.scripts, name, text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
        self.work = os.path.join(root, WORK)
        os.makedirs(self.work)

    def use_work(self, name):
        """Makes a new working folder `name` the one the scripts run in."""
        self.work = os.path.join(self.root, name)
        os.makedirs(self.work)

    def set_line(self, script, name, value):
        """Changes one line of a script's settings block, as an integrator
        does: set "NAME=value"."""
        text = read(self.scripts, script)
        old = next(line for line in text.split(b"\r\n") if line.startswith(b'set "%s=' % name.encode()))
        write(self.scripts, script, text.replace(old, b'set "%s=%s"' % (name.encode(), value.encode())))

    def archive(self):
        """The names of the files in the archive folder (none when there is no
        folder)."""
        folder = os.path.join(self.work, ARCHIVE)
        if not os.path.isdir(folder):
            return []
        return sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))


class Run:
    """One run of a script: its exit code, the lines it printed and the
    days it ran on (two when it ran past midnight)."""

    def __init__(self, code, output, dates):
        self.code = code
        self.lines = output.decode("latin-1").splitlines()
        self.dates = dates

    def says(self, *words):
        """The script's one line holds each of words."""
        assert any(all(w in line for w in words) for line in self.lines), \
            "no line with %r in %r" % (words, self.lines)


def start_script(s, install, script, args=()):
    out_path = os.path.join(install.root, "script-output.txt")
    out = open(out_path, "wb")
    try:
        proc = s.start("cmd", args=["/c", wintest.windows_path(os.path.join(install.scripts, script))] + list(args),
                       cwd=install.work, env={"SCANNER_SIM_TRACE": "trace.txt"}, stdout=out)
    finally:
        out.close()
    proc.output_path = out_path
    proc.started_on = today()
    return proc


def finish(s, proc):
    """Answers scan's boxes until the script has ended; returns its Run."""
    outcome = scan_e2e.answer_until_exit(s, [proc], expect_status=None)
    with open(proc.output_path, "rb") as f:
        run = Run(outcome.exit_code, f.read(), {proc.started_on, today()})
    print("exit %d: %s" % (run.code, " / ".join(run.lines)))
    return run


def run_script(s, install, script, args=()):
    return finish(s, start_script(s, install, script, args))


def today():
    return time.strftime("%Y%m%d")


def expect_booking(install, run, earlier, content, export="DOWNLOAD.TXT"):
    """The run added one file to the archive, which held `earlier`: the
    export's booking of the day it ran, numbered after that day's earlier
    bookings, with content byte for byte; the script's line names it."""
    added = sorted(set(install.archive()) - set(earlier))
    stem, ext = os.path.splitext(export)
    names = ["%s-%s-%03d%s" % (stem, d, 1 + sum(n.startswith("%s-%s-" % (stem, d)) for n in earlier), ext)
             for d in run.dates]
    assert len(added) == 1 and added[0] in names, "bookings added: %r, expected one of %r" % (added, names)
    expect(read(os.path.join(install.work, ARCHIVE), added[0]), content, "booking " + added[0])
    run.says("geboekt in", added[0])


def scanner_holds(install, sim):
    expect(read(install.work, "scanner.sim"), sim, "scanner.sim (the scanner keeps its barcodes)")


def erase_calls(install):
    return [c for c in trace(install.work) if c.startswith("csp2ClearData")]


# -- scan-boeken.cmd -------------------------------------------------------------


def scan_booked(s, install):
    """A good download is booked whole and the scanner is erased; the next
    run finds it empty and books nothing; a later download gets the next
    number of the day and leaves the first booking as it was."""
    write_ini(install.work, Silent="1", LastError=EARLIER_LAST_ERROR)
    write_sim(install.work, scan_e2e.SAMPLE_SESSION)
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code")
    expect_booking(install, run, [], scan_e2e.SAMPLE_SESSION_FILE)
    run.says("5 regels")
    run.says("gewist")
    assert "barcode" not in read(install.work, "scanner.sim").decode("latin-1"), "the scanner was not erased"
    calls = trace(install.work)
    expect(calls[-2:], ["csp2ClearData() = 0", "csp2Restore() = 0"], "the erase, after the download")
    expect(sum(c.startswith("csp2ReadData") for c in calls), 2, "reads: the download and the guard's")
    expect(setting(install.work, "LastError"), "0", "LastError")
    expect(read(install.work, GEBOEKT), b"", GEBOEKT + " after the erase")
    expect(read(install.work, NOG_WISSEN), None, NOG_WISSEN)

    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, NOTHING, "exit code, the scanner empty")
    run.says("de scanner is leeg", "niets geboekt")
    expect(len(install.archive()), 1, "bookings after the empty run")
    expect(len(erase_calls(install)), 1, "erase calls after the empty run")

    first = install.archive()[0]
    write_sim(install.work, ["ART1", "AA3"])
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, second download")
    expect_booking(install, run, [first], b"ART1" + b" " * 20 + b"3\r\n")
    expect(read(os.path.join(install.work, ARCHIVE), first), scan_e2e.SAMPLE_SESSION_FILE, "the first booking")


def kill_during_fetch(s, install, proc):
    """Kills scan.exe in the middle of fetching its 3000 records."""
    s.wait_for(lambda: (read(install.work, "trace.txt") or b"").count(b"csp2GetPacket") >= 1000, 120,
               "1000 records fetched")
    expect(s.kill_program("scan.exe"), 1, "scan processes killed")


NOT_BOOKED_CASES = [
    # name, barcodes, extra directives, what happens during the run, LastError
    ("an undelivered record", ["ART1", "AA2", "ART2", "ART3"], ["skip 2"], None, "-100"),
    ("a read error", ["ART1", "AA2"], ["fault read -3"], None, "-3"),
    ("a killed run", ["ART%05d" % i for i in range(3000)], ["delay get 2"], kill_during_fetch, "-100"),
]


def scan_not_booked(s, install):
    """A download that is not complete books nothing and erases nothing;
    the script says why in one line. Each case from an earlier good run's
    LastError."""
    for name, barcodes, extra, during, last_error in NOT_BOOKED_CASES:
        write_ini(install.work, Silent="1", LastError=EARLIER_LAST_ERROR)
        write_sim(install.work, barcodes, extra=extra)
        sim = read(install.work, "scanner.sim")
        proc = start_script(s, install, "scan-boeken-1.3.cmd")
        if during:
            during(s, install, proc)
        run = finish(s, proc)
        expect(run.code, FAILED, "exit code (%s)" % name)
        run.says("LastError %s" % last_error, "niets geboekt", "niet gewist")
        expect(setting(install.work, "LastError"), last_error, "LastError (%s)" % name)
        expect(install.archive(), [], "archive (%s)" % name)
        scanner_holds(install, sim)
        expect(erase_calls(install), [], "erase calls (%s)" % name)
        os.remove(os.path.join(install.work, "trace.txt"))

    # No scanner answers on any port: LastError -102 where scan tells that
    # case apart, else -100 (a download behind the booked scans that never
    # read the scanner); the line says which, and nothing is booked or erased.
    write_ini(install.work, Silent="1", LastError=EARLIER_LAST_ERROR)
    write_sim(install.work, ["ART1", "AA2"], port="none")
    sim = read(install.work, "scanner.sim")
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, FAILED, "exit code (no scanner)")
    value = setting(install.work, "LastError")
    assert value in ("-102", "-100"), "LastError (no scanner): %r" % value
    if value == "-102":
        run.says("geen scanner gevonden", "LastError -102", "niets geboekt", "niets gewist")
    else:
        run.says("LastError -100", "niets geboekt", "niet gewist")
    expect(install.archive(), [], "archive (no scanner)")
    scanner_holds(install, sim)
    expect(erase_calls(install), [], "erase calls (no scanner)")


def scan_full_disk(s, install):
    """A full disk: the export on it is not complete, so nothing is booked;
    or the archive on it takes no booking, so nothing is erased and no half
    copy stays behind."""
    stream = ["ARTICLE-%06d" % i for i in range(600)]

    with scan_e2e.tiny_file_system(os.path.join(install.root, "full export")) as full:
        scan_e2e.fill(full, room=4096)
        install.set_line("scan-boeken-1.3.cmd", "EXPORT", wintest.windows_path(os.path.join(full, "OUT.TXT")))
        write_ini(install.work, Silent="1", LastError=EARLIER_LAST_ERROR)
        write_sim(install.work, stream)
        sim = read(install.work, "scanner.sim")
        run = run_script(s, install, "scan-boeken-1.3.cmd")
        expect(run.code, FAILED, "exit code (export on a full disk)")
        run.says("LastError -100", "niets geboekt")
        assert 0 < len(read(full, "OUT.TXT")) < 600 * 15, "the export is not partly written"
        expect(install.archive(), [], "archive (export on a full disk)")
        scanner_holds(install, sim)
        expect(erase_calls(install), [], "erase calls (export on a full disk)")
    install.set_line("scan-boeken-1.3.cmd", "EXPORT", "DOWNLOAD.TXT")
    os.remove(os.path.join(install.work, "trace.txt"))

    with scan_e2e.tiny_file_system(os.path.join(install.root, "full archive")) as full:
        scan_e2e.fill(full, room=4096)
        archive = os.path.join(full, "archief")
        write_ini(install.work, Silent="1", LastError=EARLIER_LAST_ERROR)
        run = run_script(s, install, "scan-boeken-1.3.cmd", [wintest.windows_path(install.work), wintest.windows_path(archive)])
        expect(run.code, BOOKING_FAILED, "exit code (archive on a full disk)")
        run.says("boeken mislukt", "niet gewist")
        expect(setting(install.work, "LastError"), "600", "LastError (archive on a full disk)")
        expect(os.listdir(archive) if os.path.isdir(archive) else [], [], "archive (on a full disk)")
        scanner_holds(install, sim)
        expect(erase_calls(install), [], "erase calls (archive on a full disk)")
        expect(read(install.work, GEBOEKT), b"", GEBOEKT + " (archive on a full disk)")
        expect(read(install.work, "BOEKING.TXT"), None, "the intent record (archive on a full disk)")

        # Room again: the next round books the whole download once and erases.
        os.remove(os.path.join(full, "filler"))
        run = run_script(s, install, "scan-boeken-1.3.cmd", [wintest.windows_path(install.work), wintest.windows_path(archive)])
        expect(run.code, BOOKED, "exit code (the archive has room again)")
        expect(os.listdir(archive), [n for n in os.listdir(archive) if n.startswith("DOWNLOAD-")], "archive: bookings only")
        expect(len(os.listdir(archive)), 1, "bookings (the archive has room again)")
        expect(read(archive, os.listdir(archive)[0]), scan_rounds.convert(stream), "the booking")
        expect(scan_rounds.held_scans(install.work), [], "the scanner (the archive has room again)")


def booked_block(count, content):
    return b"#GEBOEKT %s %d\r\n" % (str(count).encode(), len(content)) + content


def scanner_barcodes(install):
    return scan_rounds.held_scans(install.work)


def scan_failed_erase(s, install):
    """The erase after a booking fails and the scans stay: the next round,
    with scans taken in between, books only the new ones and erases with
    the guard (1.2.0's /WIS erased the new ones unbooked). An erase that
    erased but reported failure: the next round stops (exit 6, -103) and
    erases nothing; the person's step /GEWIST puts the booked state aside,
    and the round after books what was scanned since. /WIS erases only
    what is booked: with new scans behind, nothing."""
    write_ini(install.work, Silent="1", LastError="0")
    first = ["ART1", "AA2", "ART2"]
    write_sim(install.work, first, extra=["fault clear -1"])
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, NOT_ERASED, "exit code, the erase failed")
    run.says("NIET gewist", "LastError -1")
    content = scan_rounds.convert(first)
    expect_booking(install, run, [], content)
    expect(scanner_barcodes(install), first, "the scanner after the failed erase")
    expect(read(install.work, GEBOEKT), booked_block(3, content), GEBOEKT)

    second = ["ART3", "AA5"]
    write_sim(install.work, first + second)  # scanned on, and the erase works again
    earlier = install.archive()
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, the round after the failed erase")
    expect_booking(install, run, earlier, scan_rounds.convert(second))
    expect(scanner_barcodes(install), [], "the scanner after the guarded erase")
    expect(read(install.work, GEBOEKT), b"", GEBOEKT)

    # Erased, but the answer said it failed: the scanner holds only what is
    # scanned after it, which does not begin with the booked scans.
    write_sim(install.work, ["ART4"], extra=["fault cleared -1"])
    earlier = install.archive()
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, NOT_ERASED, "exit code, erased but reported failed")
    expect_booking(install, run, earlier, scan_rounds.convert(["ART4"]))
    write_sim(install.work, ["ART5"])
    calls = len(erase_calls(install))
    earlier = install.archive()
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, STOPPED, "exit code, the scanner does not begin with the booked scans")
    run.says("GESTOPT", "-103", "scan-boeken-1.3.cmd /GEWIST")
    expect(install.archive(), earlier, "archive after the stop")
    expect(len(erase_calls(install)), calls, "erase calls after the stop")
    expect(scanner_barcodes(install), ["ART5"], "the scanner after the stop")
    run = run_script(s, install, "scan-boeken-1.3.cmd", ["/GEWIST"])
    expect(run.code, BOOKED, "exit code of /GEWIST")
    run.says("opzij", "niets gewist")
    expect(len(erase_calls(install)), calls, "erase calls of /GEWIST")
    aside = os.listdir(os.path.join(install.work, ARCHIVE, "gewist"))
    expect(len(aside), 1, "booked states put aside")
    expect(read(os.path.join(install.work, ARCHIVE, "gewist"), aside[0]),
           booked_block(1, scan_rounds.convert(["ART4"])), "the booked state put aside")
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, the round after /GEWIST")
    expect_booking(install, run, earlier, scan_rounds.convert(["ART5"]))
    expect(scanner_barcodes(install), [], "the scanner after the round after /GEWIST")

    # /WIS: nothing booked is waiting; then a booking waits and a scan is
    # taken behind it: /WIS erases nothing, the next round books the scan.
    run = run_script(s, install, "scan-boeken-1.3.cmd", ["/WIS"])
    expect(run.code, NOT_STARTED, "exit code of /WIS with nothing waiting")
    write_sim(install.work, ["ART6"], extra=["fault clear -1"])
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, NOT_ERASED, "exit code, the erase failed")
    write_sim(install.work, ["ART6", "ART7"])
    calls = len(erase_calls(install))
    earlier = install.archive()
    run = run_script(s, install, "scan-boeken-1.3.cmd", ["/WIS"])
    expect(run.code, NOT_ERASED, "exit code of /WIS with a scan behind the booked one")
    expect(len(erase_calls(install)), calls, "erase calls of /WIS with a scan behind the booked one")
    expect(install.archive(), earlier, "archive after /WIS")
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, the round after /WIS")
    expect_booking(install, run, earlier, scan_rounds.convert(["ART7"]))
    expect(scanner_barcodes(install), [], "the scanner at the end")


def kill_at_start(s, install, proc):
    """Kills scan.exe the moment its process exists, long before it can
    have written anything (Wine alone takes about 0.2 s to start it)."""
    deadline = time.monotonic() + 60
    while not s.kill_program("scan.exe"):
        assert time.monotonic() < deadline, "scan.exe did not start"
        time.sleep(0.002)


def scan_never_started(s, install):
    """A scan.exe that never got going writes nothing, so scan.ini still
    holds the earlier run's LastError. Here that is the 10 of a round whose
    booking failed (the scanner was not erased); 4 scans are taken after it,
    then the next round's scan.exe is killed the moment it exists, or cannot
    start at all (a damaged scan.exe). The script must see that the export is
    not this run's: it books nothing and erases nothing, so the next good
    round books all 14. A missing driver library no longer keeps scan.exe
    from starting: it reports the library and leaves -100."""
    first = ["OLD-%04d" % i for i in range(10)]
    later = first + ["NEW-%04d" % i for i in range(4)]
    write_ini(install.work, Silent="1", LastError=EARLIER_LAST_ERROR)
    write_sim(install.work, first)
    write(install.work, ARCHIVE, b"a file where the archive folder should be\r\n")
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKING_FAILED, "exit code, the archive not writable")
    expect(setting(install.work, "LastError"), "10", "LastError after the failed booking")
    old_export = read(install.work, "DOWNLOAD.TXT")
    os.remove(os.path.join(install.work, ARCHIVE))
    write_sim(install.work, later)
    sim = read(install.work, "scanner.sim")
    os.remove(os.path.join(install.work, "trace.txt"))

    def killed_at_start():
        # The kill must come before scan's first write to count: one that
        # came later leaves -100 (scan's own mark), and is tried again.
        for attempt in range(5):
            write_ini(install.work, Silent="1", LastError="10")
            write(install.work, "DOWNLOAD.TXT", old_export)
            proc = start_script(s, install, "scan-boeken-1.3.cmd")
            kill_at_start(s, install, proc)
            run = finish(s, proc)
            if setting(install.work, "LastError") != "-100":
                return run
            print("attempt %d: scan.exe had already written LastError" % attempt)
        raise AssertionError("scan.exe was never killed before its first write")

    def cannot_start():
        write_ini(install.work, Silent="1", LastError="10")
        write(install.work, "DOWNLOAD.TXT", old_export)
        # A scan.exe that is there but no program (damaged) cannot start.
        program = os.path.join(install.inst, "scan.exe")
        os.rename(program, program + ".weg")
        write(install.inst, "scan.exe", b"not a program\r\n")
        try:
            return run_script(s, install, "scan-boeken-1.3.cmd")
        finally:
            os.replace(program + ".weg", program)

    for name, round_ in (("killed at its start", killed_at_start), ("cannot start", cannot_start)):
        run = round_()
        expect(run.code, FAILED, "exit code (%s)" % name)
        run.says("niet op gang gekomen", "niets geboekt", "niet gewist")
        expect(setting(install.work, "LastError"), "10", "LastError (%s)" % name)
        expect(install.archive(), [], "archive (%s)" % name)
        scanner_holds(install, sim)
        expect(erase_calls(install), [], "erase calls (%s)" % name)
        expect(read(install.work, "DOWNLOAD.TXT"), None, "the earlier export (%s)" % name)

    # Without its driver library scan.exe runs, reports it and leaves -100.
    write_ini(install.work, Silent="1", LastError="10")
    write(install.work, "DOWNLOAD.TXT", old_export)
    os.remove(os.path.join(install.inst, "CSP2.dll"))
    try:
        run = run_script(s, install, "scan-boeken-1.3.cmd")
    finally:
        shutil.copy(os.path.join(install.built, "CSP2.dll"), install.inst)
    expect(run.code, FAILED, "exit code (driver library missing)")
    run.says("LastError -100", "niets geboekt", "niet gewist")
    expect(setting(install.work, "LastError"), "-100", "LastError (driver library missing)")
    assert any(b"Het stuurprogramma CSP2.dll is niet gevonden" in line for line in error_report(install.work) or []), \
        "Scan_error.txt: %r" % error_report(install.work)
    expect(install.archive(), [], "archive (driver library missing)")
    scanner_holds(install, sim)
    expect(erase_calls(install), [], "erase calls (driver library missing)")

    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, the next good round")
    expect_booking(install, run, [], b"".join(b.encode() + b"\r\n" for b in later))
    run.says("14 regels")


def scan_old_export_held(s, install):
    """An export that another program holds (the consuming application
    still reading it) cannot be removed: scan.exe is not started at all,
    since the script could not tell its result from the earlier one."""
    write_ini(install.work, Silent="1", LastError="10")
    write_sim(install.work, ["ART1", "AA2"])
    write(install.work, "DOWNLOAD.TXT", b"an earlier export\r\n")
    release = scan_e2e.hold(s, install.work, "DOWNLOAD.TXT")
    try:
        run = run_script(s, install, "scan-boeken-1.3.cmd")
    finally:
        release()
    expect(run.code, NOT_STARTED, "exit code, the export held")
    run.says("kon niet worden weggehaald", wintest.windows_path(os.path.join(install.work, "DOWNLOAD.TXT")))
    expect(trace(install.work), [], "driver calls (scan must not run)")
    expect(setting(install.work, "LastError"), "10", "LastError")
    expect(install.archive(), [], "archive")


def book_with_failed_erase(s, install, scans, earlier=()):
    """A round that books scans and whose erase fails: they stay booked in
    GEBOEKT.TXT and in the scanner."""
    write_sim(install.work, scans, extra=["fault clear -1"])
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, NOT_ERASED, "exit code, the erase failed")
    expect_booking(install, run, list(earlier), scan_rounds.convert(scans))
    expect(scanner_barcodes(install), scans, "the scanner after the failed erase")


def error_lines(install):
    return [line.decode("latin-1") for line in error_report(install.work) or []]


# A quantity scanned first after a booking belongs to the booked article:
# the booked scans, the scans taken after them, and what the message about
# the quantity names (the booked article and its booked quantity).
BOUNDARY_CASES = [
    ("after an article without quantity", ["ART-NOQTY"], ["AA3"], ["ART-NOQTY", "geboekt aantal: geen"]),
    ("after five digits", ["ART-FIVE", "AA1", "AA2", "AA3", "AA4", "AA5"], ["AA6", "ART-NEXT"],
     ["ART-FIVE", "geboekt aantal: 12345"]),
    ("AA0", ["ART-TWO", "AA2"], ["AA0", "AA7", "ART-LAST", "AA4"], ["ART-TWO", "geboekt aantal: 2"]),
]


def scan_boundary(s, install):
    """A quantity code right behind the booked scans is not booked (it
    belongs to an article already booked), and Scan_error.txt names that
    article and its booked quantity; what follows it is booked, the scanner
    is erased, and a range of quantities only is erased too (an empty block
    in GEBOEKT.TXT), not left for ever."""
    write_ini(install.work, Silent="1", LastError="0")
    for name, booked, new, words in BOUNDARY_CASES:
        earlier = install.archive()
        book_with_failed_erase(s, install, booked, earlier)
        earlier = install.archive()
        write(install.work, "Scan_error.txt", b"")
        write_sim(install.work, booked + new)
        run = run_script(s, install, "scan-boeken-1.3.cmd")
        expect(run.code, BOOKED, "exit code (%s)" % name)
        lines = scan_rounds.convert(new)
        if lines:
            expect_booking(install, run, earlier, lines)
        else:
            expect(install.archive(), earlier, "archive (%s): nothing to book" % name)
            run.says("alleen aantallen")
        message = [line for line in error_lines(install) if "al geboekte artikel" in line]
        assert message and all(w in message[0] for w in words), "Scan_error.txt (%s): %r" % (name, error_lines(install))
        expect(scanner_barcodes(install), [], "the scanner (%s)" % name)
        expect(read(install.work, GEBOEKT), b"", "%s (%s)" % (GEBOEKT, name))


def scan_swapped_and_undelivered(s, install):
    """Another scanner on the cradle while scans are booked: the round stops
    (exit 6), books and erases nothing; the person's step for it, putting the
    first scanner back, loses nothing. A booked record that the driver does
    not deliver: the download and the guard's read both fail, nothing is
    booked twice and nothing erased; once it is delivered, the next round
    books only the new scan."""
    write_ini(install.work, Silent="1", LastError="0")
    first = ["SCANNER-A1", "AA2", "SCANNER-A2"]
    book_with_failed_erase(s, install, first)
    other = ["SCANNER-B1", "SCANNER-B2", "AA9", "SCANNER-B3"]
    write_sim(install.work, other)
    earlier = install.archive()
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, STOPPED, "exit code, another scanner")
    run.says("GESTOPT", "andere scanner", "zet dan de vorige terug")
    expect(install.archive(), earlier, "archive, another scanner")
    expect(scanner_barcodes(install), other, "the other scanner")
    expect(erase_calls(install), ["csp2ClearData() = -1"], "erase calls, another scanner")

    write_sim(install.work, first + ["SCANNER-A3"])  # the first one back, with a scan more
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, the first scanner back")
    expect_booking(install, run, earlier, scan_rounds.convert(["SCANNER-A3"]))
    earlier = install.archive()
    write_sim(install.work, other)  # and then the other one: its scans are new
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, the other scanner after an erase")
    expect_booking(install, run, earlier, scan_rounds.convert(other))

    booked = ["UNDELIVERED-1", "UNDELIVERED-2", "AA3", "UNDELIVERED-3"]
    earlier = install.archive()
    book_with_failed_erase(s, install, booked, earlier)
    earlier = install.archive()
    write_sim(install.work, booked + ["UNDELIVERED-4"], extra=["skip 1"])
    calls = len(erase_calls(install))
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, FAILED, "exit code, a booked record not delivered")
    run.says("LastError -100", "niets geboekt", "niet gewist")
    run = run_script(s, install, "scan-boeken-1.3.cmd", ["/WIS"])
    expect(run.code, NOT_ERASED, "exit code of /WIS, a booked record not delivered")
    expect(install.archive(), earlier, "archive, a booked record not delivered")
    expect(len(erase_calls(install)), calls, "erase calls, a booked record not delivered")
    write_sim(install.work, booked + ["UNDELIVERED-4"])
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, the record delivered again")
    expect_booking(install, run, earlier, scan_rounds.convert(["UNDELIVERED-4"]))
    expect(scanner_barcodes(install), [], "the scanner at the end")


def pending_of_1_2_0(install, booking_name, content):
    """What scan-boeken.cmd of 1.2.0 left after an erase that failed: its
    booking in the archive and NOG-WISSEN.txt naming it."""
    archive = os.path.join(install.work, ARCHIVE)
    os.makedirs(archive, exist_ok=True)
    if content is not None:
        write(archive, booking_name, content)
    path = wintest.windows_path(os.path.join(archive, booking_name))
    write(install.work, NOG_WISSEN, "Geboekt in %s; de scanner is nog niet gewist. Start scan-boeken.cmd /WIS.\r\n" % path)


def scan_upgrade(s, install):
    """A 1.2.0 NOG-WISSEN.txt found on upgrade is adopted as the first booked
    block (its count unknown, "*"): the new round books only the scans behind
    it and erases through the guard. When that old erase had worked after
    all, the round stops (exit 6) and /GEWIST is the way on. A NOG-WISSEN.txt
    whose booking is gone stops the script with a line, erasing nothing."""
    write_ini(install.work, Silent="1", LastError="0")
    old = ["OLD-1", "AA1", "AA0", "OLD-2", "AA0"]
    name = "DOWNLOAD-20261201-001.TXT"
    pending_of_1_2_0(install, name, scan_rounds.convert(old))
    write_sim(install.work, old + ["NEW-1", "AA4"])
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, a 1.2.0 booking waiting for its erase")
    run.says("1.2.0", "overgenomen", name)
    expect_booking(install, run, [name], scan_rounds.convert(["NEW-1", "AA4"]))
    expect(scanner_barcodes(install), [], "the scanner after the adopted erase")
    expect(read(install.work, NOG_WISSEN), None, NOG_WISSEN)

    # The scanner holds just the 1.2.0 booking's scans: nothing new is
    # booked, and the guarded erase takes them.
    earlier = install.archive()
    pending_of_1_2_0(install, "DOWNLOAD-20261201-004.TXT", scan_rounds.convert(["OLD-4", "AA5"]))
    write_sim(install.work, ["OLD-4", "AA5"])
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code, only the 1.2.0 booking in the scanner")
    run.says("de scanner is gewist")
    expect(install.archive(), sorted(earlier + ["DOWNLOAD-20261201-004.TXT"]), "archive, nothing new booked")
    expect(scanner_barcodes(install), [], "the scanner after the adopted erase")

    earlier = install.archive()
    pending_of_1_2_0(install, "DOWNLOAD-20261201-002.TXT", scan_rounds.convert(["OLD-3"]))
    write_sim(install.work, ["NEW-2"])  # the 1.2.0 erase had worked after all
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, STOPPED, "exit code, the 1.2.0 erase had worked")
    expect(erase_calls(install)[-1:], ["csp2ClearData() = 0"], "no erase in the stopped round")
    run = run_script(s, install, "scan-boeken-1.3.cmd", ["/GEWIST"])
    expect(run.code, BOOKED, "exit code of /GEWIST")
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code after /GEWIST")
    expect_booking(install, run, earlier + ["DOWNLOAD-20261201-002.TXT"], scan_rounds.convert(["NEW-2"]))

    pending_of_1_2_0(install, "DOWNLOAD-20261201-003.TXT", None)
    write_sim(install.work, ["NEW-3"])
    calls = trace(install.work)
    earlier = install.archive()
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, NOT_STARTED, "exit code, a NOG-WISSEN.txt without its booking")
    run.says("1.2.0", "kon niet worden overgenomen")
    expect(trace(install.work), calls, "driver calls (scan must not run)")
    expect(install.archive(), earlier, "archive, a NOG-WISSEN.txt without its booking")


def scan_state_held(s, install):
    """GEBOEKT.TXT held by another program when a booking has just been
    made: the booking stands, the script erases nothing and says so, and
    the next start finishes the state from its intent record (roll
    forward): the scans are booked once and then erased."""
    write_ini(install.work, Silent="1", LastError="0")
    write(install.work, GEBOEKT, b"")
    scans = ["HELD-1", "AA4", "HELD-2"]
    write_sim(install.work, scans)
    release = scan_e2e.hold(s, install.work, GEBOEKT)
    try:
        run = run_script(s, install, "scan-boeken-1.3.cmd")
    finally:
        release()
    expect(run.code, NOT_ERASED, "exit code, the booked state held")
    run.says("kon niet worden bijgewerkt", "niets gewist")
    expect_booking(install, run, [], scan_rounds.convert(scans))
    expect(erase_calls(install), [], "erase calls, the booked state held")
    assert read(install.work, "BOEKING.TXT"), "the intent record is gone"
    earlier = install.archive()
    run = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(run.code, BOOKED, "exit code of the next start")
    run.says("afgebroken boeking is afgemaakt")
    expect(install.archive(), earlier, "archive after the next start (nothing booked twice)")
    expect(scanner_barcodes(install), [], "the scanner after the next start")
    expect(read(install.work, GEBOEKT), b"", GEBOEKT)
    expect(read(install.work, "BOEKING.TXT"), None, "the intent record")


def scan_two_scripts(s, install):
    """Two scan-boeken.cmd in one working folder at once: the second does
    nothing and says so; the first books once."""
    write_ini(install.work, Silent="1", LastError="0")
    write_sim(install.work, ["TWICE-1", "AA5"], extra=["delay 3000"])
    first = start_script(s, install, "scan-boeken-1.3.cmd")
    s.wait_for(lambda: s._session_programs("scan.exe"), 60, "the first script's scan.exe")
    second = run_script(s, install, "scan-boeken-1.3.cmd")
    expect(second.code, NOT_STARTED, "exit code of the second script")
    second.says("er loopt al een scan-boeken-1.3.cmd")
    run = finish(s, first)
    expect(run.code, BOOKED, "exit code of the first script")
    expect_booking(install, run, [], scan_rounds.convert(["TWICE-1", "AA5"]))


# -- boek-bestand.cmd -------------------------------------------------------------

# The date as cmd shows it (%date%) in the locale a till may have, and the
# date the booking's name must carry. The test sets %date% through the
# environment variable DATE, which cmd takes in place of the clock's date,
# so that day and month differ; Wine sets the locale's iDate from LC_ALL.
DATE_CASES = [
    ("C.UTF-8", "Tue 02/03/2026", "20260203"),      # M/d/yyyy, with the day's name
    ("nl_NL.UTF-8", "3-2-2026", "20260203"),        # d-M-yyyy
    ("de_DE.UTF-8", "03.02.2026", "20260203"),      # d.M.yyyy
    ("en_GB.UTF-8", "03/02/26", "20260203"),        # a two-digit year
    ("sv_SE.UTF-8", "2026-02-03", "20260203"),      # yyyy-MM-dd
    ("C.UTF-8", "Feb 3, 2026", "00000000"),         # not three numbers: the number alone keeps names apart
]


def booking_names(s, install):
    """boek-bestand.cmd names each booking by the day, in every date layout,
    numbers the bookings of a day on and never overwrites one."""
    export = os.path.join(install.work, "OUT.TXT")
    archive = os.path.join(install.work, ARCHIVE)
    script = wintest.windows_path(os.path.join(install.scripts, "boek-bestand.cmd"))
    for number, (locale, date, expected) in enumerate(DATE_CASES):
        for booking in (1, 2):
            content = b"export %d, booking %d\r\n" % (number, booking)
            write(install.work, "OUT.TXT", content)
            proc = s.start("cmd", args=["/c", script, wintest.windows_path(export), wintest.windows_path(archive)], cwd=install.work,
                           env={"LC_ALL": locale, "DATE": date})
            expect(s.wait_exit(proc, timeout=60), 0, "exit code (%s, %s)" % (locale, date))
            name = "OUT-%s-%03d.TXT" % (expected, booking)
            expect(read(archive, name), content, "%s (%s, %s)" % (name, locale, date))
        shutil.rmtree(archive)


# -- wedgelog-boeken.cmd ---------------------------------------------------------


def book_typed(s, install, pairs):
    """wedgelog-boeken.cmd with `pairs` article and quantity pairs typed and
    wedgelog closed once they are in its export: the script's run, and the
    export's bytes that were booked."""
    proc = start_script(s, install, "wedgelog-boeken.cmd")
    wid = s.wait_window(wedgelog_e2e.WINDOW, timeout=60)
    s.focus(wid)
    expected = wedgelog_e2e.type_pairs(s, 1, pairs)
    s.wait_for(lambda: read(install.work, "DCdownload.txt") == expected, 180, "the records in the export")
    s.click(wid, *wedgelog_e2e.client_point(s, wid, wedgelog_e2e.CANCEL_CENTRE))
    return finish(s, proc), expected


def wedgelog_booked(s, install):
    """Records typed are booked and the export file is taken away; a run
    without records books nothing; an export file nobody booked stops the
    script before wedgelog starts."""
    export = os.path.join(install.work, "DCdownload.txt")
    run, expected = book_typed(s, install, 12)
    expect(run.code, BOOKED, "exit code")
    expect_booking(install, run, [], expected, export="DCdownload.txt")
    expect(os.path.exists(export), False, "the export file after booking")

    proc = start_script(s, install, "wedgelog-boeken.cmd")
    wid = s.wait_window(wedgelog_e2e.WINDOW, timeout=60)
    s.click(wid, *wedgelog_e2e.client_point(s, wid, wedgelog_e2e.CANCEL_CENTRE))
    run = finish(s, proc)
    expect(run.code, NOTHING, "exit code, no records")
    run.says("geen records", "niets geboekt")
    expect(len(install.archive()), 1, "bookings after a run without records")

    # An export left behind (a booking that was cut off before it began, or
    # records of a wedgelog the script did not wait for): booked before
    # wedgelog can empty it.
    earlier = install.archive()
    write(install.work, "DCdownload.txt", b"an export nobody booked\r\n")
    proc = start_script(s, install, "wedgelog-boeken.cmd")
    wid = s.wait_window(wedgelog_e2e.WINDOW, timeout=60)
    expect(read(install.work, "DCdownload.txt"), None, "the old export once wedgelog runs")
    s.click(wid, *wedgelog_e2e.client_point(s, wid, wedgelog_e2e.CANCEL_CENTRE))
    run = finish(s, proc)
    expect(run.code, NOTHING, "exit code, an old export and no records")
    run.says("nog niet geboekt was, is geboekt")
    expect_booking(install, run, earlier, b"an export nobody booked\r\n", export="DCdownload.txt")


def wedgelog_round_cut_after_booking(s, install, first, cut):
    """A wedgelog-boeken.cmd round whose records are typed and then booked,
    with cut(proc) called once wedgelog's window is closed; returns the
    records' lines."""
    proc = start_script(s, install, "wedgelog-boeken.cmd")
    wid = s.wait_window(wedgelog_e2e.WINDOW, timeout=60)
    s.focus(wid)
    expected = wedgelog_e2e.type_pairs(s, first, first + 2)
    s.wait_for(lambda: read(install.work, "DCdownload.txt") == expected, 180, "the records in the export")
    cut(proc, wid)
    return expected


def expect_finished_once(s, install, earlier, expected, what):
    """The next start finishes the cut booking (the export goes, it was
    booked) and books nothing twice."""
    proc = start_script(s, install, "wedgelog-boeken.cmd")
    wid = s.wait_window(wedgelog_e2e.WINDOW, timeout=60)
    s.click(wid, *wedgelog_e2e.client_point(s, wid, wedgelog_e2e.CANCEL_CENTRE))
    run = finish(s, proc)
    expect(run.code, NOTHING, "exit code of the start after %s" % what)
    run.says("afgebroken boeking is afgemaakt")
    added = sorted(set(install.archive()) - set(earlier))
    expect(len(added), 1, "bookings of the records (%s)" % what)
    expect(read(os.path.join(install.work, ARCHIVE), added[0]), expected, "the booking (%s)" % what)
    expect(read(install.work, "DCdownload.txt"), None, "the export after the start after %s" % what)
    expect(read(install.work, "BOEKING-DC.TXT"), None, "the intent record after the start after %s" % what)


def wedgelog_killed_booking(s, install):
    """wedgelog-boeken.cmd stopped between its booking and the removal of
    the export: the next start finishes the booking (the export goes) and
    does not book it again. First with the export held by another program,
    so the removal fails for sure; then with the script killed the instant
    the booking appears in the archive."""
    archive = os.path.join(install.work, ARCHIVE)
    os.makedirs(archive)
    released = []

    def hold_then_close(proc, wid):
        # Another program holds the export, sharing reading and writing
        # but not deletion: the booking's copy works, the removal fails.
        p = s.start(scan_e2e.HOLDER, args=["DCdownload.txt", "held.flag", "release.flag", "share-write"],
                    cwd=install.work)
        s.wait_file(os.path.join(install.work, "held.flag"))
        s.click(wid, *wedgelog_e2e.client_point(s, wid, wedgelog_e2e.CANCEL_CENTRE))
        run = finish(s, proc)
        expect(run.code, NOT_ERASED, "exit code, the export held")
        run.says("kon niet worden weggehaald", "de volgende start haalt het weg")
        write(install.work, "release.flag", b"")
        expect(s.wait_exit(p, timeout=30), 0, "the holder's exit status")
        released.append(True)

    earlier = install.archive()
    expected = wedgelog_round_cut_after_booking(s, install, 1, hold_then_close)
    assert released
    expect(len(install.archive()), len(earlier) + 1, "bookings with the export held")
    expect(read(install.work, "DCdownload.txt"), expected, "the export, booked but not removed")
    os.remove(os.path.join(install.work, "held.flag"))
    os.remove(os.path.join(install.work, "release.flag"))
    expect_finished_once(s, install, earlier, expected, "a held export")

    def kill_at_booking(proc, wid):
        watch = scan_e2e.FolderWatch(archive)
        try:
            s.click(wid, *wedgelog_e2e.client_point(s, wid, wedgelog_e2e.CANCEL_CENTRE))
            while proc.poll() is None:
                for mask, name in watch.events(0.05):
                    if name.startswith("DCdownload-") and mask & scan_e2e._IN_MOVED_TO:
                        assert scan_rounds.stop(proc), "the script ended before its kill"
                        return
        finally:
            watch.close()
        raise AssertionError("the script ended before its booking appeared")

    # The kill must land between the booking's first step and its end: on a
    # busy machine the script can be past it before the kill; each attempt
    # then books whole, and the next tries again (a program at fault fails
    # the check below, never this count).
    for attempt in range(8):
        earlier = install.archive()
        expected = wedgelog_round_cut_after_booking(s, install, 10 * attempt + 10, kill_at_booking)
        if read(install.work, "BOEKING-DC.TXT") is None:
            print("attempt %d: the script had finished its booking before the kill" % attempt)
            continue
        print("killed at the booking; the export is %s" % ("still there" if read(install.work, "DCdownload.txt") else "gone"))
        expect_finished_once(s, install, earlier, expected, "a kill at the booking")
        return
    raise AssertionError("the kill never came before the booking was finished")


# -- folder names ----------------------------------------------------------------

# Working folders whose names hold what cmd reads as commands or expands:
# each script must book, and print every path whole, in all of them.
FOLDER_NAMES = [
    "kassa & co",                   # & ends a command: the rest would run as one
    "100% kassa %PATH%",            # % expands a variable (Wine's cmd expands a value's % again)
    "kassa!1!",                     # ! expands a variable where delayed expansion is on
    "a^b ^^c",                      # ^ escapes; call doubles it
    "(kassa) 2",                    # brackets end a block
    "caf\u00e9",                     # a letter outside ASCII
    "kassa 1 & 2 %x% !y! ^z (c) \u00e9",
]


def booked_path(install, run, export):
    """The full Windows path of the booking the run made, which its line
    must name whole."""
    added = install.archive()
    assert len(added) == 1 and added[0].startswith(os.path.splitext(export)[0] + "-"), "bookings: %r" % added
    run.says("geboekt in " + wintest.windows_path(os.path.join(install.work, ARCHIVE, added[0])) + ".")
    return added[0]


def folder_names(s, install):
    """Both scripts in working folders with & % ! ^ ( ) and a non-ASCII
    letter in their names: scan-boeken.cmd books and erases,
    wedgelog-boeken.cmd books, and each line they print names the booking,
    the working folder or the export whole."""
    for name in FOLDER_NAMES:
        install.use_work(name)
        work = wintest.windows_path(install.work)
        write_ini(install.work, Silent="1", LastError=EARLIER_LAST_ERROR)
        write_sim(install.work, ["ART1", "AA2"])
        run = run_script(s, install, "scan-boeken-1.3.cmd")
        expect(run.code, BOOKED, "exit code of scan-boeken (%s)" % name)
        booking = booked_path(install, run, "DOWNLOAD.TXT")
        expect(read(os.path.join(install.work, ARCHIVE), booking), b"ART1" + b" " * 20 + b"2\r\n", "booking (%s)" % name)
        run.says("de scanner is gewist")
        assert "barcode" not in read(install.work, "scanner.sim").decode("latin-1"), "not erased (%s)" % name
        expect(read(install.work, NOG_WISSEN), None, "%s (%s)" % (NOG_WISSEN, name))

        # The contract's example in the same folder, in a folder of its own
        # (the 1.3 booked state there would be refused beside a delivery).
        contract = install.work
        install.use_work(name + " levering")
        write_ini(install.work, Silent="1")
        write_sim(install.work, ["ART2", "AA4"])
        run = run_script(s, install, "scan-boeken.cmd")
        expect(run.code, EMPTY, "exit code of the contract's scan-boeken (%s)" % name)
        expect([lines for _, lines in deliveries(install)], [[b"ART2" + b" " * 20 + b"4"]], "booking (%s)" % name)
        assert "barcode" not in read(install.work, "scanner.sim").decode("latin-1"), "not erased (%s)" % name
        os.remove(os.path.join(install.work, "scan.ini"))
        run = run_script(s, install, "scan-boeken.cmd")
        expect(run.code, NOT_BEGUN, "exit code of the contract's scan-boeken without scan.ini (%s)" % name)
        run.says("scan.ini bestaat niet")
        install.work = contract

        os.remove(os.path.join(install.work, "scan.ini"))
        run = run_script(s, install, "scan-boeken-1.3.cmd")
        expect(run.code, NOT_STARTED, "exit code of scan-boeken without scan.ini (%s)" % name)
        run.says("geen scan.ini in de werkmap " + work + ":")

        shutil.rmtree(os.path.join(install.work, ARCHIVE))
        run, expected = book_typed(s, install, 2)
        expect(run.code, BOOKED, "exit code of wedgelog-boeken (%s)" % name)
        booking = booked_path(install, run, "DCdownload.txt")
        expect(read(os.path.join(install.work, ARCHIVE), booking), expected, "booking (%s)" % name)
        expect(read(install.work, "DCdownload.txt"), None, "the export after booking (%s)" % name)

        write(install.work, "scan-boeken.lck", b"")
        release = scan_e2e.hold(s, install.work, "scan-boeken.lck")
        try:
            write_ini(install.work, Silent="1", LastError="0")
            run = run_script(s, install, "scan-boeken-1.3.cmd")
        finally:
            release()
        expect(run.code, NOT_STARTED, "exit code of scan-boeken while another runs (%s)" % name)
        run.says("er loopt al een scan-boeken-1.3.cmd in de werkmap " + work + ":")


def scan_rounds_loop(s, install):
    """The loop of rounds with an operator, failing erases and kills; the
    oracle checks the invariant after every round (see scan_rounds.py)."""
    scan_rounds.scan_rounds(s, install, start_script, finish)


# -- scan-boeken.cmd: the delivery contract (1.4.0) ----------------------------

# The script's exit codes.
EMPTY, NOTHING_NOW, TOO_OLD, KEEPS_FILLING, NOT_BEGUN, BOOKING_NOT_MADE = 0, 2, 3, 4, 5, 6


def deliveries(install):
    """The till's bookings: the archive's files <seq>-<number>.txt in order,
    as (number, lines)."""
    folder = os.path.join(install.work, ARCHIVE)
    names = sorted(n for n in os.listdir(folder) if n.endswith(".txt")) if os.path.isdir(folder) else []
    return [(n[9:-4], read(folder, n).split(b"\r\n")[:-1]) for n in names]


def delivery_booked(s, install):
    """The contract's importer as the example does it: the delivery booked
    in one step under its number, the scanner erased by the next run,
    which says it is empty; the messages shown; a later delivery books only
    the new scans."""
    write_ini(install.work, Silent="1", LastError=EARLIER_LAST_ERROR)
    write_sim(install.work, scan_e2e.SAMPLE_SESSION)
    run = run_script(s, install, "scan-boeken.cmd")
    expect(run.code, EMPTY, "exit code")
    run.says("KLAAR", "leeg")
    run.says("MELDINGEN")
    run.says("De eerste barcode is een aantal")
    booked = deliveries(install)
    expect([lines for _, lines in booked], [scan_e2e.SAMPLE_SESSION_FILE.split(b"\r\n")[:-1]], "bookings")
    assert "barcode" not in read(install.work, "scanner.sim").decode("latin-1"), "the scanner was not erased"
    expect(setting(install.work, "LastError"), "0", "LastError")

    run = run_script(s, install, "scan-boeken.cmd")
    expect(run.code, EMPTY, "exit code, the scanner empty")
    expect(len(deliveries(install)), 1, "bookings after the empty run")

    write_sim(install.work, ["ART1", "AA3"])
    run = run_script(s, install, "scan-boeken.cmd")
    expect(run.code, EMPTY, "exit code, second delivery")
    second = deliveries(install)
    expect(len(second), 2, "bookings")
    expect(second[1][1], [b"ART1" + b" " * 20 + b"3"], "the second booking")
    assert second[1][0] != second[0][0], "two deliveries under one number"


def delivery_rounds(s, install):
    """Rounds of the example against a hostile day: scans between rounds,
    erases that fail, the script (and with it, or alone, scan.exe) killed at
    a random change to the working folder or the archive, the booking's
    copy and move included. The oracle: every scan booked exactly once, and
    no scan erased before it was booked."""
    import random
    rng = random.Random(20261214)
    write_ini(install.work, Silent="1")
    scans = []  # the scanner's scans, as the simulator holds them
    scanned = {}  # every article line scanned, and how often
    counter = 0
    killed = 0

    def sim():
        write_sim(install.work, scans, extra=[fault] if fault else [])

    def booked_lines():
        counts = {}
        for _, lines in deliveries(install):
            for line in lines:
                counts[line] = counts.get(line, 0) + 1
        return counts

    def check(on_scanner_before):
        left = [ln for ln in read(install.work, "scanner.sim").decode("latin-1").splitlines()
                if ln.startswith("barcode ")]
        booked = booked_lines()
        for line, n in booked.items():
            assert n <= scanned.get(line, 0), "booked twice: %r" % line
        if not left and on_scanner_before:
            for line in on_scanner_before:
                assert booked.get(line, 0) >= 1, "erased before it was booked: %r" % line
            del scans[:]

    for round_ in range(16):
        on_scanner = []
        for _ in range(rng.randint(1, 3)):
            article = "ART-%04d" % counter
            counter += 1
            scans.append(article)
            scanned[article.encode()] = scanned.get(article.encode(), 0) + 1
        fault = "fault clear -1" if rng.random() < 0.3 else None
        sim()
        on_scanner = [a.encode() for a in scans]
        kill_at = rng.randint(1, 60) if rng.random() < 0.5 else None
        proc = start_script(s, install, "scan-boeken.cmd")
        if kill_at:
            watches = [scan_e2e.FolderWatch(install.work)]
            os.makedirs(os.path.join(install.work, ARCHIVE), exist_ok=True)
            watches.append(scan_e2e.FolderWatch(os.path.join(install.work, ARCHIVE)))
            seen = 0
            deadline = time.monotonic() + scan_e2e.RUN_TIMEOUT
            try:
                while proc.poll() is None and seen < kill_at:
                    assert time.monotonic() < deadline, "the script did not end"
                    for w in watches:
                        seen += sum(1 for _, n in w.events(0.02) if n not in ("trace.txt", "script-output.txt"))
                # The till killed the script; scan.exe too, or not.
                if scan_rounds.stop(proc):
                    if rng.random() < 0.5:
                        s.kill_program("scan.exe")
                    killed += 1
            finally:
                for w in watches:
                    w.close()
            s.wait_exit(proc, timeout=scan_e2e.RUN_TIMEOUT)
            scan_rounds.wait_programs_gone(s)
            scan_rounds.end_orphans_of_killed_script(s)
        else:
            finish(s, proc)
        check(on_scanner)
    # The end of the day: no more faults, until the scanner is empty.
    fault = None
    for _ in range(4):
        sim()
        on_scanner = [a.encode() for a in scans]
        run = run_script(s, install, "scan-boeken.cmd")
        check(on_scanner)
        if run.code == EMPTY and not scans:
            break
    expect(scans, [], "the scanner at the end of the day")
    expect(booked_lines(), scanned, "every scan booked exactly once (%d kills)" % killed)
    print("rounds: 16, killed: %d, scans: %d, bookings: %d" % (killed, counter, len(deliveries(install))))


SCENARIOS = {
    "delivery_booked": delivery_booked,
    "delivery_rounds": delivery_rounds,
    "scan_rounds": scan_rounds_loop,
    "scan_boundary": scan_boundary,
    "scan_swapped_and_undelivered": scan_swapped_and_undelivered,
    "scan_upgrade": scan_upgrade,
    "scan_two_scripts": scan_two_scripts,
    "scan_state_held": scan_state_held,
    "scan_booked": scan_booked,
    "scan_not_booked": scan_not_booked,
    "scan_full_disk": scan_full_disk,
    "scan_failed_erase": scan_failed_erase,
    "scan_never_started": scan_never_started,
    "scan_old_export_held": scan_old_export_held,
    "wedgelog_booked": wedgelog_booked,
    "wedgelog_killed_booking": wedgelog_killed_booking,
    "booking_names": booking_names,
    "folder_names": folder_names,
}


def main(argv):
    if len(argv) != 6 or argv[1] not in SCENARIOS:
        sys.exit(__doc__)
    name = argv[1]
    scan_exe, wedgelog_exe, voorbeeld = (wintest.program(p) for p in argv[2:5])
    scan_e2e.HOLDER = argv[5]
    root = os.path.join(os.getcwd(), "e2e_voorbeeld", name)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    install = Install(root, scan_exe, wedgelog_exe, voorbeeld)
    with wintest.Session(root) as s:
        SCENARIOS[name](s, install)
    print("ok", name)


if __name__ == "__main__":
    main(sys.argv)
