"""Runs darvelo with a real pseudo-terminal on chosen standard streams, or in a tmux
pane, for the tests of the screen, the key prompt and the break. Every wait is bounded.
"""

import fcntl
import os
import select
import shutil
import signal
import struct
import subprocess
import termios
import time
import unittest
from pathlib import Path

from harness import BANNER, BINARY, FAULT_SHIM_MISSING, WRAPPER, Scratch, fault_env

WAIT = 30  # seconds: the bound of every single wait for output or an exit

PAUSE_BOUND = 1.0  # seconds: longer than the key prompt's pause
CLEAR = b"\x1b[H\x1b[2J"  # the visible screen only: the scrollback stays
KEY_PROMPT = b"\r\nBeliebige Taste zum Fortsetzen dr\x81cken"


class LongScanCase(unittest.TestCase):
    """Tests that share one generated work input file for a long data-row scan in one
    scratch folder: a header of three columns and ROW_BLOCKS blocks of 100,000 rows."""

    maxDiff = None
    HEADER = b"Name;Text;Zahl\r\n"
    ROWS = b"".join(b"%d;ein Wert;%d\r\n" % (n, n * 7) for n in range(100_000))
    ROW_BLOCKS = 1

    @classmethod
    def setUpClass(cls):
        cls.scratch = Scratch()
        with open(cls.scratch.folder / "DARVELO.INP", "wb") as table:
            table.write(cls.HEADER)
            for _ in range(cls.ROW_BLOCKS):
                table.write(cls.ROWS)
        cls.table_size = len(cls.HEADER) + cls.ROW_BLOCKS * len(cls.ROWS)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.close()

    def setUp(self):
        if FAULT_SHIM_MISSING:
            self.skipTest(FAULT_SHIM_MISSING)
        self.folder = self.scratch.folder

    def break_the_scan(self, *words):
        """Run darvelo with `words` on the table, read at a held rate, and send it
        SIGTERM once its scan is under way; return its exit status, standard output
        and standard error."""
        process = subprocess.Popen([*WRAPPER, BINARY, *words], cwd=self.folder,
                                   env=fault_env(slow="DARVELO.INP:100000000"),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, preexec_fn=default_break_signals)
        self.addCleanup(process.kill)
        wait_for_reads(process.pid, 20_000_000)
        process.send_signal(signal.SIGTERM)
        out, err = process.communicate(timeout=WAIT)
        return process.returncode, out, err


def default_break_signals():
    """For a child: interrupt and terminate as a fresh process gets them."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)


class TerminalRun:
    """A process whose streams marked "tty" are one pseudo-terminal, its controlling
    terminal; "null" is /dev/null, "pipe" a pipe and a number that file descriptor. With `exact_output` the terminal
    passes output bytes unchanged, so the program's own bytes can be compared. The
    terminal has 25 lines of `columns` columns. `locale` is the LC_ALL of the run (None
    leaves the locale variables of `env` alone); under "C" a terminal gets the
    program's bytes as they are."""

    def __init__(self, argv, cwd, stdin="tty", stdout="tty", stderr="tty", env=None,
                 exact_output=True, type_ahead=b"", columns=80, locale="C"):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, columns, 0, 0))
        if exact_output:
            modes = termios.tcgetattr(slave)
            modes[1] &= ~termios.OPOST
            termios.tcsetattr(slave, termios.TCSANOW, modes)
        if type_ahead:
            os.write(self.master, type_ahead)
            self._read_for(0.3)  # the terminal's echo of it
        self.output = bytearray()
        kinds = {"tty": slave, "null": subprocess.DEVNULL, "pipe": subprocess.PIPE}

        def take_terminal():
            default_break_signals()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        if locale is not None:
            env = dict(os.environ if env is None else env, LC_ALL=locale)
        self.process = subprocess.Popen(
            argv, cwd=cwd, env=env, stdin=kinds.get(stdin, stdin), stdout=kinds[stdout],
            stderr=kinds[stderr], start_new_session=True, preexec_fn=take_terminal)
        os.close(slave)

    def _read_for(self, seconds) -> bytes:
        """What the terminal shows within `seconds`; stops early once nothing is left."""
        got = bytearray()
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            if not select.select([self.master], [], [], left)[0]:
                break
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # every slave side is closed
                break
            if not chunk:
                break
            got += chunk
        return bytes(got)

    def read_until(self, needle: bytes, timeout=WAIT) -> bytes:
        """Collect terminal output until it holds `needle`; fail after `timeout`."""
        deadline = time.monotonic() + timeout
        while needle not in self.output:
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None and not self._more(0.2):
                raise AssertionError(f"{needle!r} not shown; shown: {bytes(self.output)!r}")
            self._more(min(left, 0.2))
        return bytes(self.output)

    def _more(self, seconds) -> bool:
        chunk = self._read_for(seconds)
        self.output += chunk
        return bool(chunk)

    def send(self, keys: bytes):
        os.write(self.master, keys)

    def modes(self):
        """The terminal's current settings, as `stty -a` would show them."""
        return termios.tcgetattr(self.master)

    def wait_for_key_wait(self, timeout=WAIT):
        """Wait until the key prompt has turned the terminal's echo off and its pause,
        which drops every key typed before its end, is surely over."""
        deadline = time.monotonic() + timeout
        while self.modes()[3] & termios.ECHO:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise AssertionError(f"echo never went off; shown: {bytes(self.output)!r}")
            self._more(0.05)
        self._more(PAUSE_BOUND)

    def still_running_after(self, seconds) -> bool:
        try:
            self.process.wait(timeout=seconds)
            return False
        except subprocess.TimeoutExpired:
            return True

    def finish(self, timeout=WAIT):
        """Wait for the exit; return the status and the pipes' bytes."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < deadline:
            self._more(0.1)
        try:
            out, err = self.process.communicate(timeout=max(deadline - time.monotonic(), 1))
        except subprocess.TimeoutExpired:
            self.close()
            raise AssertionError(f"no exit within {timeout} s; shown: {bytes(self.output)!r}")
        self._more(0.2)
        return self.process.returncode, out, err

    def close(self):
        if self.master < 0:
            return
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=WAIT)
        for stream in (self.process.stdout, self.process.stderr):
            if stream:
                stream.close()
        os.close(self.master)
        self.master = -1


def wait_for_reads(pid: int, count: int, timeout=WAIT):
    """Wait until the process has read `count` bytes in all (the kernel's own count),
    so that a long scan is surely under way; fail after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            io = Path(f"/proc/{pid}/io").read_text()
        except OSError:
            raise AssertionError(f"process {pid} ended before it read {count} bytes")
        done = int(next(line for line in io.splitlines() if line.startswith("rchar:")).split()[1])
        if done >= count:
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"process {pid} read only {done} bytes in {timeout} s")
        time.sleep(0.02)


def wait_for_line(stream, needle: bytes, timeout=WAIT) -> bytes:
    """Read a pipe until it has given `needle`; fail after `timeout`."""
    got = b""
    deadline = time.monotonic() + timeout
    while needle not in got:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            raise AssertionError(f"{needle!r} not written; written: {got!r}")
        chunk = os.read(stream.fileno(), 65536)
        if not chunk:
            raise AssertionError(f"{needle!r} not written before the end: {got!r}")
        got += chunk
    return got


class TmuxPane:
    """A shell command in an 80 by 25 tmux pane of its own server; the screen as a
    person sees it comes from capture-pane."""

    count = 0

    def __init__(self, script: str, cwd: Path):
        if not shutil.which("tmux"):
            raise AssertionError("tmux is missing; tools/needs.sh installs it")
        TmuxPane.count += 1
        self.socket = str(cwd / f"tmux-{TmuxPane.count}.socket")
        env = dict(os.environ, TERM="xterm")
        self._tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-c", str(cwd),
                   f"{script}; echo status=$?; exec sleep {WAIT * 4}", env=env)

    def _tmux(self, *args, env=None) -> str:
        return subprocess.run(["tmux", "-S", self.socket, *args], env=env, check=True,
                              capture_output=True, timeout=WAIT).stdout.decode(errors="replace")

    def screen(self) -> list:
        """The visible lines, without trailing blanks."""
        return [line.rstrip() for line in self._tmux("capture-pane", "-p").split("\n")][:25]

    def history(self) -> list:
        """The lines scrolled off above the screen, then the visible ones."""
        return [line.rstrip() for line in
                self._tmux("capture-pane", "-p", "-S", "-").split("\n")]

    def wait_for(self, text: str, timeout=WAIT) -> list:
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if any(text in line for line in screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError(f"{text!r} not on the screen: {screen!r}")
            time.sleep(0.05)

    def send_keys(self, *keys: str):
        self._tmux("send-keys", *keys)

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True,
                       timeout=WAIT)

