#!/usr/bin/env python3
"""End-to-end tests of wedgelog.exe under Wine with the simulated data
collector (simcollector: SendInput, each line ended by the Enter key) while
the user clicks into another window (Notepad) during the transfer.

    clicks_e2e.py SCENARIO WEDGELOG.EXE SIMCOLLECTOR.EXE SIMCOLLECTOR_KEEPS_TYPING.EXE LAYOUT_PROBE.EXE

oneclick    one click into Notepad at a random instant of the transfer
            (mostly in the middle of a line); the collector keeps typing, as
            a real one does, so its keys go to Notepad for a moment.
manyclicks  a click into Notepad every 0.15 to 0.6 s while the collector types.
stops       the package's simcollector while a second wedgelog (on another
            file) opens during the transfer and keeps the foreground: the
            collector stops at once, so no line goes to the second window;
            the first tells that lines are missing, and what it wrote is exact.
keepline    nothing but keys changes the half-typed line (typed here with
            xdotool): the focus coming back after Tab and Shift+Tab (which
            selected the whole line), a click into the middle of the field,
            Ctrl+V and Shift+Insert with text on the clipboard; and keys that
            reach a button held down with the mouse are told, not lost
            silently.

After each run every record in the export file is one the collector sent,
exact and in its order, and when one is missing wedgelog told it: the red
text in the window and the box at its close, whose count of records not
saved (read from the box by layout_probe) is never more than are missing.
The figures (clicks, records sent, written, missing, told) are printed. CLICKS_SEED sets the random
instants (default: a new seed, printed). Exit status 0: passed.
"""

import os
import random
import re
import shutil
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import wintest  # noqa: E402

WINDOW = "Uitlezen Datacollector"
BOX = "Uitlezen DC"
NOTEPAD = "Untitled - Notepad"
EXPORT = "DCdownload.txt"
PAIRS = 50
PACE_MS = 5  # the collector's pause after each key


def record(code, quantity):
    return (code[:24].ljust(24) + ";" + quantity + "\r\n").encode("ascii")


def transfer(rng):
    """50 article and quantity lines of the kinds that were altered before
    (long codes, three-digit quantities); the last article is followed by an
    empty line, so every article sent is written. Returns (lines, records)."""
    lines, records = [], []
    for n in range(1, PAIRS + 1):
        code = rng.choice(("ART-%04d-xb" % n, "87112345%05d" % n, "ARTIKEL-%04d-MET-LANGE-CODE" % n))
        quantity = str(rng.choice((1, 3, 23, 39, 390, 838, 939)))
        lines += [code, quantity]
        records.append(record(code, quantity))
    lines.append("")  # an empty line: quantity 1 for a last article; here nothing
    return lines, records


def written_records(path):
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        data = f.read()
    assert data == b"" or data.endswith(b"\r\n"), "the export file ends in a part line"
    return [line + b"\r\n" for line in data.split(b"\r\n")[:-1]]


PROBE = None  # layout_probe.exe, which reads the box's text


def box_figures(session, workdir):
    """(times, records) that the open box tells, read by the probe."""
    report = os.path.join(workdir, "box.txt")
    if os.path.exists(report):
        os.remove(report)
    session.start(PROBE, args=[BOX, "message", report])
    session.wait_for(lambda: os.path.exists(report) and " texts, " in open(report).read(), 60, "the box's text")
    text = open(report).read()
    match = re.search(r"\((\d+) keer\).*Aantal niet opgeslagen regels: (\d+) of meer", text, re.S)
    assert match, "the box does not tell the interruption: %r" % text
    return int(match.group(1)), int(match.group(2))


def is_subsequence(part, whole):
    it = iter(whole)
    return all(any(line == w for w in it) for line in part)


class Clicker(threading.Thread):
    """Clicks into Notepad at the instants the schedule gives, until stopped."""

    def __init__(self, session, notepad, pauses):
        super().__init__(daemon=True)
        self.session, self.notepad, self.pauses = session, notepad, pauses
        self.stop = threading.Event()
        self.clicks = 0

    def run(self):
        for pause in self.pauses:
            # The stimulus itself: the user's random instants, not a wait.
            if self.stop.wait(pause):
                return
            self.session.click(self.notepad, 40, 60)
            self.clicks += 1


def start_typing(session, exe, typist, workdir, lines, pace_ms=PACE_MS):
    """Writes `lines` as regels.txt, starts wedgelog in workdir with its window
    in front and the collector `typist` typing them, `pace_ms` after each
    key. Returns wedgelog's process, its window, the collector's process and
    the collector's log."""
    with open(os.path.join(workdir, "regels.txt"), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    proc = session.start(exe, cwd=workdir)
    window = session.wait_window(WINDOW, timeout=60)
    session.focus(window)
    log = open(os.path.join(workdir, "typist.txt"), "w")
    typist_proc = session.start(typist, args=["regels.txt", str(pace_ms)], cwd=workdir, stdout=log)
    return proc, window, typist_proc, log


def run_transfer(session, exe, typist, workdir, rng, pauses, shots):
    lines, records = transfer(rng)
    session.start("notepad")
    notepad = session.wait_window(NOTEPAD, timeout=60)
    proc, window, typist_proc, log = start_typing(session, exe, typist, workdir, lines)
    export = os.path.join(workdir, EXPORT)
    # The clicks start once the collector's first record is in the file.
    session.wait_for(lambda: written_records(export), 60, "the first record")
    clicker = Clicker(session, notepad, pauses)
    clicker.start()
    session.wait_for(lambda: typist_proc.poll() is not None, 120, "the collector to end")
    clicker.stop.set()
    clicker.join()
    if clicker.clicks:
        session.screenshot(shots + "_window.png")
    # A slow machine still takes lines after the collector has ended: wait
    # for wedgelog itself, which ends 6 s after the last record, or for its box.
    session.wait_for(lambda: proc.poll() is not None or session.window_exists(BOX), 120, "wedgelog to end")
    told = session.window_exists(BOX)
    times = counted = 0
    if told:
        box = session.wait_window(BOX)
        session.screenshot(shots + "_box.png")
        times, counted = box_figures(session, workdir)
        session.focus(box)
        session.key("Return")
    assert session.wait_exit(proc, timeout=60) == 0
    log.close()
    with open(os.path.join(workdir, "typist.txt")) as f:
        typist_said = f.read().strip()
    written = written_records(export)
    missing = len(records) - len(written)
    exact = is_subsequence(written, records)
    print("clicks %d, records sent %d, written %d, missing %d, told %s, every written one exact: %s; collector: %s"
          % (clicker.clicks, len(records), len(written), missing,
             "%d interruptions, %d or more records" % (times, counted) if told else "no", exact, typist_said))
    if not exact:
        for line in written:
            if line not in records:
                print("  altered: %r" % line)
    assert exact, "a record in the export file is not one the collector sent"
    assert missing == 0 or told, "%d records missing without a word" % missing
    assert counted <= missing, "the box tells %d records not saved, %d are missing" % (counted, missing)
    return typist_proc.returncode, clicker.clicks, told, missing


def scenario_oneclick(session, exe, checked, keeps_typing, workdir, rng):
    del checked
    run_transfer(session, exe, keeps_typing, workdir, rng, [rng.uniform(0.0, 1.5)], "clicks_oneclick")


def scenario_manyclicks(session, exe, checked, keeps_typing, workdir, rng):
    del checked
    pauses = [rng.uniform(0.15, 0.6) for _ in range(200)]
    _, clicks, told, _ = run_transfer(session, exe, keeps_typing, workdir, rng, pauses, "clicks_manyclicks")
    assert clicks >= 2 and told, "the clicks came after the transfer"


def scenario_stops(session, exe, checked, keeps_typing, workdir, rng):
    """Under Wine a window takes the activation back from Notepad within a
    few milliseconds, often before the collector looks again; another
    wedgelog's window keeps it, as a window on a real Windows would."""
    del keeps_typing
    lines, records = transfer(rng)
    # The second window must open while the collector still types: at the
    # usual pace a busy machine once took longer to start it than the
    # collector took for the whole transfer.
    proc, first, typist_proc, log = start_typing(session, exe, checked, workdir, lines, pace_ms=4 * PACE_MS)
    export = os.path.join(workdir, EXPORT)
    session.wait_for(lambda: len(written_records(export)) >= 5, 60, "five records")
    other = session.start(exe, args=["andere.txt"], cwd=workdir)
    assert session.wait_exit(typist_proc, timeout=120) == 2, "the collector did not stop"
    log.close()
    with open(os.path.join(workdir, "typist.txt")) as f:
        typist_said = f.read().strip()
    # "Verstuurd: 16 van 101 regels (en 0 tekens van de volgende)": the lines
    # it sent whole, and how much of the next one.
    sent = re.search(r"Verstuurd: (\d+) van \d+ regels \(en (\d+) tekens", typist_said)
    assert sent, "the collector did not say what it sent: %r" % typist_said
    second = [w for w in session.find_windows(WINDOW) if w != first]
    assert second, "the second window is not there"
    session.screenshot("clicks_stops_window.png")
    # The second window goes first: it would take the activation from the
    # first one's box.
    session.click(second[0], *client_point(session, second[0], CANCEL_CENTRE))
    assert session.wait_exit(other, timeout=60) == 0
    if int(sent.group(2)) == 0:
        # The switch fell between two lines (seen once): no line was
        # broken, so the first has nothing to tell and keeps every record
        # of the lines it got; it ends 6 s after its last one, without a box.
        assert session.wait_exit(proc, timeout=120) == 0
        written = written_records(export)
        print("records sent %d, written %d, no line broken; collector: %s" % (len(records), len(written), typist_said))
        assert written == records[:int(sent.group(1)) // 2], "the first did not keep every record it got"
        return
    # The first ends 6 s after its last record, with its box; on a busy
    # machine the box was once seen to take longer than 60 s.
    box = session.wait_window(BOX, timeout=120)
    session.screenshot("clicks_stops_box.png")
    times, counted = box_figures(session, workdir)
    session.focus(box)
    session.key("Return")
    assert session.wait_exit(proc, timeout=60) == 0
    written = written_records(export)
    print("records sent %d, written %d, missing %d, told %d interruptions, %d or more records; collector: %s"
          % (len(records), len(written), len(records) - len(written), times, counted, typist_said))
    assert times == 1 and counted <= len(records) - len(written)
    assert is_subsequence(written, records), "a record in the export file is not one the collector sent"
    assert len(written) < len(records)
    assert written_records(os.path.join(workdir, "andere.txt")) == [], "lines went to the second window"


# The window in dialog units: its client size; the line field's left end
# and the centre of "Annuleer / Gereed".
DIALOG_SIZE = (260, 73)
FIELD_START = (52, 27)
CANCEL_CENTRE = (85 + 90 / 2, 50 + 18 / 2)


def client_point(session, wid, dialog_point):
    _, _, width, height = session.window_geometry(wid)
    return (int(dialog_point[0] * width / DIALOG_SIZE[0]), int(dialog_point[1] * height / DIALOG_SIZE[1]))


def scenario_keepline(session, exe, checked, keeps_typing, workdir, rng):
    del checked, keeps_typing, rng
    # Text on the clipboard, copied in Notepad before the transfer.
    session.start("notepad")
    notepad = session.wait_window(NOTEPAD, timeout=60)
    session.focus(notepad)
    # Wine's Notepad opens with a box about printers, which takes the keys
    # until Enter closes it (without it, Enter is a line break in Notepad).
    session.key("Return")
    session.focus(notepad)
    session.type("PLAK", delay_ms=0)
    session.key("ctrl+a", "ctrl+c")
    proc = session.start(exe, cwd=workdir)
    window = session.wait_window(WINDOW, timeout=60)
    session.focus(window)
    export = os.path.join(workdir, EXPORT)
    expected = []

    def line(*parts):
        """Types the parts of one line with the actions between them, then
        Enter and the quantity 2; the record must be the parts joined."""
        for part in parts:
            if callable(part):
                part()
            else:
                session.type(part, delay_ms=0)
        session.type("\r2\r", delay_ms=0)
        expected.append(record("".join(p for p in parts if not callable(p)), "2"))
        session.wait_for(lambda: written_records(export) == expected, 30, "the record %r" % expected[-1])

    line("ABCD", lambda: session.key("Tab"), "EFGH")
    line("IJKL", lambda: session.key("shift+Tab"), "MNOP")
    line("QRST", lambda: session.click(window, *client_point(session, window, FIELD_START)), "UVWX")
    line("PASTE-", lambda: session.key("ctrl+v"), lambda: session.key("shift+Insert"), "NONE")
    session.screenshot("clicks_keepline_window.png")
    assert not session.window_exists(BOX)
    # The mouse holds "Annuleer / Gereed" down while the collector types, and
    # lets go beside it: those keys went to the button. The window says so,
    # the line and the article before it are not written, and the next
    # article is written whole.
    session.type("ART-0001\rART-00", delay_ms=0)
    x, y = client_point(session, window, CANCEL_CENTRE)
    session._xdotool_ok("mousemove", "--window", window, str(x), str(y), "mousedown", "1")
    session.type("02", delay_ms=0)
    session._xdotool_ok("mousemove", "--window", window, "2", "2", "mouseup", "1")
    session.type("\r3\rART-0003\r4\r", delay_ms=0)
    expected.append(record("ART-0003", "4"))
    session.wait_for(lambda: written_records(export) == expected, 30, "the record after the held button")
    session.screenshot("clicks_keepline_button.png")
    box = session.wait_window(BOX, timeout=60)
    session.screenshot("clicks_keepline_box.png")
    # ART-0001 waited for its quantity when the keys went to the button.
    assert box_figures(session, workdir) == (1, 1)
    session.focus(box)
    session.key("Return")
    assert session.wait_exit(proc, timeout=60) == 0
    assert written_records(export) == expected


SCENARIOS = {"keepline": scenario_keepline, "oneclick": scenario_oneclick, "manyclicks": scenario_manyclicks, "stops": scenario_stops}


def main(argv):
    global PROBE
    if len(argv) != 6 or argv[1] not in SCENARIOS:
        print(__doc__)
        return 2
    name = argv[1]
    # wedgelog and the collector that ships are the programs under test (a
    # package's, with COLLECT_PROGRAM_DIR); the typist that never stops is a
    # test tool of the build.
    exe, checked = (wintest.program(a) for a in argv[2:4])
    keeps_typing = os.path.abspath(argv[4])
    PROBE = os.path.abspath(argv[5])
    seed = int(os.environ.get("CLICKS_SEED") or random.SystemRandom().randrange(1 << 30))
    print("seed %d" % seed)
    workdir = os.path.abspath("e2e_clicks_" + name)
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    with wintest.Session(workdir) as session:
        SCENARIOS[name](session, exe, checked, keeps_typing, workdir, random.Random(seed))
    print("PASS", name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
