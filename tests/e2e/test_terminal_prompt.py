"""The screen clear, the key prompt after a failure and the terminal's settings, in a
real pseudo-terminal; no prompt and no wait with a stream redirected."""

import os
import signal
import termios
import unittest

from harness import BANNER, BINARY, E2ETestCase, mask, report_line
from terminal import CLEAR, KEY_PROMPT, TerminalRun

NOT_FOUND = report_line(b"Datei nicht gefunden")


class KeyPromptTest(E2ETestCase):
    def start(self, **settings) -> TerminalRun:
        run = TerminalRun([BINARY], self.scratch.folder, **settings)
        self.addCleanup(run.close)
        return run

    def test_redirected_stream_gets_no_clear_no_prompt_and_no_wait(self):
        # stdin, stdout, the terminal's bytes, the stdout pipe's bytes
        cases = [
            ("null", "tty", CLEAR + BANNER + NOT_FOUND, None),
            ("tty", "pipe", b"", BANNER + NOT_FOUND),
            ("null", "pipe", b"", BANNER + NOT_FOUND),
        ]
        for stdin, stdout, shown, piped in cases:
            with self.subTest(stdin=stdin, stdout=stdout):
                run = self.start(stdin=stdin, stdout=stdout, stderr="pipe")
                status, out, err = run.finish()
                self.assertEqual(status, 53)
                self.assertEqual(mask(bytes(run.output)), shown)
                if piped is not None:
                    self.assertEqual(mask(out), piped)
                self.assertEqual(err, b"")

    def test_prompt_discards_type_ahead_and_takes_one_key_without_echo(self):
        run = self.start(stderr="pipe", type_ahead=b"typed line\rahead")
        run.read_until(KEY_PROMPT)
        run.wait_for_key_wait()
        # The keys typed ahead were dropped: the run still waits.
        self.assertTrue(run.still_running_after(0.5))
        self.assertEqual(run.modes()[3] & (termios.ECHO | termios.ICANON | termios.ISIG), 0)
        run.send(b"k")
        status, _, err = run.finish()
        self.assertEqual(status, 53)
        self.assertEqual(mask(bytes(run.output)), CLEAR + BANNER + NOT_FOUND + KEY_PROMPT + b"\r\n")
        self.assertEqual(err, b"")


class TerminalSettingsTest(E2ETestCase):
    """`stty -a` before and after the run, with the key wait ended by a key or cut
    short by a signal; the shell gives the pid of darvelo, which it execs."""

    SCRIPT = ('stty -a > before.txt; sh -c \'echo $$ > pid.txt; exec "$0"\' "$DARVELO"; '
              'echo $? > status.txt; stty -a > after.txt')

    def test_settings_restored_however_the_key_wait_ends(self):
        folder = self.scratch.folder
        for ending in (b"x", signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(ending=ending):
                run = TerminalRun(["sh", "-c", self.SCRIPT], folder, exact_output=False,
                                  env=dict(os.environ, DARVELO=BINARY))
                self.addCleanup(run.close)
                run.read_until(KEY_PROMPT)
                run.wait_for_key_wait()
                if isinstance(ending, bytes):
                    run.send(ending)
                else:
                    os.kill(int((folder / "pid.txt").read_text()), ending)
                self.assertEqual(run.finish()[0], 0)
                self.assertEqual((folder / "status.txt").read_text(), "53\n")
                self.assertEqual((folder / "after.txt").read_text(),
                                 (folder / "before.txt").read_text())
                # Nothing after the prompt but its line end: no echo of the key.
                self.assertTrue(bytes(run.output).endswith(KEY_PROMPT + b"\r\r\n"))


if __name__ == "__main__":
    unittest.main()
