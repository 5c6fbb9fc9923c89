"""A failure while the files are closed, at a stop or at the normal end: a second
report, the closing goes on, the first failure's code is the exit status, the key
prompt follows in a terminal, and a break at that moment has no effect."""

import errno
import signal
import unittest

from harness import (BANNER, BINARY, FAULT_SHIM_MISSING, LIST_HEADING, E2ETestCase, failure,
                     fault_env, heads_line, list_lines, mask, statistics_body,
                     statistics_heading, summary_line)
from terminal import CLEAR, KEY_PROMPT, TerminalRun


class FailureWhileClosingTest(E2ETestCase):
    def test_report_fails_at_its_close_and_a_break_comes_with_it(self):
        # table, console after the banner, exit status, the files after the run
        cases = [
            ("a failure in the scan", b"a;b\r\n1;2;3\r\n",
             heads_line(2) + failure(9) + failure(61), 9,
             {"DARVELO.STA": statistics_heading(b""), "darvelo.lis": LIST_HEADING}),
            ("the normal end", b"Name;Vorname\r\nA;\r\n",
             heads_line(2) + summary_line(0) + failure(61), 61,
             {"DARVELO.STA": statistics_heading(b"") + statistics_body([b"Name", b"Vorname"], [1, 0]),
              "darvelo.lis": LIST_HEADING + list_lines([b"Name", b"Vorname"])}),
        ]
        # The report is closed first; its buffered lines find the disk full, and the
        # interrupt signal comes at that very write.
        env = fault_env(write_error=f"DARVELO.OUT:{errno.ENOSPC}", **{"raise": signal.SIGINT.value})
        for stop, table, console, status, files in cases:
            with self.subTest(stop=stop):
                if FAULT_SHIM_MISSING:
                    self.skipTest(FAULT_SHIM_MISSING)
                folder = self.new_scratch().folder
                self.scratch.write("DARVELO.INP", table)
                run = TerminalRun([BINARY], folder, stderr="pipe", env=env)
                self.addCleanup(run.close)
                run.read_until(KEY_PROMPT)
                run.wait_for_key_wait()
                run.send(b"q")
                self.assertEqual(run.finish()[::2], (status, b""))
                self.assertEqual(mask(bytes(run.output)),
                                 CLEAR + BANNER + console + KEY_PROMPT + b"\r\n")
                self.assertEqual((folder / "DARVELO.OUT").read_bytes(), b"")
                for name, expected in files.items():
                    self.assertEqual(mask((folder / name).read_bytes()), expected, name)


if __name__ == "__main__":
    unittest.main()
