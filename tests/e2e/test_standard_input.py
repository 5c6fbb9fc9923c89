"""A table from standard input (darvelo -): read to its end and staged into DARVELO.INP
as a named table is, shown as "-". A break, a hangup or a read error leaves the old
DARVELO.INP and no temporary file; standard input on a terminal is a usage error; a
table called "-" is named as ./-."""

import gzip
import json
import os
import shutil
import signal
import subprocess
import threading
import time
import unittest

from harness import (BINARY, CRLF, WORK_INPUT, E2ETestCase, console_start, crlf_lines, failure,
                     skip_under_wrapper)
from terminal import WAIT, TerminalRun, default_break_signals
from test_json import VALIDATOR
from test_run_road import KUNDEN, kunden_run
from test_staging import BLOCK, BLOCK_NAMES, large_table_run

OLD_INPUT = crlf_lines(b"Alt;Name", b"1;2")
# Several times the largest pipe a run asks for, so that the copy takes many moves.
LARGE = crlf_lines(b";".join(BLOCK_NAMES)) + BLOCK * 300_000
TERMINAL_ERROR = (b"darvelo: - reads the table from standard input, which is a terminal: pipe "
                  b"a table in (zcat t.csv.gz | darvelo -), or name a table called - as "
                  b"darvelo ./-")


class Feeder:
    """A pipe whose writer, a thread of this process, writes `data` in pieces of `piece`
    bytes, `pause` seconds apart, and closes it, unless stopped before."""

    def __init__(self, data: bytes, piece: int = 1 << 16, pause: float = 0.0):
        self.read_end, self._write_end = os.pipe()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._feed, args=(data, piece, pause))
        self._thread.start()

    def _feed(self, data, piece, pause):
        try:
            for start in range(0, len(data), piece):
                if self._stop.is_set():
                    break
                os.write(self._write_end, data[start:start + piece])
                time.sleep(pause)
        except BrokenPipeError:
            pass
        finally:
            os.close(self._write_end)

    def close(self):
        """Stop writing; close the read end, which the run has its own copy of."""
        self._stop.set()
        if self.read_end >= 0:
            os.close(self.read_end)
            self.read_end = -1
        self._thread.join(WAIT)


class StandardInput(E2ETestCase):
    def piped(self, data: bytes, *words, **kwargs):
        """The run with `words` (then "-") and `data` fed through a pipe."""
        feeder = Feeder(data, **kwargs)
        self.addCleanup(feeder.close)
        try:
            return self.run_darvelo(*words, "-", stdin=feeder.read_end)
        finally:
            feeder.close()

    def test_a_pipe_is_staged_as_a_named_table(self):
        kunden, large = kunden_run(b"-"), large_table_run(b"-", LARGE)
        # (what is fed, the expected run, an old DARVELO.INP there)
        for data, expected, old in ((KUNDEN, kunden, None), (KUNDEN, kunden, OLD_INPUT),
                                    (LARGE, large, OLD_INPUT)):
            with self.subTest(size=len(data), old=old is not None):
                self.new_scratch()
                if old:
                    self.scratch.write(WORK_INPUT, old)
                self.assertRun(self.piped(data), 0, expected.console,
                               {WORK_INPUT: data, **expected.files},
                               names=[WORK_INPUT, *expected.files])

    def test_a_gzip_stream_through_zcat(self):
        if shutil.which("zcat") is None:
            self.skipTest("no zcat on this machine (apt-get install gzip)")
        self.scratch.write("t.csv.gz", gzip.compress(LARGE))
        zcat = subprocess.Popen(["zcat", "t.csv.gz"], cwd=self.scratch.folder,
                                stdout=subprocess.PIPE)
        self.addCleanup(zcat.wait, WAIT)
        self.addCleanup(zcat.stdout.close)
        result = self.run_darvelo("-", stdin=zcat.stdout)
        expected = large_table_run(b"-", LARGE)
        self.assertRun(result, 0, expected.console, {WORK_INPUT: LARGE, **expected.files},
                       names=["t.csv.gz", WORK_INPUT, *expected.files])

    def test_an_empty_pipe_stops_as_an_empty_table(self):
        self.assertRun(self.piped(b""), 62, console_start(b"-") + failure(62),
                       {WORK_INPUT: b""}, names=[WORK_INPUT])

    def test_a_file_given_as_standard_input_is_read_from_its_position(self):
        table = self.scratch.write("t.csv", b"skipped\r\n" + KUNDEN)
        with open(table, "rb", buffering=0) as given:
            given.read(len(b"skipped\r\n"))
            result = self.run_darvelo("-", stdin=given)
        expected = kunden_run(b"-")
        self.assertRun(result, 0, expected.console, {WORK_INPUT: KUNDEN, **expected.files},
                       names=["t.csv", WORK_INPUT, *expected.files])

    def test_json_file_and_source_are_the_dash(self):
        result = self.piped(KUNDEN, "--json")
        doc = json.loads(result.stdout)
        VALIDATOR.validate(doc)
        self.assertEqual((result.status, doc["file"], doc["source"], doc["headerCount"]),
                         (0, "-", "-", 4))

    def test_a_table_called_dash_is_named_as_a_path(self):
        self.scratch.write("-", KUNDEN)
        expected = kunden_run(b"./-")
        self.assertRun(self.run_darvelo("./-"), 0, expected.console,
                       {WORK_INPUT: KUNDEN, **expected.files},
                       names=["-", WORK_INPUT, *expected.files])

    def test_a_read_error_keeps_the_old_work_input(self):
        skip_under_wrapper("a folder as standard input")
        self.scratch.write(WORK_INPUT, OLD_INPUT)
        folder = os.open(self.scratch.folder, os.O_RDONLY)
        self.addCleanup(os.close, folder)
        self.assertRun(self.run_darvelo("-", stdin=folder), 75,
                       console_start(b"-") + failure(75), {WORK_INPUT: OLD_INPUT},
                       names=[WORK_INPUT])

    def test_a_terminal_as_standard_input_is_a_usage_error(self):
        # wine_console.py has the Windows console as standard input.
        skip_under_wrapper("a pseudo-terminal as standard input")
        self.scratch.write(WORK_INPUT, OLD_INPUT)
        for words in (("-",), ("--json", " -  ")):
            with self.subTest(words=words):
                run = TerminalRun([BINARY, *words], self.scratch.folder, stdout="pipe",
                                  stderr="pipe")
                self.addCleanup(run.close)
                status, out, err = run.finish()
                self.assertEqual((status, out, err, bytes(run.output)),
                                 (2, b"", TERMINAL_ERROR + CRLF, b""))
                self.assertEqual(self.scratch.names(), [WORK_INPUT])
                self.assertEqual((self.scratch.folder / WORK_INPUT).read_bytes(), OLD_INPUT)

    def test_a_break_while_a_slow_writer_feeds_the_pipe(self):
        skip_under_wrapper("a break signal")
        for sent in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sent.name):
                self.new_scratch()
                self.scratch.write(WORK_INPUT, OLD_INPUT)
                # A row each 20 ms: the copy waits for input most of the time.
                feeder = Feeder(LARGE, piece=len(BLOCK), pause=0.02)
                self.addCleanup(feeder.close)
                process = subprocess.Popen(
                    [BINARY, "-"], cwd=self.scratch.folder, stdin=feeder.read_end,
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                    preexec_fn=default_break_signals)
                self.addCleanup(process.kill)
                self.wait_for_copied_bytes()
                process.send_signal(sent)
                out, err = process.communicate(timeout=WAIT)
                feeder.close()
                self.assertEqual((process.returncode, out, err),
                                 (130, console_start(b"-") + b"*Unterbrochen*", b""))
                self.assertEqual(self.scratch.names(), [WORK_INPUT])
                self.assertEqual((self.scratch.folder / WORK_INPUT).read_bytes(), OLD_INPUT)

    def test_a_break_during_the_copy_tells_that_nothing_was_replaced_or_made(self):
        skip_under_wrapper("a break signal")
        self.scratch.write(WORK_INPUT, OLD_INPUT)
        feeder = Feeder(LARGE, piece=len(BLOCK), pause=0.02)
        self.addCleanup(feeder.close)
        process = subprocess.Popen(
            [BINARY, "--json", "-"], cwd=self.scratch.folder, stdin=feeder.read_end,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=default_break_signals)
        self.addCleanup(process.kill)
        self.wait_for_copied_bytes()
        process.send_signal(signal.SIGTERM)
        out, _ = process.communicate(timeout=WAIT)
        feeder.close()
        doc = json.loads(out)
        VALIDATOR.validate(doc)
        self.assertEqual((process.returncode, doc["error"]["hint"]),
                         (130, "the run was interrupted during the copy: DARVELO.INP is as it "
                               "was, and no output file was touched"))
        self.assertEqual(self.scratch.names(), [WORK_INPUT])
        self.assertEqual((self.scratch.folder / WORK_INPUT).read_bytes(), OLD_INPUT)

    def wait_for_copied_bytes(self):
        """Wait until the temporary file holds some of the input."""
        deadline = time.monotonic() + WAIT
        while not any(path.name.endswith(".tmp") and path.stat().st_size > 0
                      for path in self.scratch.folder.iterdir()):
            self.assertLess(time.monotonic(), deadline, "the copy never began")
            time.sleep(0.01)


if __name__ == "__main__":
    unittest.main()
