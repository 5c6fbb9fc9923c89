"""A hangup is a break: SIGHUP, or the terminal's master side closed, during the
staging copy of a large table stops the copy, removes the temporary file and keeps
the old DARVELO.INP, with status 130 and no key prompt, for nobody is there to answer
it. A key prompt whose terminal goes away ends at once."""

import os
import signal
import time
import unittest

from harness import BANNER, BINARY, E2ETestCase, crlf_lines, fault_env, mask, report_line
from terminal import CLEAR, KEY_PROMPT, WAIT, LongScanCase, TerminalRun

OLD_INPUT = crlf_lines(b"Alt;Name", b"1;2")
BREAK = b"*Unterbrochen*"


def hang_up(run: TerminalRun, how: str) -> tuple:
    """Send SIGHUP, or close the terminal's master side, which makes the system send it;
    return the exit status, the seconds to the exit and standard error."""
    sent = time.monotonic()
    if how == "signal":
        os.kill(run.process.pid, signal.SIGHUP)
        status, _, err = run.finish()
    else:
        os.close(run.master)
        run.master = -1
        status = run.process.wait(timeout=WAIT)
        err = run.process.stderr.read()
    return status, time.monotonic() - sent, err


class HangupDuringTheCopy(LongScanCase):
    ROW_BLOCKS = 4  # about 8 MB, read at 4 MB/s: the copy lasts two seconds

    def test_hangup_stops_the_copy_and_keeps_the_old_work_input(self):
        work = self.folder / "work"
        work.mkdir()
        for how in ["signal", "master closed"]:
            with self.subTest(how=how):
                (work / "DARVELO.INP").write_bytes(OLD_INPUT)
                run = TerminalRun([BINARY, "../DARVELO.INP"], work, stderr="pipe",
                                  env=fault_env(slow=f"{self.folder.name}/DARVELO.INP:4000000"))
                self.addCleanup(run.close)
                run.read_until(b"Datei: ../darvelo.inp\r\n")
                deadline = time.monotonic() + WAIT
                while not any(p.name.endswith(".tmp") for p in work.iterdir()):
                    self.assertLess(time.monotonic(), deadline, "no temporary file was made")
                    time.sleep(0.01)
                status, _, err = hang_up(run, how)
                self.assertEqual((status, err), (130, b""))
                if how == "signal":
                    self.assertEqual(bytes(run.output), CLEAR + BANNER +
                                     b"\r\nDatei: ../darvelo.inp\r\n" + BREAK)
                self.assertEqual(sorted(p.name for p in work.iterdir()), ["DARVELO.INP"])
                self.assertEqual((work / "DARVELO.INP").read_bytes(), OLD_INPUT)


class KeyPromptWithoutATerminal(E2ETestCase):
    def test_prompt_ends_at_once_when_the_terminal_goes_away(self):
        # The hangup signal as a fresh process gets it, and ignored as under nohup.
        for command in [[BINARY], ["sh", "-c", 'trap "" HUP; exec "$0"', BINARY]]:
            with self.subTest(command=command[0]):
                run = TerminalRun(command, self.scratch.folder, stderr="pipe")
                self.addCleanup(run.close)
                run.read_until(KEY_PROMPT)
                run.wait_for_key_wait()
                self.assertEqual(mask(bytes(run.output)),
                                 CLEAR + BANNER + report_line(b"Datei nicht gefunden") + KEY_PROMPT)
                status, took, _ = hang_up(run, "master closed")
                self.assertEqual(status, 53)
                self.assertLess(took, 1.0)


if __name__ == "__main__":
    unittest.main()
