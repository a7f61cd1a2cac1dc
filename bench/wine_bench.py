#!/usr/bin/env python3
"""The parts of scripts/bench.sh that run Windows programs under Wine, in one
private Xvfb (tests/e2e/wintest.py). Each prints rows for the benchmark's
table, tab-separated: what, value, floor, ratio.

    wine_bench.py scan BUILD_DIR LABEL REPEATS SIZE...
        scan.exe start to exit against timer_floor.exe (medians of REPEATS
        runs, taken in turns); SIZE is "empty", "example" or a record count.
        A record count also gets a row against driver_floor.exe: the same
        driver calls through the same simulated DLL, writing nothing
    wine_bench.py writes BUILD_DIR RECORDS
        write calls that reach the export file in one download (strace)
        against ceil(bytes / 1024)
    wine_bench.py typing BUILD_DIR LINES [RUNS]
        LINES lines typed at full speed into wedgelog.exe and into
        edit_floor.exe, RUNS times each in turns (default 1): the lines lost
        in all runs, and the median seconds from the last key until the
        last record is on disk

BUILD_DIR is a Windows build with bench/ (COLLECT_BENCH=ON). Work files go
to BUILD_DIR/benchwork. A run that goes wrong (a wrong LastError, a missing
window) ends the script with an error, not with a row.
"""

import collections
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import wintest  # noqa: E402

EXAMPLE = os.path.join(HERE, "..", "simscanner", "example", "scanner.sim")


def row(what, value, floor, ratio):
    print("%s\t%s\t%s\t%s" % (what, value, floor, ratio), flush=True)


def scan_folder(build, name, size):
    """A folder with scan.exe, the simulated drivers, scan.ini (silent) and a
    scanner.sim of `size`; returns (folder, barcodes expected)."""
    folder = os.path.join(build, "benchwork", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f in ("scan.exe", "CSP2.dll", "Csp32.dll"):
        shutil.copy(os.path.join(build, "scan", f), folder)
    for f in ("timer_floor.exe", "driver_floor.exe"):
        shutil.copy(os.path.join(build, "bench", f), folder)
    with open(os.path.join(folder, "scan.ini"), "wb") as f:
        f.write(b"[Scanner]\r\nDevice=CS1504\r\nPort=1\r\nSilent=1\r\n")
    state = os.path.join(folder, "scanner.sim")
    if size == "example":
        shutil.copy(EXAMPLE, state)
        expected = 22
    else:
        count = 0 if size == "empty" else int(size)
        with open(state, "w") as f:
            f.write("model CS1504\nport 1\n")
            for i in range(count):
                f.write("barcode %d\n" % (8710400000000 + i))
        expected = count
    return folder, expected


def last_error(folder):
    with open(os.path.join(folder, "scan.ini"), "rb") as f:
        match = re.search(rb"LastError=(-?\d+)", f.read())
    return int(match.group(1)) if match else None


def timed_run(session, exe, folder, timeout=1200):
    start = time.monotonic()
    proc = session.start(exe, cwd=folder)
    # A wait without a timeout blocks until the process ends and sees its end
    # at once; with one, Python polls in steps of up to 0.05 s, a third of
    # the timer floor. A timer kills a program that hangs.
    killer = threading.Timer(timeout, proc.kill)
    killer.start()
    try:
        code = proc.wait()
    finally:
        killer.cancel()
    seconds = time.monotonic() - start
    if code != 0:
        raise SystemExit("%s ended with %d" % (exe, code))
    return seconds


def bench_scan(build, label, repeats, sizes):
    with wintest.Session(os.path.join(build, "benchwork")) as session:
        for size in sizes:
            folder, expected = scan_folder(build, "scan_%s" % size, size)
            state = os.path.join(folder, "scanner.sim")
            with open(state, "rb") as f:
                state_bytes = f.read()
            with_driver_floor = size not in ("empty", "example")
            timed_run(session, "timer_floor.exe", folder)  # Wine warm for both
            scans, floors, driver_floors = [], [], []
            for _ in range(repeats):
                floors.append(timed_run(session, "timer_floor.exe", folder))
                if with_driver_floor:
                    with open(state, "wb") as f:  # the same fresh file as scan gets
                        f.write(state_bytes)
                    driver_floors.append(timed_run(session, "driver_floor.exe", folder))
                with open(state, "wb") as f:  # the scanner freshly written, as an integrator does
                    f.write(state_bytes)
                scans.append(timed_run(session, "scan.exe", folder))
                got = last_error(folder)
                if got != (expected if expected > 0 else 0):
                    raise SystemExit("scan of %s: LastError %s, expected %d" % (size, got, expected))
            scan, floor = statistics.median(scans), statistics.median(floors)
            what = "scan start to exit, %s, %s" % (label, size if size in ("empty", "example") else "%s records" % format(int(size), ","))
            row(what, "%.2f s" % scan, "%.2f s" % floor, "%.2f" % (scan / floor))
            if with_driver_floor:
                driver_floor = statistics.median(driver_floors)
                row(what + ", against the driver floor", "%.2f s" % scan, "%.2f s" % driver_floor,
                    "%.2f" % (scan / driver_floor))


def bench_writes(build, records):
    folder, expected = scan_folder(build, "writes", str(records))
    log = os.path.join(folder, "strace.log")
    with wintest.Session(os.path.join(build, "benchwork")) as session:
        proc = subprocess.Popen(["strace", "-f", "-qq", "-y", "-o", log,
                                 "-e", "trace=write,pwrite64,writev,pwritev",
                                 wintest.wine_loader(os.path.join(folder, "scan.exe")), "scan.exe"],
                                cwd=folder, env=session.env(), stdin=subprocess.DEVNULL)
        if proc.wait(timeout=1200) != 0:
            raise SystemExit("scan.exe under strace failed")
    if last_error(folder) != expected:
        raise SystemExit("scan under strace: LastError %s, expected %d" % (last_error(folder), expected))
    size = os.path.getsize(os.path.join(folder, "DOWNLOAD.TXT"))
    with open(log) as f:
        calls = sum(1 for line in f if "DOWNLOAD.TXT>" in line)
    floor = math.ceil(size / 1024)
    row("write calls for DOWNLOAD.TXT (%s bytes)" % format(size, ","), calls, floor, "%.2f" % (calls / floor))


# Full typing speed: one key every 2 ms (500 characters a second, faster
# than any collector types). At 1 ms a key, Wine's own input queue falls up
# to 3 s behind under Xvfb, for the one-field floor as much as for
# wedgelog, and the time after the last key would measure that queue.
TYPING_PACE_MS = 2


def typing_run(session, exe, args, window, folder, export, lines, expected):
    """Starts exe, types `lines`, returns (lines lost, seconds from the last
    key until the file first held all it ends up holding)."""
    proc = session.start(exe, args=args, cwd=folder)
    wid = session.wait_window(window, timeout=60)
    session.focus(wid)
    session.type("".join(line + "\r" for line in lines), delay_ms=TYPING_PACE_MS)
    last_key = time.monotonic()
    seen, seen_at = None, last_key
    while proc.poll() is None and time.monotonic() - last_key < 120:
        data = open(export, "rb").read() if os.path.exists(export) else b""
        if data != seen:
            seen, seen_at = data, time.monotonic()
        time.sleep(0.01)
    session.wait_exit(proc, timeout=30)
    data = open(export, "rb").read() if os.path.exists(export) else b""
    if data != seen:
        seen_at = time.monotonic()
    got = data.split(b"\r\n")[:-1]
    lost = sum((collections.Counter(expected) - collections.Counter(got)).values())
    return lost, seen_at - last_key


def bench_typing(build, count, runs):
    folder = os.path.join(build, "benchwork", "typing")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f in ("wedgelog/wedgelog.exe", "bench/edit_floor.exe"):
        shutil.copy(os.path.join(build, f), folder)
    # The collector's lines: an article of 13 digits, then its quantity.
    lines = []
    for i in range(count // 2):
        lines += ["%d" % (8710400000000 + i), "%d" % (1 + i % 99)]
    records = [("%-24s;%s" % (lines[i], lines[i + 1])).encode() for i in range(0, len(lines), 2)]
    floor_lost, floor_times, wedge_lost, wedge_times = 0, [], 0, []
    with wintest.Session(os.path.join(build, "benchwork")) as session:
        # In turns, so a slow spell of the machine or of Wine's input queue
        # falls on both alike; each run starts with its file gone.
        for _ in range(runs):
            for name in ("floor.txt", "DCdownload.txt"):
                if os.path.exists(os.path.join(folder, name)):
                    os.remove(os.path.join(folder, name))
            lost, seconds = typing_run(session, "edit_floor.exe", ["floor.txt"], "edit floor", folder,
                                       os.path.join(folder, "floor.txt"), lines,
                                       [line.encode() for line in lines])
            floor_lost, floor_times = floor_lost + lost, floor_times + [seconds]
            lost, seconds = typing_run(session, "wedgelog.exe", ["DCdownload.txt"], "Uitlezen Datacollector",
                                       folder, os.path.join(folder, "DCdownload.txt"), lines, records)
            wedge_lost, wedge_times = wedge_lost + lost, wedge_times + [seconds]
    floor_time, wedge_time = statistics.median(floor_times), statistics.median(wedge_times)
    print("typing, last key to last record (s): floor %s, wedgelog %s"
          % (" ".join("%.2f" % t for t in floor_times), " ".join("%.2f" % t for t in wedge_times)), file=sys.stderr)
    # wedgelog writes one record per two lines: a lost record is two lines.
    row("wedgelog, %d lines typed %s: lines lost" % (count, "once" if runs == 1 else "%d times" % runs),
        2 * wedge_lost, floor_lost, "-")
    # Both times lie near the 10 ms resolution of the polling, where a ratio
    # of the two means nothing: the last column is wedgelog's time less the
    # floor's (target: within 0.1 s).
    row("wedgelog, last key to last record on disk", "%.2f s" % wedge_time, "%.2f s" % floor_time,
        "%+.2f s" % (wedge_time - floor_time))


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    command, build = argv[1], os.path.abspath(argv[2])
    os.environ.setdefault("WINEDEBUG", "-all")
    if command == "scan":
        bench_scan(build, argv[3], int(argv[4]), argv[5:])
    elif command == "writes":
        bench_writes(build, int(argv[3]))
    elif command == "typing":
        bench_typing(build, int(argv[3]), int(argv[4]) if len(argv) > 4 else 1)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
