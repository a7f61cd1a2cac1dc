"""Checks the end-to-end harness itself against a minimal window: the window
is found by name, takes typed text after a click, its file and exit code come
back, and a screenshot is written. Usage: wintest_selftest.py PROBE_EXE"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wintest  # noqa: E402


def main(probe):
    workdir = os.path.join(os.getcwd(), "e2e_wintest")
    shutil.rmtree(workdir, ignore_errors=True)
    out = os.path.join(workdir, "typed.txt")
    with wintest.Session(workdir) as s:
        assert not s.window_exists("wintest probe"), "no probe window before the start"
        p = s.start(probe, args=[wintest.windows_path(out)])
        wid = s.wait_window("wintest probe", timeout=60)
        s.focus(wid)
        s.type("abc 123&x")
        shot = s.screenshot("wintest_probe.png")
        print("screenshot:", shot)
        s.key("Return")
        s.wait_file(out, timeout=20)
        code = s.wait_exit(p, timeout=30)
        s.wait_gone("wintest probe", timeout=20)
    with open(out, "rb") as f:
        typed = f.read()
    assert typed == b"abc 123&x", "typed text %r" % typed
    assert code == 3, "exit code %r" % code
    assert os.path.getsize(shot) > 0
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1])
