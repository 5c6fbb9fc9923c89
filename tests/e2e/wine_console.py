"""darvelo.exe on the Windows console, as Wine gives it to a program started from a
pseudo-terminal: the key prompt after a failure, Ctrl+C as the break request during
the staging copy, of a named table or of standard input, and the console as standard
input, which holds no table. Wine draws the console with escapes of its own, so the texts
are looked for in what the terminal shows rather than compared byte for byte."""

import os
import threading
import time
import unittest

from harness import BINARY, WORK_INPUT, WRAPPER, E2ETestCase, crlf_lines
from terminal import PAUSE_BOUND, WAIT, TerminalRun

# The console shows characters; the terminal gets them in UTF-8.
KEY_PROMPT = "Beliebige Taste zum Fortsetzen drücken".encode()
CTRL_C = b"\x03"
OLD_INPUT = crlf_lines(b"Alt;Name", b"1;2")


@unittest.skipUnless(WRAPPER, "the Windows console needs darvelo.exe under Wine")
class WindowsConsoleTest(E2ETestCase):
    def start(self, *args) -> TerminalRun:
        run = TerminalRun([*WRAPPER, BINARY, *args], self.scratch.folder, exact_output=False,
                          locale="C.UTF-8")
        self.addCleanup(run.close)
        return run

    def end_key_wait(self, run: TerminalRun, key: bytes):
        """Wait until the prompt's pause is surely over and the run still waits, then
        press `key`."""
        run.read_until(KEY_PROMPT)
        self.assertTrue(run.still_running_after(PAUSE_BOUND))
        run.send(key)

    def test_key_prompt_after_a_failure_waits_for_one_key(self):
        # Ctrl+C at the prompt is one more key press.
        for key in (b"k", CTRL_C):
            with self.subTest(key=key):
                self.new_scratch()
                run = self.start()
                self.end_key_wait(run, key)
                status, _, _ = run.finish()
                self.assertEqual(status, 53)
                self.assertIn(b"Datei nicht gefunden", run.output)

    def test_ctrl_c_stops_the_staging_copy_and_leaves_no_file(self):
        table = self.scratch.write("big.csv", b"Name;Ort\r\n")
        with open(table, "r+b") as file:
            file.truncate(4 << 30)  # a sparse table, far from copied when the break comes
        run = self.start("big.csv")
        run.read_until(b"Datei: big.csv")
        run.send(CTRL_C)
        run.read_until(b"*Unterbrochen*")
        self.end_key_wait(run, b"k")
        status, _, _ = run.finish()
        self.assertEqual(status, 130)
        self.assertEqual(os.listdir(self.scratch.folder), ["big.csv"])

    def test_ctrl_c_while_a_slow_writer_feeds_standard_input_keeps_the_old_work_input(self):
        self.scratch.write(WORK_INPUT, OLD_INPUT)
        run = TerminalRun([*WRAPPER, BINARY, "-"], self.scratch.folder, stdin="pipe",
                          exact_output=False, locale="C.UTF-8")
        self.addCleanup(run.close)
        stop = threading.Event()

        def feed():
            # A row each 4 WAIT seconds, until the run has ended: the break finds the run
            # waiting for input, a read that Wine cannot cancel.
            try:
                run.process.stdin.write(b"Name;Ort\r\n")
                while not stop.is_set():
                    run.process.stdin.write(b"1;2\r\n")
                    run.process.stdin.flush()
                    stop.wait(4 * WAIT)
            except (BrokenPipeError, ValueError):
                pass

        writer = threading.Thread(target=feed)
        writer.start()
        self.addCleanup(writer.join, WAIT)
        self.addCleanup(stop.set)
        run.read_until("Datei: -".encode())
        deadline = time.monotonic() + WAIT
        while not any(name.endswith(".tmp") for name in os.listdir(self.scratch.folder)):
            self.assertLess(time.monotonic(), deadline, "the copy never began")
            time.sleep(0.01)
        run.send(CTRL_C)
        run.read_until(b"*Unterbrochen*")
        status, _, _ = run.finish()
        stop.set()
        self.assertEqual(status, 130)
        self.assertEqual(os.listdir(self.scratch.folder), [WORK_INPUT])
        self.assertEqual((self.scratch.folder / WORK_INPUT).read_bytes(), OLD_INPUT)

    def test_the_console_as_standard_input_is_a_usage_error(self):
        run = self.start("-")
        status, _, _ = run.finish()
        self.assertEqual(status, 2)
        self.assertIn(b"from standard input, which is a terminal", run.output)
        self.assertNotIn(b"DARVELO - CSV-table checking.", run.output)
        self.assertEqual(os.listdir(self.scratch.folder), [])

    def test_help_and_version_without_clear_or_prompt(self):
        for word, first_line in (("--help", b"Usage: darvelo [OPTIONS] TABLE"), ("--version",
                                                                      b"darvelo 1.3")):
            with self.subTest(word=word):
                run = self.start(word)
                status, _, _ = run.finish()
                self.assertEqual(status, 0)
                self.assertIn(first_line, run.output)
                self.assertNotIn(b"DARVELO - CSV-table checking.", run.output)
                self.assertNotIn(KEY_PROMPT, run.output)
                self.assertEqual(os.listdir(self.scratch.folder), [])

    def test_names_beyond_ascii_and_code_page_437_and_1252_headers_read_right(self):
        # The typed name arrives in UTF-8, the header names are in the table's code page.
        for street in (b"Stra\xe1e", b"Stra\xdfe"):
            with self.subTest(street=street):
                self.new_scratch()
                self.scratch.write("März.csv", street + b";" + street.lower() + b"\r\n1;2\r\n")
                run = self.start("März.csv")
                status, _, _ = run.finish()
                self.assertEqual(status, 0)
                self.assertIn("Datei: märz.csv".encode(), run.output)
                self.assertIn("The columns Straße (col. 1) and straße (col. 2)".encode(),
                              run.output)


if __name__ == "__main__":
    unittest.main()
