"""Breaks at random moments: runs with an argument on a generated table of about
200 MB, each sent SIGTERM, SIGINT or SIGHUP after a random delay. Whatever the moment,
the folder stays consistent: status 130 or 0; DARVELO.INP either the old file or the
whole table; no other file left; every output file the start of a finished run's file
(stamps masked); status 0 only with complete files.

The delays come from a seed, printed first; DARVELO_BREAK_SEED=N replays them."""

import os
import random
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

from harness import BINARY, OUTPUT_NAMES, WORK_INPUT, Scratch, crlf_lines, mask, skip_under_wrapper
from terminal import WAIT

RUNS = 40
ROW_BLOCKS = 100  # blocks of 100,000 rows, about 2 MB each
SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
SEED_VARIABLE = "DARVELO_BREAK_SEED"
BREAK = b"*Unterbrochen*"
OLD_INPUT = crlf_lines(b"Alt;Name", b"1;2")
ARGUMENT = "../table.csv"


def default_signals():
    """For a child: the break signals as a fresh process gets them."""
    for number in SIGNALS:
        signal.signal(number, signal.SIG_DFL)


def catches_signal(pid: int, number) -> bool:
    """True once the process has its own handler for the signal; False after its end."""
    try:
        status = Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return False
    for line in status.splitlines():
        if line.startswith("SigCgt:"):
            return bool(int(line.split()[1], 16) & 1 << (number - 1))
    return False


def starts(partial: bytes, finished: bytes) -> bool:
    """True when `partial` is the start of `finished`, a masked file: the digits of a
    stamp, whole or cut, stand where `finished` has its marks."""
    return len(partial) <= len(finished) and all(
        a == b or (chr(b) in "MDYHS" and chr(a).isdigit()) for a, b in zip(partial, finished))


class BreaksAtRandomMoments(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = Scratch()
        cls.table = cls.scratch.folder / "table.csv"
        rows = b"".join(b"%d;ein Wert;%d\r\n" % (n, n * 7) for n in range(100_000))
        with open(cls.table, "wb") as table:
            table.write(b"Name;Text;Zahl\r\n")
            for _ in range(ROW_BLOCKS):
                table.write(rows)
        cls.work = cls.scratch.folder / "work"
        cls.work.mkdir()

    @classmethod
    def tearDownClass(cls):
        cls.scratch.close()

    def setUp(self):
        skip_under_wrapper("break signals at random moments")
        self.table_size = self.table.stat().st_size

    def start_run(self, seconds=None, number=None):
        """A run with the old work input file; with a signal, sent `seconds` after the
        run has begun to catch it. Return the status and the masked console."""
        for entry in self.work.iterdir():
            entry.unlink()
        (self.work / WORK_INPUT).write_bytes(OLD_INPUT)
        started = time.monotonic()
        process = subprocess.Popen([BINARY, ARGUMENT], cwd=self.work, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   preexec_fn=default_signals)
        self.addCleanup(process.kill)
        if number is not None:
            while not catches_signal(process.pid, number) and process.poll() is None:
                time.sleep(0.001)
            time.sleep(seconds)
            if process.poll() is None:
                process.send_signal(number)
        out, err = process.communicate(timeout=WAIT * 4)
        self.assertEqual(err, b"")
        return process.returncode, mask(out), time.monotonic() - started

    def finished_run(self):
        """The console and the masked files of a run that is not broken off, and its
        duration."""
        status, console, seconds = self.start_run()
        self.assertEqual(status, 0)
        files = {name: mask((self.work / name).read_bytes()) for name in OUTPUT_NAMES}
        return console, files, seconds

    def assertWholeTable(self, sampler: random.Random):
        """The work input file is the table: its size, and blocks at random places."""
        work_input = self.work / WORK_INPUT
        self.assertEqual(work_input.stat().st_size, self.table_size)
        with open(work_input, "rb") as copy, open(self.table, "rb") as table:
            for offset in [0, self.table_size - 65536] + [
                    sampler.randrange(self.table_size - 65536) for _ in range(14)]:
                copy.seek(offset)
                table.seek(offset)
                self.assertEqual(copy.read(65536), table.read(65536), offset)

    def assertConsistent(self, status, console, finished_console, finished_files, sampler):
        """Check the folder after a run; return where the break fell."""
        self.assertIn(status, (0, 130))
        names = set(os.listdir(self.work))
        self.assertLessEqual(names, {WORK_INPUT, *OUTPUT_NAMES})
        old = (self.work / WORK_INPUT).stat().st_size == len(OLD_INPUT)
        if old:
            self.assertEqual((self.work / WORK_INPUT).read_bytes(), OLD_INPUT)
            self.assertEqual(names, {WORK_INPUT})
        else:
            self.assertWholeTable(sampler)
        for name in names - {WORK_INPUT}:
            self.assertTrue(starts((self.work / name).read_bytes(), finished_files[name]), name)
        if status == 0:
            self.assertEqual(console, finished_console)
            for name, finished in finished_files.items():
                self.assertEqual(mask((self.work / name).read_bytes()), finished, name)
        else:
            self.assertTrue(console.endswith(BREAK), console[-200:])
            self.assertTrue(starts(console[:-len(BREAK)], finished_console), console[-200:])
        return "finished" if status == 0 else "in the copy" if old else "after the copy"

    def test_breaks_at_random_moments_leave_a_consistent_folder(self):
        seed = int(os.environ.get(SEED_VARIABLE) or random.randrange(2 ** 32))
        print(f"random breaks: seed {seed} ({SEED_VARIABLE}={seed} replays them)",
              file=sys.stderr, flush=True)
        finished_console, finished_files, seconds = self.finished_run()
        chooser = random.Random(seed)
        # Drawn at once, so that a replay sends the same signals at the same moments.
        breaks = [(chooser.choice(SIGNALS), chooser.uniform(0, seconds * 1.1))
                  for _ in range(RUNS)]
        sampler = random.Random(seed)
        outcomes = {"in the copy": 0, "after the copy": 0, "finished": 0}
        for index, (number, delay) in enumerate(breaks):
            with self.subTest(seed=seed, run=index, signal=number.name, delay=round(delay, 3)):
                status, console, _ = self.start_run(delay, number)
                outcomes[self.assertConsistent(status, console, finished_console,
                                               finished_files, sampler)] += 1
        print(f"random breaks: a run lasts {seconds:.2f} s; broken off " +
              ", ".join(f"{count} {when}" for when, count in outcomes.items()),
              file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
