"""Rounds of scan-boeken.cmd under Wine's cmd against a hostile day at the
till: an operator who scans between runs, erases that fail (and erases that
erase but report failure), scan.exe and the script killed at random
instants and at the instant a booking appears in the archive, and a person
who does the step the script's line asks for. After every round an oracle
checks the invariant on what the archive and the scanner hold:

  every scan taken is booked exactly once (the bookings, in the order of
  their names, are the conversions of consecutive ranges of the scans taken,
  from the first scan on), and the scanner has been erased only of scans
  that are booked.

The oracle builds the expected lines from the scans itself (Oracle.convert
below follows the conversion rules: an article and its quantity digits,
the 15/32 column forms, a leading zero dropped, 99999 as the cap, leading
quantities of a range dropped); it never runs our programs' code.

ROUNDS_PROTOCOL=1.2.0 drives the scripts of version 1.2.0 (the person
answers their exit 3 with /WIS) and counts what goes wrong instead of
stopping at the first fault; that is how the faults of those scripts were
measured."""

import os
import random
import re
import signal
import time

import scan_e2e
import wintest
from scan_e2e import read, write, write_ini

BOOKING_NAME = re.compile(r"^DOWNLOAD-(\d{8})-(\d{3})\.TXT$", re.IGNORECASE)


def convert(records):
    """The export lines of records converted as their own range."""
    lines = []
    article = None
    digits = ""
    counted = 0

    def line():
        clipped = article[:32].rstrip(" ")
        quantity = digits.strip().rjust(10)
        if len(clipped) <= 15:
            text = article[:15].ljust(15) + (quantity if counted else "")
        else:
            text = clipped + (";" + quantity if counted else "; 1")
        return text.rstrip(" ") + "\r\n"

    for record in records:
        if record.startswith("AA"):
            if article is None:
                continue  # a leading quantity belongs to nothing in this range
            digit = record[2] if len(record) > 2 else " "
            counted += 1
            if counted == 1:
                if digit == "0":
                    counted = 0
                else:
                    digits = digit
            elif counted <= 5:
                digits = digits.strip() + digit
            elif counted == 6:
                digits = "99999"
        else:
            if article is not None:
                lines.append(line())
            article, digits, counted = record, "", 0
    if article is not None:
        lines.append(line())
    return "".join(lines).encode("latin-1")


class Oracle:
    """What the scans taken and the bookings made say, checked round by round."""

    def __init__(self, strict):
        self.scans = []          # every scan taken, in order
        self.erased = 0          # scans[:erased] are no longer in the scanner
        self.booked_ends = {0}   # where the bookings so far can end
        self.seen = []           # booking names taken into account
        self.strict = strict
        self.lost = 0
        self.doubled_bookings = 0
        self.doubled_scans = 0
        self.cut_bookings = 0

    def take(self, scans):
        self.scans += scans

    def scanner_holds(self, held):
        """The scanner's records as the round left them: the scans taken
        from some point on (an erase took the ones before)."""
        start = len(self.scans) - len(held)
        assert start >= 0 and self.scans[start:] == held, \
            "the scanner holds %r, which are not the last scans taken %r" % (held[:5], self.scans[-len(held):][:5])
        assert start >= self.erased, "the scanner got back scans it had lost"
        self.erased = start

    def _ranges(self, starts, content):
        """The ranges (start, end) from one of starts whose conversion is
        content. A range's lines only grow as it grows (a digit adds at most
        a few bytes), so each start stops once it has gone well past."""
        out = set()
        for start in starts:
            for end in range(start + 1, len(self.scans) + 1):
                converted = convert(self.scans[start:end])
                if converted == content:
                    out.add((start, end))
                elif len(converted) > len(content) + 64:
                    break
        return out

    def _ends_from(self, starts, content):
        return {end for _, end in self._ranges(starts, content)}

    def _with_quantities_after(self, ends):
        """A range that only holds quantities after a booked article makes no
        line (they belong to that article): it is booked by being dropped."""
        out = set(ends)
        for end in ends:
            while end < len(self.scans) and self.scans[end].startswith("AA"):
                end += 1
                out.add(end)
        return out

    def check(self, bookings):
        """bookings: {name: bytes} of the archive. Fails (strict) or counts
        every booking that is not the next range, and every erased scan that
        no booking covers."""
        names = sorted((n for n in bookings if BOOKING_NAME.match(n)),
                       key=lambda n: BOOKING_NAME.match(n).groups())
        assert names[:len(self.seen)] == self.seen, "bookings disappeared or were renamed: %r" % names
        for name in names[len(self.seen):]:
            content = bookings[name]
            ends = self._ends_from(self._with_quantities_after(self.booked_ends), content)
            if not ends:
                anywhere = self._ranges(range(len(self.scans)), content)
                assert not self.strict, "%s is not the conversion of the scans after the ones booked before it (%s)" % (
                    name, "booked again" if anywhere else "not a whole range: cut or wrong")
                reached = max(self.booked_ends)
                if anywhere:
                    self.doubled_bookings += 1
                    start, end = min(anywhere)
                    self.doubled_scans += max(0, min(end, reached) - start)
                    ends = {e for _, e in anywhere if e > reached} or self.booked_ends
                else:
                    self.cut_bookings += 1
                    ends = self.booked_ends
            self.booked_ends = ends
            self.seen.append(name)
        reached = max(self._with_quantities_after(self.booked_ends))
        if reached < self.erased:
            assert not self.strict, "scans %d..%d were erased and are in no booking" % (reached, self.erased - 1)
            self.lost += self.erased - reached
            self.booked_ends = {self.erased}

    def all_booked(self):
        return len(self.scans) in self._with_quantities_after(self.booked_ends)


class Operator:
    """Scans between runs: articles (each code once, of 8, 13, 16 and 20+
    characters) with quantity digits, now and then a quantity first."""

    def __init__(self, rng):
        self.rng = rng
        self.number = 0

    def scans(self, at_least=0):
        out = []
        for _ in range(max(at_least, self.rng.choice([0, 1, 2, 3, 5, 8]))):
            if self.rng.random() < 0.08:
                out.append("AA%d" % self.rng.randrange(10))
            self.number += 1
            length = self.rng.choice([8, 13, 15, 16, 22, 34])
            out.append(("A%d-" % self.number).ljust(length, "X"))
            for _ in range(self.rng.choice([0, 0, 1, 2, 3, 6])):
                out.append("AA%d" % self.rng.randrange(10))
        return out


def held_scans(folder):
    """The barcodes scanner.sim holds (the driver rewrites it when it erases)."""
    text = (read(folder, "scanner.sim") or b"").decode("latin-1")
    return [line[len("barcode "):] for line in text.split("\n") if line.startswith("barcode ")]


def write_scanner(folder, scans, faults):
    lines = ["# the operator's scanner", "model CS1504", "port 1"] + ["barcode " + b for b in scans] + faults
    write(folder, "scanner.sim", "\n".join(lines) + "\n")


def bookings_of(install):
    folder = os.path.join(install.work, "archief")
    if not os.path.isdir(folder):
        return {}
    return {n: read(folder, n) for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n))}


class Figures:
    def __init__(self):
        self.rounds = 0
        self.kills = {"scan.exe": 0, "script": 0, "script at booking": 0}
        self.failed_erases = 0
        self.cleared_erases = 0
        self.steps = {}
        self.exits = {}

    def show(self, oracle):
        return ("%d rounds, %d scans, kills %s, failed erases %d (of which erased but reported failed %d), "
                "person's steps %s, exit codes %s; lost scans %d, double bookings %d (%d scans), cut bookings %d"
                % (self.rounds, len(oracle.scans), self.kills, self.failed_erases + self.cleared_erases,
                   self.cleared_erases, self.steps, self.exits, oracle.lost, oracle.doubled_bookings,
                   oracle.doubled_scans, oracle.cut_bookings))


def process_states(pids):
    """What the kernel says of each process (its state and where it waits),
    for a message about a program that did not end."""
    states = []
    for pid in pids:
        status = wintest._read_proc(pid, "status").decode("latin-1", "replace")
        state = [line for line in status.splitlines() if line.startswith("State:")]
        wchan = wintest._read_proc(pid, "wchan").decode("latin-1", "replace")
        states.append("pid %d %s, waiting in %s" % (pid, state[0] if state else "gone", wchan or "?"))
    return "; ".join(states)


def wait_programs_gone(s, seconds=90):
    """A killed script leaves its scan.exe running: the round ends with it."""
    deadline = time.monotonic() + seconds
    while s._session_programs("scan.exe"):
        assert time.monotonic() < deadline, "scan.exe did not end: %s" % process_states(s._session_programs("scan.exe"))
        for box in s.find_windows(scan_e2e.CAPTION):
            scan_e2e.answer_box(s, box, 0)
        time.sleep(0.05)


def end_orphans_of_killed_script(s):
    """What a killed script started and left behind, once its scan.exe has
    ended: the `start /wait` that waited for scan.exe, a `reg` or a `cmd`
    of a `for /f` (the date order's `reg query`). On Windows they end with
    the program they wait for; under Wine a `reg query` whose script was
    killed was seen to hang for good, and it holds the script's lock file
    open (inherited), so every later round would find "a script already
    running". They are ended here, as Windows
    would have ended them; scan.exe itself always ends on its own."""
    marker = ("WINTEST_SESSION=%s" % s.token).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            with open("/proc/%d/environ" % pid, "rb") as f:
                if marker not in f.read().split(b"\0"):
                    continue
            with open("/proc/%d/comm" % pid, "rb") as f:
                comm = f.read().strip().lower()
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                argv0 = f.read().split(b"\0")[0].lower()
        except OSError:
            continue
        # Wine names a process after its program, with or without ".exe"
        # and in the letter case it was started with ("reg", "CMD.EXE").
        if {comm, argv0.rsplit(b"\\", 1)[-1]} & {b"start.exe", b"reg", b"reg.exe", b"cmd", b"cmd.exe"}:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def stop(proc):
    """Kills the script's cmd (SIGKILL, as Task Manager or a power cut
    would); True when it was still running."""
    if proc.poll() is not None:
        return False
    try:
        os.kill(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        return False
    proc.wait(timeout=60)
    return True


def run_round(s, install, start_script, finish, args, kill, rng):
    """One script run with the kill chosen for it; returns the Run, or None
    when the script was killed."""
    proc = start_script(s, install, "scan-boeken-1.3.cmd", args)
    killed = False
    if kill == "scan.exe":
        # The download's scan.exe or the guarded erase's, at a random instant
        # of its run (the erase's may die between its clear and its result).
        which = rng.choice([1, 2])
        seen = set()
        deadline = time.monotonic() + 60
        while len(seen) < which and proc.poll() is None and time.monotonic() < deadline:
            seen.update(s._session_programs("scan.exe"))
            time.sleep(0.005)
        time.sleep(rng.uniform(0, 0.8))
        killed = s.kill_program("scan.exe") > 0
    elif kill == "script":
        time.sleep(rng.uniform(0, 2.0))
        killed = stop(proc)
    elif kill == "script at booking":
        # The instant a booking's name appears in the archive (made, or
        # renamed to), as the kernel reports it.
        watch = scan_e2e.FolderWatch(os.path.join(install.work, "archief"))
        try:
            while proc.poll() is None and not killed:
                for mask, name in watch.events(0.05):
                    if BOOKING_NAME.match(name) and mask & (scan_e2e._IN_CREATE | scan_e2e._IN_MOVED_TO):
                        killed = stop(proc)
                        break
        finally:
            watch.close()
    if kill in ("script", "script at booking"):
        proc.wait(timeout=60)
        wait_programs_gone(s)
        end_orphans_of_killed_script(s)
        return None, killed
    run = finish(s, proc)
    wait_programs_gone(s)
    return run, killed


def person_step(protocol, run, install, oracle):
    """The step the script's line asks the person for, as args of the next run."""
    if run is None:
        return []
    if protocol == "1.2.0":
        # exit 3: "Start scan-boeken.cmd /WIS"; exit 5 names /WIS when a booking waits.
        if run.code == 3 or (run.code == 5 and any("/WIS" in line for line in run.lines)):
            return ["/WIS"]
        return []
    if run.code == 6:
        # The scanner does not begin with the booked scans. In these rounds
        # the scanner on the cradle is always the same one, so it was erased
        # after all: the person says so.
        return ["/GEWIST"]
    return []


# (fault, kill) of the first rounds.
FIRST_ROUNDS = [("fault clear -1", None), (None, "script at booking"), ("fault cleared -1", None),
                ("fault clear -1", "scan.exe"), (None, "script"), ("fault cleared -1", "script at booking")]


def scan_rounds(s, install, start_script, finish):
    protocol = os.environ.get("ROUNDS_PROTOCOL", "1.3.0")
    seed = int(os.environ.get("ROUNDS_SEED", "27"))
    seconds = float(os.environ.get("ROUNDS_SECONDS", "150"))
    rng = random.Random(seed)
    oracle = Oracle(strict=protocol != "1.2.0")
    operator = Operator(rng)
    figures = Figures()
    write_ini(install.work, Silent="1", LastError="0")
    write_scanner(install.work, [], [])
    os.makedirs(os.path.join(install.work, "archief"), exist_ok=True)
    args = []
    started = time.monotonic()
    while time.monotonic() - started < seconds:
        new = operator.scans(at_least=1 if figures.rounds < len(FIRST_ROUNDS) else 0)
        oracle.take(new)
        # The first rounds meet each fault once for sure (a slow machine
        # runs few rounds); then chance decides.
        if figures.rounds < len(FIRST_ROUNDS):
            fault, kill = FIRST_ROUNDS[figures.rounds]
        else:
            fault, kill = None, None
            chance = rng.random()
            if chance < 0.25:
                fault = "fault clear -1"
            elif chance < 0.4:
                fault = "fault cleared -1"
            chance = rng.random()
            if chance < 0.15:
                kill = "scan.exe"
            elif chance < 0.27:
                kill = "script"
            elif chance < 0.42:
                kill = "script at booking"
        if fault == "fault cleared -1" and protocol == "1.2.0":
            fault = "fault clear -1"  # 1.2.0's simulator knows no "cleared"
        if fault == "fault clear -1":
            figures.failed_erases += 1
        elif fault:
            figures.cleared_erases += 1
        # A round that kills scan.exe slows the scanner's link (each init and
        # read takes 0.2 s), so that a random instant falls inside a run.
        slow = ["delay 200"] if kill == "scan.exe" else []
        write_scanner(install.work, held_scans(install.work) + new, ([fault] if fault else []) + slow)
        if args:
            figures.steps[args[0]] = figures.steps.get(args[0], 0) + 1
        run, killed = run_round(s, install, start_script, finish, args, kill, rng)
        if killed:
            figures.kills[kill] += 1
        if run is not None:
            figures.exits[run.code] = figures.exits.get(run.code, 0) + 1
        figures.rounds += 1
        oracle.scanner_holds(held_scans(install.work))
        oracle.check(bookings_of(install))
        args = person_step(protocol, run, install, oracle)
        print("round %d: %s" % (figures.rounds, figures.show(oracle)), flush=True)
    # The day ends: rounds without faults until all is booked and erased.
    write_scanner(install.work, held_scans(install.work), [])
    for _ in range(4):
        run, _ = run_round(s, install, start_script, finish, args, None, rng)
        oracle.scanner_holds(held_scans(install.work))
        oracle.check(bookings_of(install))
        args = person_step(protocol, run, install, oracle)
        if not held_scans(install.work) and not args:
            break
    print("figures: " + figures.show(oracle), flush=True)
    if protocol != "1.2.0":
        assert not held_scans(install.work), "the scanner still holds scans after the day's last rounds"
        assert oracle.all_booked(), "not every scan is booked after the day's last rounds"
        leftovers = [n for n in os.listdir(os.path.join(install.work, "archief")) if n.lower().endswith(".tmp")]
        assert not leftovers, "half bookings left in the archive: %r" % leftovers
        assert figures.kills["script at booking"] and figures.failed_erases, "the rounds did not hit the faults"
    return figures, oracle
