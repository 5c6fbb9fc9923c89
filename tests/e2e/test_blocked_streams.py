"""A break stops a run that waits on a blocked stream: a console pipe that nobody
reads, a named pipe whose writer stays silent. The run ends within a second, its files
hold exactly the bytes written before the break, and console output that cannot be
written is dropped."""

import os
import signal
import subprocess
import time
import unittest

from harness import (BINARY, LIST_HEADING, E2ETestCase, console_start, crlf_lines, heads_line,
                     mask, report_heading, skip_under_wrapper, statistics_body, statistics_heading)
from terminal import WAIT, default_break_signals
from test_one_run_per_folder import HeldRun

BREAK_BOUND = 1.0  # seconds from the break to the exit
OLD_INPUT = crlf_lines(b"Alt;Name", b"1;2")


def equal_name_findings(count: int):
    """The finding lines of `count` names "a", in order, as they are needed."""
    for i in range(1, count):
        for j in range(i + 1, count + 1):
            cols = b" (col. %d) and a (col. %d)" % (i, j)
            yield b"The Columns a" + cols + b" are identical, only lower/upper differences"
            yield b"The columns a" + cols + b" seems not too different."


def expected_prefix(start: bytes, count: int, length: int) -> bytes:
    """`start` and as many finding lines as make up `length` bytes."""
    text = bytearray(start)
    for line in equal_name_findings(count):
        if len(text) >= length:
            break
        text += line + b"\r\n"
    return bytes(text[:length])


class BreakOnABlockedStream(E2ETestCase):
    def setUp(self):
        super().setUp()
        skip_under_wrapper("a break signal")

    def terminate(self, process) -> tuple:
        """SIGTERM; return the status and standard error once the run has ended in time."""
        sent = time.monotonic()
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=WAIT)
        finally:
            took = time.monotonic() - sent
        self.assertLess(took, BREAK_BOUND)
        return process.returncode, process.stderr.read()

    def test_console_pipe_that_is_never_read(self):
        # 2,000 equal names: 3,998,000 findings, of which the pipe takes a few hundred.
        count = 2000
        self.scratch.write("DARVELO.INP", b";".join([b"a"] * count) + b"\r\n1\r\n")
        held = HeldRun(self, self.scratch.folder)
        self.assertEqual(self.terminate(held.process), (130, b""))
        report = mask((self.scratch.folder / "DARVELO.OUT").read_bytes())
        heading = report_heading(b"", count) + b"Fehleranalyse:\r\n"
        self.assertGreater(len(report), len(heading) + 50_000)
        self.assertEqual(report, expected_prefix(heading, count, len(report)))
        names = [b"a"] * count
        self.assertEqual((self.scratch.folder / "DARVELO.STA").read_bytes(),
                         statistics_heading(b"") + statistics_body(names, [1] + [0] * (count - 1)))
        self.assertEqual((self.scratch.folder / "darvelo.lis").read_bytes(), LIST_HEADING)
        # What the pipe holds is the start of the console; the break message found no room.
        shown = held.process.stdout.read()
        console = console_start() + heads_line(count)
        self.assertEqual(shown, expected_prefix(console, count, len(shown)))

    def test_named_pipe_with_a_silent_writer_as_the_table(self):
        self.scratch.write("DARVELO.INP", OLD_INPUT)
        pipe = self.scratch.folder / "pipe.csv"
        os.mkfifo(pipe)
        # Open for reading and writing: a writer that never writes.
        writer = os.open(pipe, os.O_RDWR)
        self.addCleanup(os.close, writer)
        process = subprocess.Popen([BINARY, "pipe.csv"], cwd=self.scratch.folder,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, preexec_fn=default_break_signals)
        self.addCleanup(process.kill)
        deadline = time.monotonic() + WAIT
        while not any(name.endswith(".tmp") for name in self.scratch.names()):
            self.assertLess(time.monotonic(), deadline, "the copy never began")
            time.sleep(0.01)
        time.sleep(0.2)  # the copy waits for data now
        self.assertEqual(self.terminate(process), (130, b""))
        self.assertEqual(process.stdout.read(), console_start(b"pipe.csv") + b"*Unterbrochen*")
        self.assertEqual(self.scratch.names(), ["DARVELO.INP", "pipe.csv"])
        self.assertEqual((self.scratch.folder / "DARVELO.INP").read_bytes(), OLD_INPUT)


if __name__ == "__main__":
    unittest.main()
