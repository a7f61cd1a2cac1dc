"""Drives Windows programs under Wine in a private Xvfb, for end-to-end tests.

A Session owns one Xvfb on a free display and every process it starts; on exit
it ends exactly those (and Windows programs they spawned), never the shared
wineserver or Wine's own service processes, which other test runs may be using.
Every wait has a time limit and fails with an AssertionError that says what
was awaited.

    with wintest.Session(workdir) as s:
        p = s.start(exe, args=["/X"], cwd=workdir)
        wid = s.wait_window("Caption", timeout=30)
        s.focus(wid)
        s.type("1234")
        s.key("Return")
        assert s.wait_exit(p, timeout=60) == 0

Inside a Wine virtual desktop (start(..., desktop="shot,1024x768")) the
program windows are children of the window "shot - Wine desktop"; they are
found by name all the same, and show their title bars and frames.
Screenshots go to $E2E_SHOT_DIR, or else to the workdir.

program(path) names the program under test: the one the build made, or the
one of the same name in $COLLECT_PROGRAM_DIR, so the same scenarios can test
the programs of a release package.
"""

import contextlib
import ctypes
import fcntl
import hashlib
import os
import re
import signal
import struct
import subprocess
import sys
import time
import uuid

_PR_SET_PDEATHSIG = 1
_POLL_SECONDS = 0.1
_XDOTOOL_TIMEOUT = 10
_LOCK_TIMEOUT = 1200


def _die_with_parent():
    """Runs in the child before exec: a new process group, ended if we die."""
    os.setsid()
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
    except OSError:
        pass


def _end(proc, group=False, grace=3.0):
    """Ends proc: TERM, then KILL after grace seconds. With group, its whole
    process group (one we own entirely, such as Xvfb), which is killed even
    when proc has ended, since its children may not have. Without, proc
    alone: a Wine program that starts the wineserver or the desktop process
    leaves them in its group, and other test runs share those."""
    if proc.poll() is None:
        _signal(proc.pid, signal.SIGTERM, group)
        try:
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass
    if proc.poll() is None or group:
        _signal(proc.pid, signal.SIGKILL, group)
        try:
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass


def _signal(pid, sig, group=False):
    """Sends sig to a process, or with group to its process group; one that
    is gone already is no error."""
    try:
        (os.killpg if group else os.kill)(pid, sig)
    except (ProcessLookupError, PermissionError):
        pass


def _read_proc(pid, name):
    try:
        with open("/proc/%d/%s" % (pid, name), "rb") as f:
            return f.read()
    except OSError:
        return b""


# Linux keeps only this many bytes of a process's name (/proc/PID/comm).
_COMM_LENGTH = 15


def _is_emulated(pid):
    """True for a process that runs under the i386 CPU emulator (32-bit
    Wine on a machine whose kernel does not run 32-bit code): its program is
    the emulator (/usr/bin/qemu-i386), and its command line the emulator's,
    "/usr/libexec/qemu-binfmt/i386-binfmt-P\0/usr/lib/wine/wine\0...",
    since Wine rewrites its command line inside the emulated memory only."""
    try:
        return os.path.basename(os.readlink("/proc/%d/exe" % pid)).startswith("qemu-")
    except OSError:
        return False


def _user_program_name(pid):
    """The program file name (lower case, e.g. b"scan.exe") of the Windows
    program that process pid runs, when it is one outside the Wine system
    folders; else None.

    A native Wine process shows the program's Windows path as its command
    line ("C:\\dir\\prog.exe args"). An emulated one shows the
    emulator's, but Linux still has the program's name as the process's
    name (cut at 15 bytes); it is a system program when the prefix's
    32-bit system folder holds a file of that name."""
    if _is_emulated(pid):
        name = _read_proc(pid, "comm").strip().lower()
        if not name.endswith(b".exe") and len(name) < _COMM_LENGTH:
            return None
        syswow64 = os.path.join(wine_prefix(), "drive_c", "windows", "syswow64")
        try:
            system_names = {n.lower().encode() for n in os.listdir(syswow64)}
        except OSError:
            system_names = set()
        if any(n[:_COMM_LENGTH] == name for n in system_names):
            return None
        return name
    argv0 = _read_proc(pid, "cmdline").split(b"\0")[0].lower()
    if not argv0.endswith(b".exe") or b"\\" not in argv0 or b"\\windows\\" in argv0:
        return None
    return argv0.rsplit(b"\\", 1)[-1]


def _same_program(found, name):
    """True when the program name found for a process (cut at 15 bytes for
    an emulated one) is `name`, letter case ignored."""
    wanted = name.lower().encode()
    return found == wanted or (len(found) == _COMM_LENGTH and wanted[:_COMM_LENGTH] == found)


def _is_pe32_plus(path):
    """True when path is a 64-bit Windows program (PE32+, x86_64)."""
    try:
        with open(path, "rb") as f:
            header = f.read(4096)
        offset = struct.unpack_from("<I", header, 0x3C)[0]
        return struct.unpack_from("<H", header, offset + 4)[0] == 0x8664
    except (OSError, struct.error):
        return False


_WINE64 = "/usr/lib/wine/wine64"


def wine_loader(exe):
    """The Wine command that starts exe: $WINE when set; else wine64 itself
    for a 64-bit program and for Wine's own programs (cmd, explorer, reg,
    wineboot: 64-bit in our prefix), and `wine` for a 32-bit program.
    Debian's `wine` starts the 32-bit loader first whenever wine32 is
    installed, which then hands a 64-bit program over to wine64: about half
    a second more per start where the 32-bit side is emulated."""
    if os.environ.get("WINE"):
        return os.environ["WINE"]
    if not os.path.exists(_WINE64):
        return "wine"
    if os.sep in exe and os.path.isfile(exe) and not _is_pe32_plus(exe):
        return "wine"
    return _WINE64


def program(built_path):
    """The program (or folder of scripts) under test: built_path as the build
    or the source tree has it, or, when the environment variable
    COLLECT_PROGRAM_DIR names a folder (the programs unpacked from a release
    package, say), the one of the same name there. Either way an absolute
    path that must exist."""
    folder = os.environ.get("COLLECT_PROGRAM_DIR")
    path = os.path.join(folder, os.path.basename(os.path.normpath(built_path))) if folder else built_path
    path = os.path.abspath(path)
    assert os.path.exists(path), "program to test not found: %s" % path
    return path


def windows_path(path):
    """The Windows name Wine gives a path of the Linux file system (its Z:
    drive), for a program's command line."""
    return "Z:" + path.replace("/", "\\")


def folder_of_length(base, length):
    """Makes a folder below `base` whose Windows name (windows_path) is
    `length` characters long, of folders of at most 200 characters; returns
    its Linux path."""
    path = base
    while len(windows_path(path)) < length:
        room = length - len(windows_path(path)) - 1  # after the next "\\"
        assert room >= 1, "no room for a folder in %s" % path
        path = os.path.join(path, "m" * (room if room <= 200 else 150))
    os.makedirs(path)
    assert len(windows_path(path)) == length, "%s is not %d characters long" % (windows_path(path), length)
    return path


def wine_prefix():
    """The Wine prefix the programs run in."""
    return os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine")


def _use_side_prefix():
    """A test that ctest runs beside the others (WINTEST_SIDE=1, with a
    resource lock of its own) takes the side prefix, <prefix>-side, a copy
    that scripts/test.sh makes: its own wineserver, desktop, registry and
    lock. Without that copy it shares the main prefix and waits for its lock,
    so it never runs beside another test there."""
    if os.environ.get("WINTEST_SIDE") != "1":
        return
    side = wine_prefix().rstrip("/") + "-side"
    if os.path.isfile(os.path.join(side, "system.reg")):
        os.environ["WINEPREFIX"] = side


_use_side_prefix()


@contextlib.contextmanager
def mapped_drive(path):
    """A drive letter mapped onto the folder `path` for the duration, as
    Windows' subst maps one: in Wine a link in the prefix's dosdevices
    folder. The first free letter from Y: down; the link is removed
    afterwards. Yields the drive's name, such as "Y:". Only inside a
    Session, which keeps other test runs off the prefix meanwhile."""
    devices = os.path.join(wine_prefix(), "dosdevices")
    for letter in "yxwvutsrqponmlkjihgfed":
        link = os.path.join(devices, letter + ":")
        if not os.path.lexists(link):
            break
    else:
        raise AssertionError("no free drive letter in %s" % devices)
    os.symlink(os.path.abspath(path), link)
    try:
        yield letter.upper() + ":"
    finally:
        os.remove(link)


def _wine_lock_path():
    """One lock per Wine prefix: all sessions on a prefix share one wineserver,
    and with it one Windows desktop whose active and foreground window would
    jump between the programs of sessions that ran at the same time."""
    prefix = wine_prefix()
    digest = hashlib.sha1(os.path.realpath(prefix).encode()).hexdigest()[:12]
    key = "%d-%s" % (os.getuid(), digest)
    return os.environ.get("WINTEST_LOCK") or "/tmp/wintest-%s.lock" % key


class Session:
    """One private X display plus the Wine programs a test runs on it."""

    def __init__(self, workdir=None, screen="1024x768x24"):
        self.workdir = os.path.abspath(workdir or os.getcwd())
        self.shot_dir = os.path.abspath(os.environ.get("E2E_SHOT_DIR") or self.workdir)
        self.screen = screen
        self.display = None
        self.token = uuid.uuid4().hex
        self._xvfb = None
        self._procs = []
        self._saved_display = None
        self._saved_sigterm = None
        self._lock_fd = None

    # -- lifetime ------------------------------------------------------------

    def __enter__(self):
        os.makedirs(self.workdir, exist_ok=True)
        self._saved_sigterm = signal.signal(signal.SIGTERM, self._on_sigterm)
        try:
            self._take_wine_lock()
            self._start_xvfb()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        self.close()
        return False

    def _on_sigterm(self, signum, frame):
        raise SystemExit("terminated")

    def _take_wine_lock(self):
        """Waits until no other session runs programs on our Wine prefix."""
        path = _wine_lock_path()
        self._lock_fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o666)
        deadline = time.monotonic() + _LOCK_TIMEOUT
        told = False
        while True:
            try:
                fcntl.flock(self._lock_fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return
            except BlockingIOError:
                if time.monotonic() >= deadline:
                    raise AssertionError("another Wine test session kept %s for %ss"
                                         % (path, _LOCK_TIMEOUT))
                if not told:
                    # On stderr: the benchmark's rows are a Wine script's stdout.
                    print("wintest: waiting for another Wine test session to end", file=sys.stderr, flush=True)
                    told = True
                time.sleep(0.2)

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                preexec_fn=_die_with_parent)
            os.close(write_fd)
            write_fd = -1
            number = self._read_display_number(read_fd, timeout=30)
        finally:
            if write_fd >= 0:
                os.close(write_fd)
            os.close(read_fd)
        self.display = ":%s" % number
        self._saved_display = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = self.display
        self.wait_for(lambda: self._xdotool("getmouselocation").returncode == 0,
                      15, "Xvfb %s to accept clients" % self.display)

    def _read_display_number(self, fd, timeout):
        """Xvfb writes the display number it chose, then a newline, to fd."""
        import select
        data = b""
        deadline = time.monotonic() + timeout
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or self._xvfb.poll() is not None:
                raise AssertionError("Xvfb did not report a display (got %r)" % data)
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 64)
                if not chunk:
                    raise AssertionError("Xvfb closed the display pipe (got %r)" % data)
                data += chunk
        return int(data.strip())

    def close(self):
        """Ends every process this session started, then its Xvfb."""
        for proc in reversed(self._procs):
            _end(proc)
        self._kill_spawned_programs()
        self._procs = []
        if self._xvfb is not None:
            _end(self._xvfb, group=True)
            self._xvfb = None
        if self.display is not None:
            if self._saved_display is None:
                os.environ.pop("DISPLAY", None)
            else:
                os.environ["DISPLAY"] = self._saved_display
            self.display = None
        if self._lock_fd is not None:
            os.close(self._lock_fd)  # releases the lock
            self._lock_fd = None
        if self._saved_sigterm is not None:
            signal.signal(signal.SIGTERM, self._saved_sigterm)
            self._saved_sigterm = None

    def _kill_spawned_programs(self):
        """Windows programs started by our programs leave our process group
        (Wine detaches them); they still carry our session token. Only those
        are ended: never the wineserver nor Wine's own programs (services,
        the desktop process), which other test runs may be using even when
        we happened to start them."""
        for pid in self._session_programs():
            _signal(pid, signal.SIGKILL)

    def _session_programs(self, name=None):
        """Pids of the Windows programs (outside Wine's system folders) that
        carry our session token; with name, only those whose program file is
        called so (letter case ignored), e.g. "scan.exe"."""
        marker = ("WINTEST_SESSION=%s" % self.token).encode()
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            pid = int(entry)
            if marker not in _read_proc(pid, "environ").split(b"\0"):
                continue
            found = _user_program_name(pid)
            if found is not None and (name is None or _same_program(found, name)):
                pids.append(pid)
        return pids

    def kill_program(self, name):
        """Ends at once (SIGKILL, as Task Manager or a power cut would) every
        Windows program of this session whose program file is called `name`,
        also one that a program or script of ours started; returns how many."""
        pids = self._session_programs(name)
        for pid in pids:
            _signal(pid, signal.SIGKILL)
        return len(pids)

    # -- programs ------------------------------------------------------------

    def env(self, extra=None):
        """The environment our programs run with."""
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env["WINEDEBUG"] = "-all"
        env["WINTEST_SESSION"] = self.token
        if extra:
            env.update(extra)
        return env

    def start(self, exe, args=(), cwd=None, env=None, desktop=None, stdout=None):
        """Starts `exe args` under Wine (wine_loader; inside `explorer /desktop=<desktop>` when
        desktop is given, e.g. "shot,1024x768"); returns the Popen. Output
        goes to the test's own stdout and stderr, or its stdout to the open
        file `stdout`."""
        cmd = [wine_loader("explorer" if desktop else exe)]
        if desktop:
            cmd += ["explorer", "/desktop=%s" % desktop]
        cmd += [exe] + [str(a) for a in args]
        proc = subprocess.Popen(cmd, cwd=cwd or self.workdir, env=self.env(env),
                                stdin=subprocess.DEVNULL, stdout=stdout, preexec_fn=_die_with_parent)
        self._procs.append(proc)
        return proc

    def start_in(self, folder, exe, args=(), env=None):
        """Starts exe with the Windows working folder `folder` named as
        given (such as "Y:\\" or "Z:\\tmp\\kassa"), through Wine's
        "start /wait /d": started in a Linux folder, a program gets the name
        Wine chooses for it. Returns the Popen of start, which ends with the
        program and passes on its exit status."""
        if exe.startswith("/"):
            exe = windows_path(exe)
        return self.start("start", args=["/wait", "/d", folder, exe] + list(args), env=env)

    def wait_exit(self, proc, timeout=60):
        """Waits for proc to end and returns its exit code; on timeout kills
        it and raises AssertionError."""
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            _end(proc)
            raise AssertionError("process %s did not end within %ss" % (proc.args, timeout))

    # -- waiting -------------------------------------------------------------

    def wait_for(self, predicate, timeout, what):
        """Polls predicate until it returns a true value, which is returned;
        raises AssertionError(what) after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() >= deadline:
                raise AssertionError("timed out after %ss waiting for %s (the screen then: %s)"
                                     % (timeout, what, self._timeout_screenshot()))
            time.sleep(_POLL_SECONDS)

    def _timeout_screenshot(self):
        """The screen when a wait gave up, for the log; never raises."""
        try:
            return self.screenshot("timed-out-%d.png" % time.monotonic_ns())
        except Exception as error:  # the screenshot only helps to read a failure
            return "none (%s)" % error

    def wait_file(self, path, timeout=30):
        """Waits until path exists; returns the path."""
        self.wait_for(lambda: os.path.exists(path), timeout, "file %s" % path)
        return path

    # -- windows -------------------------------------------------------------

    def find_windows(self, name):
        """Ids of the visible X windows whose name is exactly `name`."""
        pattern = "^%s$" % re.escape(name)
        result = self._xdotool("search", "--onlyvisible", "--name", pattern)
        if result.returncode != 0:
            return []
        return result.stdout.split()

    def window_exists(self, name):
        return bool(self.find_windows(name))

    def wait_window(self, name, timeout=30):
        """Waits for a visible window named exactly `name`; returns its id."""
        ids = self.wait_for(lambda: self.find_windows(name), timeout, "window %r" % name)
        return ids[-1]

    def wait_gone(self, name, timeout=30):
        """Waits until no visible window is named exactly `name`."""
        self.wait_for(lambda: not self.window_exists(name), timeout,
                      "window %r to close" % name)

    def window_geometry(self, wid):
        """(x, y, width, height) of the window on the screen."""
        out = self._xdotool_ok("getwindowgeometry", "--shell", wid).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return (int(values["X"]), int(values["Y"]),
                int(values["WIDTH"]), int(values["HEIGHT"]))

    # -- input ---------------------------------------------------------------

    def click(self, wid, x, y):
        """Clicks at the window-relative pixel x, y."""
        self._xdotool_ok("mousemove", "--window", wid, str(x), str(y), "click", "1")

    def focus(self, wid, x=2, y=2):
        """Clicks into the window (near its top-left corner, away from the
        controls) so that it receives the keyboard, and waits until it has it."""
        self.click(wid, x, y)
        self.wait_for(lambda: self.has_keyboard(wid), 10,
                      "window %s to receive the keyboard" % wid)

    def has_keyboard(self, wid):
        """Without a window manager the X focus usually stays PointerRoot: the
        keys then go to the window under the pointer, in order after the click
        that activated it."""
        result = self._xdotool("getwindowfocus", "-f")
        focused = result.stdout.strip() if result.returncode == 0 else ""
        if focused in ("1", "PointerRoot"):
            out = self._xdotool("getmouselocation", "--shell").stdout
            return ("WINDOW=%s" % wid) in out.split()
        return bool(focused) and self._is_within(focused, wid)

    def _is_within(self, window, ancestor):
        """True when window is ancestor or lies inside it (in a Wine virtual
        desktop the program windows are children of the desktop window)."""
        for _ in range(16):
            if int(window, 0) == int(ancestor, 0):
                return True
            result = subprocess.run(["xwininfo", "-display", self.display, "-tree", "-id", window],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    text=True, timeout=_XDOTOOL_TIMEOUT)
            match = re.search(r"Parent window id: (0x[0-9a-fA-F]+)", result.stdout)
            if result.returncode != 0 or not match or int(match.group(1), 16) == 0:
                return False
            window = match.group(1)
        return False

    def type(self, text, delay_ms=None):
        """Types text on the keyboard of the focused window."""
        args = ["type"]
        if delay_ms is not None:
            args += ["--delay", str(delay_ms)]
        timeout = _XDOTOOL_TIMEOUT + len(text) * ((delay_ms or 12) / 1000.0) * 2
        self._xdotool_ok(*args, "--", text, timeout=timeout)

    def key(self, *keys):
        """Presses keys (xdotool key names such as "Return", "alt+F4")."""
        self._xdotool_ok("key", "--", *keys)

    # -- screenshots ---------------------------------------------------------

    def screenshot(self, path):
        """Saves the whole screen as an image; a relative path goes into the
        screenshot folder. Returns the absolute path."""
        if not os.path.isabs(path):
            path = os.path.join(self.shot_dir, path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       check=True, timeout=30, env=self.env(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return path

    # -- xdotool -------------------------------------------------------------

    def _xdotool(self, *args, timeout=_XDOTOOL_TIMEOUT):
        try:
            return subprocess.run(["xdotool"] + list(args), env=self.env(),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  text=True, timeout=timeout)
        except subprocess.TimeoutExpired as e:
            return subprocess.CompletedProcess(e.cmd, 124, "", "timed out")

    def _xdotool_ok(self, *args, timeout=_XDOTOOL_TIMEOUT):
        result = self._xdotool(*args, timeout=timeout)
        if result.returncode != 0:
            raise AssertionError("xdotool %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result
