"""Ctrl+C in a terminal, a hangup and SIGTERM without one, as the break request
during a long data-row scan of a generated table of a few hundred MB."""

import errno
import os
import signal
import subprocess
import unittest

from harness import BANNER, BINARY, failure, mask
from terminal import (CLEAR, KEY_PROMPT, WAIT, LongScanCase, TerminalRun,
                      default_break_signals, fault_env, wait_for_line, wait_for_reads)

# Reads of the table are held to this rate, so the scan lasts seconds however fast the
# scanner is, and the break surely falls inside it.
READ_RATE = 100_000_000
# The break comes once this much is read: past the heading steps, which end with the
# list file's creation, and well inside the scan.
SCAN_UNDER_WAY = 20_000_000

HEADS = b"Heads: 3 \r\n"
BREAK = b"*Unterbrochen*"
FILES_AT_BREAK = {
    "DARVELO.OUT": (b"Analyse der Datei \r\nBeginn: MM-DD-YYYY HH:MM:SS\r\n\r\n"
                    b"Anzahl der beschrifteten Tabellenkoepfe: 3 \r\n\r\n"),
    "DARVELO.STA": b"Statistik der Datei \r\n\r\n",
    "darvelo.lis": b"# =====\r\n",
}


class BreakDuringScanTest(LongScanCase):
    ROW_BLOCKS = 150  # about 300 MB

    def setUp(self):
        super().setUp()
        for name in FILES_AT_BREAK:
            (self.folder / name).unlink(missing_ok=True)
        self.read_log = self.folder / "read.log"
        self.env = fault_env(slow=f"DARVELO.INP:{READ_RATE}", read_log=self.read_log)

    def assert_stopped_inside_the_scan(self):
        for name, expected in FILES_AT_BREAK.items():
            self.assertEqual(mask((self.folder / name).read_bytes()), expected, name)
        bytes_read = int(self.read_log.read_text())
        self.assertGreater(bytes_read, 0)
        self.assertLess(bytes_read, self.table_size)

    def test_ctrl_c_in_a_terminal(self):
        run = TerminalRun([BINARY], self.folder, stderr="pipe", env=self.env)
        self.addCleanup(run.close)
        settings = run.modes()
        run.read_until(HEADS)
        wait_for_reads(run.process.pid, SCAN_UNDER_WAY)
        run.send(b"\x03")
        run.read_until(KEY_PROMPT)
        run.wait_for_key_wait()
        run.send(b" ")
        status, _, err = run.finish()
        self.assertEqual(status, 130)
        self.assertEqual(err, b"")
        self.assertEqual(run.modes(), settings)
        shown = bytes(run.output)
        # The terminal itself echoes the key as "^C" when it turns it into the signal.
        self.assertEqual(shown.replace(b"^C" + BREAK, BREAK),
                         CLEAR + BANNER + HEADS + BREAK + KEY_PROMPT + b"\r\n")
        self.assert_stopped_inside_the_scan()

    def test_hangup_in_a_terminal_closes_the_files_without_a_key_prompt(self):
        run = TerminalRun([BINARY], self.folder, stderr="pipe", env=self.env)
        self.addCleanup(run.close)
        run.read_until(HEADS)
        wait_for_reads(run.process.pid, SCAN_UNDER_WAY)
        os.kill(run.process.pid, signal.SIGHUP)
        status, _, err = run.finish()
        self.assertEqual((status, err), (130, b""))
        self.assertEqual(bytes(run.output), CLEAR + BANNER + HEADS + BREAK)
        self.assert_stopped_inside_the_scan()

    def terminate_during_the_scan(self, env) -> tuple:
        """SIGTERM without a terminal; return the exit status and the console."""
        process = subprocess.Popen([BINARY], cwd=self.folder, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, preexec_fn=default_break_signals)
        self.addCleanup(process.kill)
        shown = wait_for_line(process.stdout, HEADS)
        wait_for_reads(process.pid, SCAN_UNDER_WAY)
        process.send_signal(signal.SIGTERM)
        out, err = process.communicate(timeout=WAIT)
        self.assertEqual(err, b"")
        return process.returncode, mask(shown + out)

    def test_sigterm_without_a_terminal(self):
        self.assertEqual(self.terminate_during_the_scan(self.env), (130, BANNER + HEADS + BREAK))
        self.assert_stopped_inside_the_scan()

    def test_report_fails_at_its_close_after_the_break(self):
        # A full disk at the report's last write, and an interrupt signal with it.
        env = dict(self.env, DARVELO_FAULT_WRITE_ERROR=f"DARVELO.OUT:{errno.ENOSPC}",
                   DARVELO_FAULT_RAISE=str(signal.SIGINT.value))
        self.assertEqual(self.terminate_during_the_scan(env),
                         (130, BANNER + HEADS + BREAK + failure(61)))
        self.assertEqual((self.folder / "DARVELO.OUT").read_bytes(), b"")
        for name in ("DARVELO.STA", "darvelo.lis"):
            self.assertEqual((self.folder / name).read_bytes(), FILES_AT_BREAK[name], name)


if __name__ == "__main__":
    unittest.main()
