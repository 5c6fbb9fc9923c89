"""One run per folder: a second run in a folder that a run is using stops with 70
before it touches any file, while runs in two folders go on side by side. The first
run is held in the middle of its work by a console pipe that nobody reads until the
test drains it."""

import os
import subprocess
import time
import unittest

import reference
from harness import (BANNER, BINARY, WRAPPER, E2ETestCase, Expected, Result, failure)
from terminal import WAIT, default_break_signals
from test_run_road import KUNDEN, kunden_run

# 120 equal names give 7,140 pairs with two findings each: about 1 MB of console lines,
# far more than a pipe holds.
HELD_NAMES = [b"a"] * 120
HELD_TABLE = b";".join(HELD_NAMES) + b"\r\n1\r\n"


def held_run_expected(argument: bytes) -> Expected:
    return Expected(argument, HELD_NAMES, [1] + [0] * (len(HELD_NAMES) - 1),
                    reference.findings(HELD_NAMES), reference.exchange_sort(HELD_NAMES))


def folder_state(folder):
    """Every entry of the folder with its bytes and its modification time."""
    return {entry.name: (entry.read_bytes(), entry.stat().st_mtime_ns)
            for entry in sorted(folder.iterdir())}


class HeldRun:
    """darvelo with a standard output pipe that is not read: on a table with many
    findings (HELD_TABLE) the run waits in the comparison once the pipe is full, its
    folder in use."""

    def __init__(self, test: E2ETestCase, folder, *args: str):
        self.folder = folder
        self.process = subprocess.Popen([*WRAPPER, BINARY, *args], cwd=folder,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, preexec_fn=default_break_signals)
        test.addCleanup(self.process.kill)
        self.wait_until_blocked()

    def wait_until_blocked(self):
        """Wait until the report has grown and then stays as it is."""
        report = self.folder / "DARVELO.OUT"
        deadline = time.monotonic() + WAIT
        last, steady_since = -1, time.monotonic()
        while True:
            if self.process.poll() is not None:
                raise AssertionError(f"the held run ended with {self.process.returncode}")
            size = report.stat().st_size if report.exists() else -1
            if size != last:
                last, steady_since = size, time.monotonic()
            elif size > 0 and time.monotonic() - steady_since > 0.5:
                return
            if time.monotonic() > deadline:
                raise AssertionError("the held run never blocked on its console")
            time.sleep(0.05)

    def drain(self) -> Result:
        out, err = self.process.communicate(timeout=WAIT * 4)
        return Result(subprocess.CompletedProcess([], self.process.returncode, out, err),
                      self.folder)


class OneRunPerFolder(E2ETestCase):
    def test_second_run_in_a_used_folder_stops_with_70_and_touches_nothing(self):
        self.scratch.write("first.csv", HELD_TABLE)
        self.scratch.write("second.csv", KUNDEN)
        held = HeldRun(self, self.scratch.folder, "first.csv")
        before = folder_state(self.scratch.folder)
        for argument in ["second.csv", ""]:
            with self.subTest(argument=argument):
                second = self.run_darvelo(*filter(None, [argument]))
                self.assertRun(second, 70, BANNER + failure(70), {})
                self.assertEqual(folder_state(self.scratch.folder), before)
        expected = held_run_expected(b"first.csv")
        self.assertRun(held.drain(), 0, expected.console,
                       {"DARVELO.INP": HELD_TABLE, **expected.files})
        # The folder is free again once the first run has ended.
        expected = kunden_run(b"second.csv")
        self.assertRun(self.run_darvelo("second.csv"), 0, expected.console,
                       {"DARVELO.INP": KUNDEN, **expected.files},
                       names=["first.csv", "second.csv", "DARVELO.INP", *expected.files])

    def test_runs_in_two_folders_at_once_both_succeed(self):
        first = self.scratch.folder / "first"
        self.scratch.write("first/table.csv", HELD_TABLE)
        self.scratch.write("second/table.csv", KUNDEN)
        held = HeldRun(self, first, "table.csv")
        expected = kunden_run(b"table.csv")
        self.assertRun(self.run_darvelo("table.csv", cwd=self.scratch.folder / "second"), 0,
                       expected.console, {"DARVELO.INP": KUNDEN, **expected.files})
        self.assertEqual(held.process.poll(), None)
        expected = held_run_expected(b"table.csv")
        self.assertRun(held.drain(), 0, expected.console,
                       {"DARVELO.INP": HELD_TABLE, **expected.files})


if __name__ == "__main__":
    unittest.main()
