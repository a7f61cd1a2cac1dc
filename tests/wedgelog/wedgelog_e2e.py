#!/usr/bin/env python3
"""End-to-end tests of wedgelog.exe under Wine in a private Xvfb: xdotool types
like a keyboard-wedge data collector (each line ended by Enter, at full
speed) and the export file is compared byte for byte.

    wedgelog_e2e.py SCENARIO WEDGELOG.EXE FILEHOLDER.EXE

transfer  a long transfer with the odd lines a collector can send, into a file
          named by a quoted first parameter with blanks; the window closes by
          itself after the last record.
controls  Tab and Shift+Tab out of the line field, a click on "Ok", a click on
          "Annuleer / Gereed" that closes at once and drops the pending article.
openfail  "DCdownload.txt" held open by another program while the collector
          types: no box takes the keystrokes, every line is taken, and once
          the file is free every record is written in order, on disk as soon
          as the collector pauses; no box at all.
heldpastend  the file still held when the window closes: the box comes then,
          once; the file is left as the other program holds it.
diskfull  the export file's disk is full for a moment while the collector
          types (a tiny tmpfs, mounted when the test runs as root; otherwise
          skipped with the reason): every record ends up in the file, no box.
logoff    Windows ends the session while the collector sends, with records
          taken: they are in the file when the process is gone.
kill      60 records typed at the collector's pace, the process killed (by its
          pid, as a crash or Task Manager would) 0.3 s after the last key:
          every record is in the file.
oldexport the old export held at the first record by a program that reads it
          and lets others write it (the consuming application), released
          after 2 s: the file then holds exactly this run's records.
secondstart  a second start on the export file of a running wedgelog, named
          by its full path in other letter case: no second window, the
          running one comes to the front and takes the next lines; a start on
          another file runs beside it. Every record once, in its own file.
twonames  the same through a drive letter mapped onto the export file's
          folder (subst; in Wine a link in the prefix's dosdevices folder).
longname  export names of 256 to 259 characters are refused in a box at the
          start: no window, nothing written under any name; 255 still works.

Exit status 0 means the scenario passed. Work files go to ./e2e_<scenario>;
screenshots to $E2E_SHOT_DIR, or else there.
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import wintest  # noqa: E402

WINDOW = "Uitlezen Datacollector"
BOX = "Uitlezen DC"
DEFAULT_EXPORT = "DCdownload.txt"

# The window in dialog units: its client size, and the centres of the buttons.
DIALOG_SIZE = (260, 73)
OK_CENTRE = (15 + 22 / 2, 48 + 18 / 2)
CANCEL_CENTRE = (85 + 90 / 2, 50 + 18 / 2)


def record(code, quantity):
    """One export line: the code cut or blank-filled to 24, ";", the quantity."""
    return (code[:24].ljust(24) + ";" + quantity.rstrip(" ") + "\r\n").encode("ascii")


def typed(lines):
    """The keystrokes of the collector: each line followed by Enter."""
    return "".join(line + "\r" for line in lines)


def check_equal(what, got, expected):
    if got == expected:
        return
    got_lines = got.split(b"\r\n")
    expected_lines = expected.split(b"\r\n")
    for i, (g, e) in enumerate(zip(got_lines, expected_lines)):
        if g != e:
            raise AssertionError("%s differs at line %d: got %r, expected %r" % (what, i + 1, g, e))
    raise AssertionError("%s: got %d lines, expected %d" % (what, len(got_lines), len(expected_lines)))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def client_point(session, wid, dialog_point):
    """Window pixel of a point in dialog units. Without a window manager the
    X window is the client area, so its size gives the scale."""
    _, _, width, height = session.window_geometry(wid)
    return (int(dialog_point[0] * width / DIALOG_SIZE[0]), int(dialog_point[1] * height / DIALOG_SIZE[1]))


def start_wedgelog(session, exe, workdir, args=()):
    proc = session.start(exe, args=list(args), cwd=workdir)
    wid = session.wait_window(WINDOW, timeout=60)
    session.focus(wid)
    return proc, wid


def hold_file(session, holder, workdir, name, share_write=False):
    """Starts the holder on `name` (sharing writing too when share_write);
    returns (process, release flag path)."""
    held_flag = os.path.join(workdir, "held.flag")
    release_flag = os.path.join(workdir, "release.flag")
    args = [name, "held.flag", "release.flag"] + (["share-write"] if share_write else [])
    proc = session.start(holder, args=args, cwd=workdir)
    session.wait_file(held_flag, timeout=60)
    return proc, release_flag


# -- transfer -----------------------------------------------------------------


class Transfer:
    """The lines of a realistic download and the export file they must give."""

    def __init__(self, seed=1504):
        self.rng = random.Random(seed)
        self.lines = []
        self.expected = b""
        self.serial = 0

    def code(self, length=None):
        self.serial += 1
        length = length or self.rng.choice((8, 13, 13, 13, 20))
        if length == 20:
            return ("ART-%05d-" % self.serial + "X" * 20)[:20]
        return ("%d" % (87100000000000 + self.serial * 7919))[-length:].rjust(length, "8")

    def quantity(self):
        return str(self.rng.choice((1, 2, 3, 5, 10, 12, 24, 48, 100, 250, 999)))

    def add(self, lines, *records):
        self.lines += lines
        for code, quantity in records:
            self.expected += record(code, quantity)

    def build(self, articles=220):
        # A quantity before any article waits for the first article written
        # without a quantity of its own.
        first, second = self.code(), self.code()
        self.add(["5", first, second, "2"], (first, "5"), (second, "2"))
        while self.expected.count(b"\r\n") < articles:
            self.add_one()
        # The odd lines once more each, at known places.
        code = self.code()
        self.add([code, "1234", "1234567", "7"], (code, "7"))  # 4 to 7 characters are dropped
        code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"
        self.add([code, "3"], (code, "3"))  # cut at 24
        code = "9" * 140
        self.add([code, "4"], (code, "4"))  # the field takes 128 characters
        code = self.code()
        self.add([code, "  5"], (code, "  5"))  # leading blanks stay
        # The last article is never followed by another line: it is dropped.
        self.lines.append(self.code())
        return self

    def add_one(self):
        kind = self.rng.random()
        code = self.code()
        if kind < 0.55:
            q = self.quantity()
            self.add([code, q], (code, q))
        elif kind < 0.70:
            nxt = self.code()  # an article right after an article: quantity 1
            q = self.quantity()
            self.add([code, nxt, q], (code, "1"), (nxt, q))
        elif kind < 0.78:
            self.add([code, ""], (code, "1"))
        elif kind < 0.84:
            self.add([code, "   "], (code, "1"))
        elif kind < 0.90:
            digit = str(self.rng.randint(1, 9))
            self.add([code, "  " + digit], (code, "  " + digit))
        elif kind < 0.95:
            q = self.quantity()
            self.add([code, "12345", q], (code, q))
        else:
            long_code = code + "-LANGE-OMSCHRIJVING"
            q = self.quantity()
            self.add([long_code, q], (long_code, q))


def scenario_transfer(session, exe, holder, workdir):
    del holder
    export = os.path.join(workdir, "export map", "lijst van vandaag.txt")
    os.makedirs(os.path.dirname(export))
    with open(export, "wb") as f:
        f.write(b"from an earlier run\r\n")
    transfer = Transfer().build()

    proc, _ = start_wedgelog(session, exe, workdir, args=["export map\\lijst van vandaag.txt"])
    keys = typed(transfer.lines)
    started = time.monotonic()
    session.type(keys, delay_ms=0)
    typed_at = time.monotonic()
    print("typed %d characters in %d lines in %.2f s (%.2f ms per character)"
          % (len(keys), len(transfer.lines), typed_at - started, (typed_at - started) * 1000 / len(keys)))
    session.screenshot("wedgelog_transfer.png")

    # Wine works through the typed keys some seconds after xdotool has sent
    # them, many more on a busy machine, so the close is timed from the
    # moment the export holds the whole transfer: wedgelog has taken the last
    # line then. The file is written record by record as the lines come.
    try:
        session.wait_for(lambda: os.path.exists(export) and read(export) == transfer.expected,
                         180, "the export to hold the whole transfer")
    except AssertionError:
        check_equal("export file", read(export), transfer.expected)
        raise
    written_at = time.monotonic()
    print("export whole %.2f s after the last key was sent" % (written_at - typed_at))
    session.wait_gone(WINDOW, timeout=60)
    closed_after = time.monotonic() - written_at
    print("window closed %.2f s after the last record" % closed_after)
    assert session.wait_exit(proc, timeout=30) == 0
    # Not before 6 seconds after the last line (less the file polls' and the
    # window's lag), and not long after it.
    assert 4.5 <= closed_after <= 30, "closed %.2f s after the last record" % closed_after
    check_equal("export file", read(export), transfer.expected)
    assert transfer.expected.count(b"\r\n") >= 200
    assert not os.path.exists(os.path.join(workdir, DEFAULT_EXPORT)), "the default file was made too"


# -- controls -----------------------------------------------------------------


def scenario_controls(session, exe, holder, workdir):
    del holder
    proc, wid = start_wedgelog(session, exe, workdir)

    # Tab out of the field reports the text accepted; the focus comes back and
    # the text stays, so Enter then takes it as an article.
    session.type("ARTICLE1", delay_ms=0)
    session.key("Tab")
    session.type("\r2\r", delay_ms=0)
    # Shift+Tab lands on "Annuleer / Gereed", which gives the focus back.
    session.key("shift+Tab")
    session.type(typed(["ARTICLE2", "3", "ARTICLE3"]), delay_ms=0)
    # A click on "Ok" takes the (empty) field: ARTICLE3 gets quantity 1.
    session.click(wid, *client_point(session, wid, OK_CENTRE))
    session.type(typed(["ARTICLE4"]), delay_ms=0)
    session.screenshot("wedgelog_controls.png")

    clicked = time.monotonic()
    session.click(wid, *client_point(session, wid, CANCEL_CENTRE))
    session.wait_gone(WINDOW, timeout=30)
    closed_after = time.monotonic() - clicked
    print("window closed %.2f s after the click on the cancel button" % closed_after)
    assert session.wait_exit(proc, timeout=30) == 0
    assert closed_after < 5, "the click did not close the window at once (%.2f s)" % closed_after
    expected = record("ARTICLE1", "2") + record("ARTICLE2", "3") + record("ARTICLE3", "1")
    check_equal("export file", read(os.path.join(workdir, DEFAULT_EXPORT)), expected)


# -- openfail -----------------------------------------------------------------


def type_pairs(session, first, last):
    """The collector types article and quantity for records first..last;
    returns the export lines they give."""
    lines, expected = [], b""
    for n in range(first, last + 1):
        code, quantity = "ARTICLE-%04d" % n, str(n % 1000)
        lines += [code, quantity]
        expected += record(code, quantity)
    session.type(typed(lines), delay_ms=0)
    return expected


def assert_no_box(session, what):
    assert not session.window_exists(BOX), "a message box appeared " + what


def scenario_openfail(session, exe, holder, workdir):
    holder_proc, release_flag = hold_file(session, holder, workdir, DEFAULT_EXPORT)
    proc, _ = start_wedgelog(session, exe, workdir)

    expected = type_pairs(session, 1, 14)
    # Long enough for Wine to work through the keys and for a few ticks to
    # try the file again; the box of old would have taken lines by now.
    time.sleep(4)
    session.screenshot("wedgelog_openfail_held.png")
    assert_no_box(session, "while the file was held")
    assert session.window_exists(WINDOW)
    assert read(os.path.join(workdir, DEFAULT_EXPORT)) == b"", "written while held"

    with open(release_flag, "wb"):
        pass
    assert session.wait_exit(holder_proc, timeout=30) == 0
    expected += type_pairs(session, 15, 16)
    typed_at = time.monotonic()
    # The collector pauses: the records reach the disk while the window is
    # still open, not only when it closes 6 seconds later.
    export = os.path.join(workdir, DEFAULT_EXPORT)
    session.wait_for(lambda: read(export) == expected, 6, "the records on disk during the pause")
    assert session.window_exists(WINDOW), "the records reached the disk only at the close"
    session.wait_gone(WINDOW, timeout=60)
    closed_after = time.monotonic() - typed_at
    print("window closed %.2f s after the last record" % closed_after)
    # At the first one-second tick more than 6 seconds after the record, so 6
    # to 7 seconds; Wine takes about 2 seconds more to take a window away
    # without a window manager (see the cancel click in "controls"), and a
    # busy machine adds to that. Runs have measured 8 to 9.2 seconds.
    assert 5.5 <= closed_after <= 12, "closed %.2f s after the last record" % closed_after
    assert session.wait_exit(proc, timeout=30) == 0
    assert_no_box(session, "after the file was free")
    # The records kept while the file was held come first, in order.
    check_equal("export file", read(os.path.join(workdir, DEFAULT_EXPORT)), expected)


def scenario_heldpastend(session, exe, holder, workdir):
    holder_proc, release_flag = hold_file(session, holder, workdir, DEFAULT_EXPORT)
    proc, _ = start_wedgelog(session, exe, workdir)
    type_pairs(session, 1, 8)
    time.sleep(2)
    assert_no_box(session, "while the collector typed")
    # The window closes by itself; then, and only then, the box.
    session.wait_gone(WINDOW, timeout=60)
    box = session.wait_window(BOX, timeout=30)
    session.screenshot("wedgelog_heldpastend_box.png")
    assert proc.poll() is None, "the program ended without waiting for its box to be read"
    session.focus(box)
    session.key("Return")
    session.wait_gone(BOX, timeout=30)
    assert session.wait_exit(proc, timeout=30) == 0
    with open(release_flag, "wb"):
        pass
    assert session.wait_exit(holder_proc, timeout=30) == 0
    assert read(os.path.join(workdir, DEFAULT_EXPORT)) == b"", "the held file was changed"


def fill_disk(folder):
    """Fills the file system of folder to its last byte; returns the filler."""
    filler = os.path.join(folder, "filler")
    block = b"\0" * 4096
    with open(filler, "wb", buffering=0) as f:
        try:
            while True:
                f.write(block)
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0")
        except OSError:
            pass
    return filler


def scenario_diskfull(session, exe, holder, workdir):
    del holder
    if os.geteuid() != 0:
        print("SKIP diskfull: mounting the small tmpfs needs root")
        return
    disk = os.path.join(workdir, "disk")
    os.makedirs(disk)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "wedgelog_e2e", disk], check=True)
    try:
        filler = fill_disk(disk)
        proc, _ = start_wedgelog(session, exe, disk)
        expected = type_pairs(session, 1, 40)  # each record's write is refused
        time.sleep(3)
        assert_no_box(session, "while the disk was full")
        assert os.path.getsize(os.path.join(disk, DEFAULT_EXPORT)) == 0
        os.remove(filler)  # space back
        expected += type_pairs(session, 41, 60)
        session.wait_gone(WINDOW, timeout=60)
        assert session.wait_exit(proc, timeout=30) == 0
        assert_no_box(session, "after the space came back")
        check_equal("export file", read(os.path.join(disk, DEFAULT_EXPORT)), expected)
    finally:
        subprocess.run(["umount", "-l", disk], check=False)


def scenario_logoff(session, exe, holder, workdir):
    del holder
    proc, _ = start_wedgelog(session, exe, workdir)
    expected = type_pairs(session, 1, 3)
    # The collector goes on sending lines (dropped ones, 4 to 7 characters)
    # with no pause of a second, so the file has not been flushed when
    # Windows ends the session.
    keys = subprocess.Popen(["xdotool", "type", "--delay", "60", "--", typed(["1234"] * 300)],
                            env=session.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        assert session.window_exists(WINDOW)
        ended = session.start("wineboot", args=["--end-session", "--kill"])
        assert session.wait_exit(ended, timeout=60) == 0
        session.wait_exit(proc, timeout=30)
    finally:
        keys.kill()
        keys.wait()
    assert_no_box(session, "at the end of the session")
    check_equal("export file", read(os.path.join(workdir, DEFAULT_EXPORT)), expected)


# The collector's pace: a key every 10 ms, at which Wine takes each key as it
# comes (it keeps up down to about 2 ms a key).
COLLECTOR_PACE_MS = 10


def scenario_kill(session, exe, holder, workdir):
    del holder
    proc, _ = start_wedgelog(session, exe, workdir)
    lines, expected = [], b""
    for n in range(1, 61):
        code, quantity = "8711234%06d" % n, str(n % 100)
        lines += [code, quantity]
        expected += record(code, quantity)
    session.type(typed(lines), delay_ms=COLLECTOR_PACE_MS)
    # The moment of the crash: as soon as the last record is in the file. A
    # fixed 0.3 s after the last key was once too short on a busy machine:
    # wedgelog was still taking the keys the collector had sent.
    export = os.path.join(workdir, DEFAULT_EXPORT)
    last = record(lines[-2], lines[-1])
    session.wait_for(lambda: os.path.exists(export) and read(export).endswith(last), 60,
                     "the last record in the export file")
    os.kill(proc.pid, signal.SIGKILL)
    assert session.wait_exit(proc, timeout=30) == -signal.SIGKILL
    check_equal("export file", read(os.path.join(workdir, DEFAULT_EXPORT)), expected)


def scenario_oldexport(session, exe, holder, workdir):
    export = os.path.join(workdir, DEFAULT_EXPORT)
    with open(export, "wb") as f:
        f.write(record("FROM-THE-LAST-RUN", "7"))
    holder_proc, release_flag = hold_file(session, holder, workdir, DEFAULT_EXPORT, share_write=True)
    proc, _ = start_wedgelog(session, exe, workdir)
    expected = type_pairs(session, 1, 10)
    time.sleep(2)  # the consuming application reads the old export for 2 seconds
    assert read(export) == record("FROM-THE-LAST-RUN", "7"), "the old export was changed while it was read"
    with open(release_flag, "wb"):
        pass
    assert session.wait_exit(holder_proc, timeout=30) == 0
    # At the next one-second tick the file is made empty and the kept records follow.
    session.wait_for(lambda: read(export) == expected, 10, "this run's records, and only those")
    expected += type_pairs(session, 11, 12)
    session.wait_gone(WINDOW, timeout=60)
    assert session.wait_exit(proc, timeout=30) == 0
    assert_no_box(session, "after the file was free")
    check_equal("export file", read(export), expected)


def typed_into(session, path, first, last, expected=b""):
    """Types records first..last and waits until they are in `path` (each
    record is written as it is taken); returns `expected` and them."""
    expected += type_pairs(session, first, last)
    session.wait_for(lambda: os.path.exists(path) and read(path) == expected, 30,
                     "records %d to %d in %s" % (first, last, os.path.basename(path)))
    return expected


def wait_second_start(session, again, windows=1):
    """Waits for a second start to end without a window of its own, while
    `windows` capture windows of other runs are open."""
    deadline = time.monotonic() + 30
    while again.poll() is None:
        assert time.monotonic() < deadline, "the second start did not end"
        assert len(session.find_windows(WINDOW)) <= windows, "the second start opened a window"
        time.sleep(0.05)
    assert again.returncode == 0


def scenario_secondstart(session, exe, holder, workdir):
    del holder
    export = os.path.join(workdir, DEFAULT_EXPORT)
    other_export = os.path.join(workdir, "andere.txt")

    # The first run takes its records only once the second start has brought
    # it to the front: it waits for its first line for minutes, whereas once
    # lines have come it closes after 6 seconds without one, which the
    # program starts in between can take on a busy machine (seen once).
    proc, first = start_wedgelog(session, exe, workdir)
    # A start on another file runs side by side; being centred, its window
    # covers the first, and takes the keys.
    other_proc = session.start(exe, args=["andere.txt"], cwd=workdir)
    windows = session.wait_for(lambda: (lambda w: w if len(w) == 2 else None)(session.find_windows(WINDOW)), 60,
                               "a window of the start on another file")
    session.focus([w for w in windows if w != first][0])
    other_expected = typed_into(session, other_export, 101, 101)
    # The second start on the first's file, named by its full path in
    # capitals: it ends without a window of its own and brings the first to
    # the front, which then takes the keys.
    again = session.start(exe, args=[wintest.windows_path(export).upper()], cwd=workdir)
    wait_second_start(session, again, windows=2)
    # The raise reaches the X server a moment after the second start ends:
    # the keys go to the first window once it is the one that has them.
    session.wait_for(lambda: session.has_keyboard(first), 10, "the first window at the front")
    session.screenshot("wedgelog_secondstart.png")
    expected = typed_into(session, export, 1, 10)
    for p in (proc, other_proc):
        assert session.wait_exit(p, timeout=60) == 0
    assert_no_box(session, "at the end")
    check_equal("export file", read(export), expected)
    check_equal("the other export file", read(other_export), other_expected)


def scenario_twonames(session, exe, holder, workdir):
    """A second start on the export file of a running wedgelog, named
    through a drive letter mapped onto its folder (as subst maps one; in
    Wine a link in the prefix's dosdevices folder) in other letter case: no
    second window, the running one comes to the front and takes the next
    lines; every record once, in the one file."""
    del holder
    export = os.path.join(workdir, DEFAULT_EXPORT)
    with wintest.mapped_drive(workdir) as drive:
        proc, first = start_wedgelog(session, exe, workdir, args=[wintest.windows_path(export)])
        expected = typed_into(session, export, 1, 5)
        again = session.start_in(drive + "\\", exe, args=[drive + "\\dcdownload.TXT"])
        wait_second_start(session, again)
        session.wait_for(lambda: session.has_keyboard(first), 10, "the first window at the front")
        expected = typed_into(session, export, 6, 10, expected)
        assert session.wait_exit(proc, timeout=60) == 0
    assert_no_box(session, "at the end")
    check_equal("export file", read(export), expected)
    assert os.listdir(workdir) == [DEFAULT_EXPORT], "files in the folder: %s" % os.listdir(workdir)


def scenario_longname(session, exe, holder, workdir):
    """Export names of 256 to 259 characters (the full path of a
    DCdownload.txt): refused in a box at the start, "Kan bestand: ... Niet
    openen!", with no window; nothing is written, under that name or under
    the name cut to 255 (DCdownload.tx, .t, DCdownload). A name of 255
    characters is taken whole."""
    del holder
    for length in (255, 256, 257, 258, 259):
        base = os.path.join(workdir, "len%d" % length)
        folder = wintest.folder_of_length(base, length - len("\\" + DEFAULT_EXPORT))
        name = wintest.windows_path(os.path.join(folder, DEFAULT_EXPORT))
        assert len(name) == length, name
        if length == 255:
            proc, _ = start_wedgelog(session, exe, workdir, args=[name])
            expected = type_pairs(session, 1, 3)
            session.wait_gone(WINDOW, timeout=60)
            assert session.wait_exit(proc, timeout=30) == 0
            check_equal("export file of a 255-character name", read(os.path.join(folder, DEFAULT_EXPORT)), expected)
            continue
        proc = session.start(exe, args=[name], cwd=workdir)
        box = session.wait_window(BOX, timeout=60)
        assert not session.window_exists(WINDOW), "a window opened for a name of %d characters" % length
        session.screenshot("wedgelog_longname_%d.png" % length)
        session.focus(box)
        session.key("Return")
        session.wait_gone(BOX, timeout=30)
        assert session.wait_exit(proc, timeout=30) == 0
        assert os.listdir(folder) == [], "written for a name of %d characters: %s" % (length, os.listdir(folder))
        assert not session.window_exists(WINDOW)


SCENARIOS = {
    "transfer": scenario_transfer,
    "controls": scenario_controls,
    "openfail": scenario_openfail,
    "heldpastend": scenario_heldpastend,
    "diskfull": scenario_diskfull,
    "logoff": scenario_logoff,
    "kill": scenario_kill,
    "oldexport": scenario_oldexport,
    "secondstart": scenario_secondstart,
    "twonames": scenario_twonames,
    "longname": scenario_longname,
}


def main(argv):
    if len(argv) != 4 or argv[1] not in SCENARIOS:
        print(__doc__)
        return 2
    name, exe, holder = argv[1], wintest.program(argv[2]), os.path.abspath(argv[3])
    workdir = os.path.abspath("e2e_" + name)
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    with wintest.Session(workdir) as session:
        SCENARIOS[name](session, exe, holder, workdir)
    print("PASS", name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
