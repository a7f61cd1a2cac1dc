"""scan.exe under Wine when its driver library cannot be used. Each
scenario copies scan.exe into a program folder of its own with only the
libraries the scenario gives it, runs it in a working folder that holds
scan.ini, the simulated scanner's state, LastError=22 and an earlier
DOWNLOAD.TXT, and checks: one box (a screenshot of it is kept) and no other
window; in silent mode the same text as the one line of Scan_error.txt and
no box; LastError -100; the earlier export untouched; no driver call.
Usage: driverload_e2e.py SCAN_EXE SCENARIO OTHER_ARCH_CSP2_DLL LACKING_CSP2_DLL
  OTHER_ARCH_CSP2_DLL: a CSP2.dll built for the other architecture than scan.exe
  LACKING_CSP2_DLL: a CSP2.dll that does not export csp2GetPacket
The simulated CSP2.dll and Csp32.dll are taken from beside SCAN_EXE."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import wintest  # noqa: E402
from scan_e2e import (CAPTION, answer_until_exit, error_report, expect, read, setting, start_scan,  # noqa: E402
                      trace, write, run_scenario, write_ini, write_sim)

EARLIER_EXPORT = b"".join(b"EARLIER-ARTICLE-%d\r\n" % i for i in range(22))
OTHER_ARCH = None
LACKING = None


def bits(exe):
    return 64 if wintest._is_pe32_plus(exe) else 32


def program_folder(root, exe, libraries):
    """A folder with scan.exe and `libraries`: (source path, name) pairs."""
    folder = os.path.join(root, "program")
    os.makedirs(folder)
    shutil.copy2(exe, os.path.join(folder, "scan.exe"))
    for source, name in libraries:
        shutil.copy2(source, os.path.join(folder, name))
    return folder


def built(exe, name):
    """The simulated driver library `name` from beside the scan.exe under test."""
    path = os.path.join(os.path.dirname(exe), name)
    assert os.path.isfile(path), "no %s beside %s" % (name, exe)
    return path


def working_folder(root, name, device, silent, barcodes=("ABC",)):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    write_ini(folder, Device=device, Silent="1" if silent else "0", LastError="22")
    write_sim(folder, barcodes, model=device)
    write(folder, "DOWNLOAD.TXT", EARLIER_EXPORT)
    return folder


def visible_windows(s):
    """Ids of every visible top-level X window Wine shows."""
    result = s._xdotool("search", "--onlyvisible", "--name", ".")
    return result.stdout.split() if result.returncode == 0 else []


def run_refused(s, scan, root, name, device, message, args=(), prepare=None):
    """Runs `scan` twice from the same state, with boxes and silently: both
    refuse the run with `message` and change nothing but LastError (-100).
    prepare(folder) adds to each working folder."""
    # With boxes: exactly one, the scan box, and nothing else on screen.
    folder = working_folder(root, name, device, silent=False)
    if prepare:
        prepare(folder)
    proc = start_scan(s, scan, folder, args)
    box = s.wait_window(CAPTION, timeout=60)
    others = [w for w in visible_windows(s) if w != box]
    s.screenshot(os.path.join(root, "%s.png" % name))
    out = answer_until_exit(s, [proc])
    expect(out.boxes, 1, "message boxes")
    expect(others, [], "other windows shown beside the box")
    expect(out.window_seen, False, "progress window seen")
    expect(setting(folder, "LastError"), "-100", "LastError")
    expect(read(folder, "DOWNLOAD.TXT"), EARLIER_EXPORT, "DOWNLOAD.TXT")
    expect(trace(folder), [], "driver calls")
    expect(error_report(folder), None, "Scan_error.txt")

    # Silent: the one report is the error file's one line.
    folder = working_folder(root, name + "_silent", device, silent=True)
    if prepare:
        prepare(folder)
    out = answer_until_exit(s, [start_scan(s, scan, folder, args)])
    expect(out.boxes, 0, "message boxes, silent")
    expect(error_report(folder), [message.encode("latin-1")], "Scan_error.txt")
    expect(setting(folder, "LastError"), "-100", "LastError, silent")
    expect(read(folder, "DOWNLOAD.TXT"), EARLIER_EXPORT, "DOWNLOAD.TXT, silent")
    expect(trace(folder), [], "driver calls, silent")
    sim = read(folder, "scanner.sim").decode("latin-1")
    assert "barcode ABC" in sim, "the scanner was changed: %r" % sim


def not_found(file, program):
    return ("Het stuurprogramma %s is niet gevonden in de map van scan.exe: %s|Zet %s in deze map."
            % (file, wintest.windows_path(program), file))


# -- scenarios -----------------------------------------------------------------

def no_library(s, exe, root):
    program = program_folder(root, exe, [])
    scan = os.path.join(program, "scan.exe")
    run_refused(s, scan, root, "CS1504", "CS1504", not_found("CSP2.dll", program))
    run_refused(s, scan, root, "CS2000", "CS2000", not_found("Csp32.dll", program))


def other_model_only(s, exe, root):
    """A till with only Csp32.dll: a CS1504 run reports CSP2.dll missing, a
    CS2000 run works as ever."""
    program = program_folder(root, exe, [(built(exe, "Csp32.dll"), "Csp32.dll")])
    scan = os.path.join(program, "scan.exe")
    run_refused(s, scan, root, "CS1504", "CS1504", not_found("CSP2.dll", program))
    folder = working_folder(root, "CS2000", "CS2000", silent=False, barcodes=["8710400011668"])
    out = answer_until_exit(s, [start_scan(s, scan, folder)])
    expect(out.boxes, 0, "message boxes of the CS2000 run")
    expect(read(folder, "DOWNLOAD.TXT"), b"8710400011668\r\n", "DOWNLOAD.TXT of the CS2000 run")
    expect(setting(folder, "LastError"), "1", "LastError of the CS2000 run")
    expect(trace(folder), ["cspInit(0) = 0", "cspReadData() = 1", "cspGetBarcode(0, 80) = 14", "cspRestore() = 0",
                           "cspPowerDown() = 0"], "driver calls of the CS2000 run")


def other_architecture(s, exe, root):
    assert os.path.isfile(OTHER_ARCH), "no CSP2.dll of the other architecture at %s" % OTHER_ARCH
    expect(bits(OTHER_ARCH) != bits(exe), True, "the other library's architecture differs from scan.exe's")
    program = program_folder(root, exe, [(OTHER_ARCH, "CSP2.dll")])
    mine, other = bits(exe), bits(OTHER_ARCH)
    message = ("Het stuurprogramma CSP2.dll in de map %s is %d-bit, deze scan.exe is %d-bit.|"
               "Gebruik de %d-bit scan.exe." % (wintest.windows_path(program), other, mine, other))
    run_refused(s, os.path.join(program, "scan.exe"), root, "CS1504", "CS1504", message)


def lacking_function(s, exe, root):
    program = program_folder(root, exe, [(LACKING, "CSP2.dll")])
    message = ("In het stuurprogramma CSP2.dll in de map %s ontbreekt de functie csp2GetPacket."
               % wintest.windows_path(program))
    run_refused(s, os.path.join(program, "scan.exe"), root, "CS1504", "CS1504", message)


def working_folder_only(s, exe, root):
    """A CSP2.dll in the working folder (the consuming application's data
    folder) is never loaded: the run reports the library missing from the
    program's folder."""
    program = program_folder(root, exe, [])
    library = built(exe, "CSP2.dll")
    run_refused(s, os.path.join(program, "scan.exe"), root, "CS1504", "CS1504", not_found("CSP2.dll", program),
                prepare=lambda folder: shutil.copy2(library, os.path.join(folder, "CSP2.dll")))


def delete_without_library(s, exe, root):
    program = program_folder(root, exe, [])
    run_refused(s, os.path.join(program, "scan.exe"), root, "CS1504", "CS1504", not_found("CSP2.dll", program),
                args=["/DELETE"])


SCENARIOS = {
    "no_library": no_library,
    "other_model_only": other_model_only,
    "other_architecture": other_architecture,
    "lacking_function": lacking_function,
    "working_folder_only": working_folder_only,
    "delete_without_library": delete_without_library,
}


def main(exe, scenario):
    run_scenario(SCENARIOS, "e2e_scan_load", exe, scenario)


if __name__ == "__main__":
    OTHER_ARCH = os.path.abspath(sys.argv[3])
    LACKING = os.path.abspath(sys.argv[4])
    main(wintest.program(sys.argv[1]), sys.argv[2])
