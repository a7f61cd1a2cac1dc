"""The delivery contract end to end: scan.exe under Wine with the simulated
scanner, driven by the till's importer exactly as the texts print it (the
ten lines, in importer_round below). An operator scans between runs and
while the till books, erases fail for several rounds (some erase and say
they failed), scan.exe is killed at random instants, the importer is
killed between its import and its commit, a second scanner is swapped in
and the first put back. The oracle knows every scan taken: at the end of
the day every one is booked exactly once, none was erased before it was
booked, and no box came (Silent=1).
Usage: delivery_e2e.py SCAN_EXE SCENARIO"""

import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scan_e2e  # noqa: E402
import wintest  # noqa: E402
from scan_e2e import expect, read, setting, start_scan, write  # noqa: E402

# LastError of the doubtful erase: a person answers it (not the importer).
ERASE_DOUBT = -108


def scans_code(texts):
    """The code scan names for a person's answer: the count, "X" and eight
    hexadecimal digits of a checksum of the scans (FNV-1a 64 of each text
    in hexadecimal and a line feed, its upper half)."""
    h = 14695981039346656037
    for text in texts:
        for c in text.rstrip(" ").encode("latin-1").hex().upper().encode() + b"\n":
            h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return "%dX%08X" % (len(texts), h >> 32)


class Shop:
    """The scanners, the simulator's file of the one on the cradle, and
    what the oracle knows."""

    def __init__(self, folder, rng, model):
        self.folder = folder
        self.rng = rng
        self.model = model
        self.scanners = [[], []]  # each scanner's scans: (text, trailing bytes)
        self.cradle = 0
        self.clear_fault = None  # "fault clear -1" or "fault cleared -1" on the cradle's scanner
        self.next_article = 0
        self.scanned = {}  # unit line -> times scanned
        self.units = [[], []]  # each scanner's units (their lines), in order
        self.erased = {}  # unit line -> times a scanner was erased of it

    def line_of(self, article, digits):
        if not digits:
            return article.encode()
        return (article + " " * (25 - len(article) - len(digits)) + digits).encode()

    def operator(self, n=None):
        """Scans 1 to 3 articles (unique), most with a quantity."""
        for _ in range(n or self.rng.randint(1, 3)):
            article = "%s-%04d" % ("AB"[self.cradle], self.next_article)
            self.next_article += 1
            digits = str(self.rng.randint(1, 99)) if self.rng.random() < 0.6 else ""
            # CS1504 records carry four bytes after the text: the same ones,
            # or other ones per record.
            trailing = bytes([self.rng.randint(1, 120), 0x1E, 0x0A, 0x18]) if self.rng.random() < 0.5 else None
            for text in [article] + ["AA" + d for d in digits]:
                self.scanners[self.cradle].append((text, trailing))
            line = self.line_of(article, digits)
            self.units[self.cradle].append(line)
            self.scanned[line] = self.scanned.get(line, 0) + 1

    def dock(self):
        lines = ["model " + self.model, "port 1"]
        for text, trailing in self.scanners[self.cradle]:
            if trailing is None or self.model != "CS1504":
                lines.append("barcode " + text)
            else:
                lines.append("raw \\x01\\x16" + text + "".join("\\x%02X" % b for b in trailing))
        if self.clear_fault:
            lines.append(self.clear_fault)
        write(self.folder, "scanner.sim", "\n".join(lines) + "\n")

    def undock(self):
        """What scan left in the simulator: the scans, or none (erased)."""
        sim = read(self.folder, "scanner.sim").decode("latin-1")
        left = [ln for ln in sim.splitlines() if ln.startswith(("barcode ", "raw "))]
        if not left and self.scanners[self.cradle]:
            for line in self.units[self.cradle]:
                self.erased[line] = self.erased.get(line, 0) + 1
            self.scanners[self.cradle] = []
            self.units[self.cradle] = []
        else:
            expect(len(left), len(self.scanners[self.cradle]), "scans in the simulator")

    def texts(self):
        return [text for text, _ in self.scanners[self.cradle]]


class Till:
    def __init__(self):
        self.mine = "0"  # line 1
        self.booked = []


def run_scan(s, exe, shop, till, counts, kill_at=None, extra=()):
    """Line 3: scan.exe DOWNLOAD.TXT /GELEVERD:<mine> in the working folder,
    and wait; with `kill_at`, scan is killed (as a power cut would) at the
    kill_at-th change to a file of the folder (the driver trace not
    counted), when the run gets that far."""
    shop.dock()
    watch = scan_e2e.FolderWatch(shop.folder) if kill_at else None
    try:
        p = start_scan(s, exe, shop.folder, ["DOWNLOAD.TXT", "/GELEVERD:" + till.mine] + list(extra))
        seen = 0
        deadline = time.monotonic() + scan_e2e.RUN_TIMEOUT
        while watch and p.poll() is None and seen < kill_at:
            assert time.monotonic() < deadline, "scan did not end within %ss" % scan_e2e.RUN_TIMEOUT
            seen += sum(1 for _, name in watch.events(0.05) if name != "trace.txt")
        if watch and seen >= kill_at and p.poll() is None:
            scan_e2e.kill(s, p)
            counts["scan killed"] += 1
    finally:
        if watch:
            watch.close()
    s.wait_exit(p, timeout=scan_e2e.RUN_TIMEOUT)
    assert not s.find_windows(scan_e2e.CAPTION), "a box with Silent=1"
    shop.undock()
    counts["scan runs"] += 1


def number(folder, key):
    value = setting(folder, key)
    try:
        return int(value)
    except (TypeError, ValueError):
        return None


def importer_round(s, exe, shop, till, counts, disturb):
    """The till's importer, lines 2 to 10 of the contract, word for word."""
    folder = shop.folder
    for _ in range(20):                                                   # 2
        kill_at = shop.rng.randint(1, 40) if disturb and shop.rng.random() < 0.3 else None
        run_scan(s, exe, shop, till, counts, kill_at)                     # 3
        last_error = number(folder, "LastError")                          # 4
        levering = setting(folder, "Levering")
        if (number(folder, "Meldingen") or 0) > 0:                        # 5
            counts["rounds with messages"] += 1
        if last_error == 0:                                               # 6
            return "empty"
        if last_error is None or last_error < 0:                          # 7
            if last_error == ERASE_DOUBT:
                answer_doubt(s, exe, shop, till, counts)
            return "later"
        if not levering or levering == till.mine:                         # 8
            counts["too old or did not run"] += 1
            return "too old"
        lines = read(folder, "DOWNLOAD.TXT").split(b"\r\n")[:-1]          # 9
        if disturb and shop.rng.random() < 0.1:
            counts["importer killed"] += 1
            return "importer killed"
        till.booked += lines
        till.mine = levering
        check(shop, till)
        if disturb and shop.rng.random() < 0.25:
            shop.operator()  # a scan while the till books
    return "keeps filling"                                                # 10


def answer_doubt(s, exe, shop, till, counts):
    """The one case the contract hands to a person. The scans here are all
    different articles, so a scanner that begins with the booked scans
    holds them still: the person answers "not erased"."""
    counts["doubtful"] += 1
    code = scans_code(shop.texts())
    run_scan(s, exe, shop, till, counts, extra=["/NIETGEWIST:" + code])


def check(shop, till):
    booked = {}
    for line in till.booked:
        booked[line] = booked.get(line, 0) + 1
    for line, n in booked.items():
        assert n <= shop.scanned.get(line, 0), "booked twice: %r" % line
    for line, n in shop.erased.items():
        assert booked.get(line, 0) >= n, "erased before it was booked: %r" % line


def shop_day(s, exe, root, model, rounds, seed):
    folder = os.path.join(root, model)
    os.makedirs(folder)
    scan_e2e.write_ini(folder, Device=model, Silent="1")
    shop = Shop(folder, random.Random(seed), model)
    till = Till()
    counts = {k: 0 for k in ("importer rounds", "scan runs", "scan killed", "importer killed", "failed erases",
                             "erased but failed", "swaps", "doubtful", "rounds with messages",
                             "too old or did not run")}
    for _ in range(rounds):
        if shop.rng.random() < 0.7:
            shop.operator()
        if shop.rng.random() < 0.15:
            shop.cradle = 1 - shop.cradle  # the other scanner on the cradle
            counts["swaps"] += 1
        shop.clear_fault = None
        if shop.rng.random() < 0.3:
            shop.clear_fault = "fault cleared -1" if shop.rng.random() < 0.3 else "fault clear -1"
            counts["erased but failed" if "cleared" in shop.clear_fault else "failed erases"] += 1
        counts["importer rounds"] += 1
        importer_round(s, exe, shop, till, counts, disturb=True)
        check(shop, till)
    # The end of the day: no more faults; each scanner on the cradle until
    # the importer says it is empty.
    shop.clear_fault = None
    for which in (shop.cradle, 1 - shop.cradle):
        shop.cradle = which
        for _ in range(6):
            if importer_round(s, exe, shop, till, counts, disturb=False) == "empty" and not shop.scanners[which]:
                break
        expect(shop.scanners[which], [], "scanner %d at the end of the day" % which)
    booked = {}
    for line in till.booked:
        booked[line] = booked.get(line, 0) + 1
    print("%s: %s; %d scans" % (model, ", ".join("%s %d" % kv for kv in counts.items()), len(shop.scanned)))
    expect(booked, shop.scanned, "every scan booked exactly once")


def rounds(s, exe, root):
    for model, seed in (("CS1504", 35), ("CS2000", 36)):
        shop_day(s, exe, root, model, rounds=16, seed=seed)


def silent_refusal(s, exe, folder):
    """Silent means silent under the option: a start beside a running scan
    changes nothing and shows no box; the till reads the running one's
    result."""
    scan_e2e.write_ini(folder, Silent="1")
    # Init and read take 15 seconds each: the second start comes while the
    # first runs, also where a program start takes many seconds.
    scan_e2e.write_sim(folder, ["ART1"], extra=["delay 15000"])
    first = start_scan(s, exe, folder, ["DOWNLOAD.TXT", "/GELEVERD:0"])
    s.wait_for(lambda: setting(folder, "LastError") == "-100", 60, "the first scan to begin")
    second = start_scan(s, exe, folder, ["DOWNLOAD.TXT", "/GELEVERD:0"])
    expect(s.wait_exit(second, timeout=scan_e2e.RUN_TIMEOUT), 0, "exit status of the second")
    assert not s.find_windows(scan_e2e.CAPTION), "a box with Silent=1"
    expect(first.poll(), None, "the first scan, still running")
    s.wait_exit(first, timeout=scan_e2e.RUN_TIMEOUT)
    expect((setting(folder, "LastError"), read(folder, "DOWNLOAD.TXT")), ("1", b"ART1\r\n"), "the first's delivery")
    levering = setting(folder, "Levering")
    time.sleep(0.1)
    # Acknowledged: erased, LastError 0, nothing else.
    scan_e2e.run_scan(s, exe, folder, ["DOWNLOAD.TXT", "/GELEVERD:" + levering])
    expect((setting(folder, "LastError"), setting(folder, "Levering")), ("0", ""), "LastError, Levering")
    assert "barcode" not in read(folder, "scanner.sim").decode("latin-1"), "the scanner was not erased"


def contract_run(s, exe, folder, mine, extra=()):
    """One run of the contract's line 3 (no box may come: Silent=1);
    returns (LastError, Levering) as scan.ini holds them after it."""
    scan_e2e.run_scan(s, exe, folder, ["DOWNLOAD.TXT", "/GELEVERD:" + mine] + list(extra))
    assert not s.find_windows(scan_e2e.CAPTION), "a box with Silent=1"
    return setting(folder, "LastError"), setting(folder, "Levering")


def sim_barcodes(folder):
    sim = read(folder, "scanner.sim").decode("latin-1")
    return [ln[len("barcode "):] for ln in sim.splitlines() if ln.startswith("barcode ")]


def named_cases(s, exe, root):
    """The contract's named cases, each in a folder of its own: the first
    scanner put back after another; the same articles scanned again after
    an erase; the doubtful erase (the clear failed and scan was killed
    before it read the count again), answered with the code scan named;
    a 1.3 booked file taken over."""
    # The first scanner back: its booked scans stay booked while another
    # scanner is delivered in full; back on the cradle, only its new scans.
    folder = os.path.join(root, "first_back")
    os.makedirs(folder)
    scan_e2e.write_ini(folder, Silent="1")
    scan_e2e.write_sim(folder, ["ART1", "AA2"], extra=["fault clear -1"])
    expect(contract_run(s, exe, folder, "0")[0], "1", "LastError of the first delivery")
    mine = setting(folder, "Levering")
    expect(contract_run(s, exe, folder, mine)[0], "-109", "LastError of the failed erase")
    first = read(folder, "scanner.sim")
    scan_e2e.write_sim(folder, ["ART5"])  # the second scanner
    last_error, levering = contract_run(s, exe, folder, mine)
    expect((last_error, read(folder, "DOWNLOAD.TXT")), ("1", b"ART5\r\n"), "the second scanner, in full")
    mine = levering
    expect(contract_run(s, exe, folder, mine)[0], "0", "the second scanner erased")
    write(folder, "scanner.sim", first.replace(b"fault clear -1\n", b"") + b"barcode ART7\n")
    last_error, levering = contract_run(s, exe, folder, mine)
    expect((last_error, read(folder, "DOWNLOAD.TXT")), ("1", b"ART7\r\n"), "the first scanner back: its new scan")
    expect(contract_run(s, exe, folder, levering)[0], "0", "the first scanner erased")
    expect(sim_barcodes(folder), [], "the first scanner's scans")

    # The same articles again after an erase: new scans, delivered again.
    folder = os.path.join(root, "same_again")
    os.makedirs(folder)
    scan_e2e.write_ini(folder, Silent="1")
    scan_e2e.write_sim(folder, ["ART1", "AA2"])
    contract_run(s, exe, folder, "0")
    mine = setting(folder, "Levering")
    expect(contract_run(s, exe, folder, mine)[0], "0", "erased")
    scan_e2e.write_sim(folder, ["ART1", "AA2"])
    last_error, _ = contract_run(s, exe, folder, mine)
    expect((last_error, read(folder, "DOWNLOAD.TXT")), ("1", b"ART1" + b" " * 20 + b"2\r\n"), "scanned again")

    # The doubtful erase: the clear fails and the re-read of the count takes
    # seconds; scan is killed during it, so the erase stays open with the
    # booked scans still there. The next run asks a person; the answer with
    # the code it named (not erased) erases them.
    folder = os.path.join(root, "doubtful")
    os.makedirs(folder)
    scan_e2e.write_ini(folder, Silent="1")
    scan_e2e.write_sim(folder, ["ART1", "AA2"])
    contract_run(s, exe, folder, "0")
    mine = setting(folder, "Levering")
    # Each init and read takes 8 seconds: the kill comes while the count is
    # read again after the clear, also on a slow machine.
    scan_e2e.write_sim(folder, ["ART1", "AA2"], extra=["fault clear -1", "delay 8000"])
    p = start_scan(s, exe, folder, ["DOWNLOAD.TXT", "/GELEVERD:" + mine])
    s.wait_for(lambda: any(c.startswith("csp2ClearData") for c in scan_e2e.trace(folder)), 120, "the clear")
    scan_e2e.kill(s, p)
    calls = scan_e2e.trace(folder)
    expect(calls[-1], "csp2ClearData() = -1", "the last driver call before the kill")
    last_error, _ = contract_run(s, exe, folder, mine)
    expect(last_error, str(ERASE_DOUBT), "LastError of the run after the kill")
    report = scan_e2e.error_report(folder)
    code = scans_code(["ART1", "AA2"])
    assert report and ("/NIETGEWIST:" + code).encode() in report[0], "the doubt's report: %r" % report
    expect(sim_barcodes(folder), ["ART1", "AA2"], "the scanner after the doubt")
    scan_e2e.write_sim(folder, ["ART1", "AA2"])
    expect(contract_run(s, exe, folder, mine, ["/NIETGEWIST:" + code])[0], "0", "LastError after the answer")
    expect(sim_barcodes(folder), [], "the scanner after the answer")

    # A 1.3 booked file taken over: the scans it covers are booked, the rest
    # is delivered, the file renamed.
    folder = os.path.join(root, "taken_over")
    os.makedirs(folder)
    scan_e2e.write_ini(folder, Silent="1")
    scan_e2e.write_sim(folder, ["ART1", "AA2", "ART2"])
    booked = b"ART1" + b" " * 20 + b"2\r\n"
    write(folder, "GEBOEKT.TXT", b"#GEBOEKT 2 %d\r\n" % len(booked) + booked)
    last_error, levering = contract_run(s, exe, folder, "0", ["/OVERNEMEN:GEBOEKT.TXT"])
    expect((last_error, read(folder, "DOWNLOAD.TXT")), ("1", b"ART2\r\n"), "the delivery behind the booked scans")
    expect((read(folder, "GEBOEKT.TXT"), read(folder, "GEBOEKT.TXT.overgenomen") is not None), (None, True),
           "the booked file, renamed")
    expect(contract_run(s, exe, folder, levering)[0], "0", "erased after the acknowledgement")


SCENARIOS = {
    "rounds": rounds,
    "silent_refusal": silent_refusal,
    "named_cases": named_cases,
}


if __name__ == "__main__":
    scan_e2e.run_scenario(SCENARIOS, "e2e_delivery", wintest.program(sys.argv[1]), sys.argv[2])
