"""Work input files that no table program writes: degenerate files of one repeated
byte, binary garbage, and every byte value in every position of a field. Each run
must end as the plain procedures of reference.py say, with a silent standard error.
And named pipes where files should be: the run waits at their open, and a break
request still ends it."""

import os
import random
import signal
import subprocess
import time
import unittest
from pathlib import Path

import reference
from harness import (BANNER, BINARY, E2ETestCase, console_start, failure, heads_line,
                     report_heading, skip_under_wrapper, statistics_heading)
from terminal import WAIT, default_break_signals
from test_failures import ALL_FILES, LIMIT, expected_run, headings_only

MAX_COLUMNS = 16_383


def outcome(table: bytes):
    """The exit status, the console and the output files of a run on `table`, for
    names short enough that no finding, list or statistics line reaches the text limit."""
    lines = reference.read_lines(table)
    if not lines or len(lines[0]) > LIMIT:
        code = 5 if lines else 62
        return code, BANNER + failure(code), dict.fromkeys(ALL_FILES[1:])
    names = reference.fields(lines[0])
    heads = BANNER + heads_line(len(names))
    if len(names) > MAX_COLUMNS:
        return 9, heads + failure(9), {"DARVELO.OUT": report_heading(b"", len(names)),
                                       "DARVELO.STA": statistics_heading(b""),
                                       "darvelo.lis": None}
    if len(lines) == 1:
        return 62, heads + failure(62), headings_only(len(names))
    for row in lines[1:]:
        code = 5 if len(row) > LIMIT else 9 if any(reference.fields(row)[len(names):]) else 0
        if code:
            return code, heads + failure(code), headings_only(len(names))
    assert max(len(name) for name in names) < 8000, "names too long for this prediction"
    run = expected_run(table)
    return 0, run.console, run.files


class HostileInput(E2ETestCase):
    def assertOutcome(self, table: bytes, status=None):
        """The run on `table` ends as outcome() says, with `status` when given."""
        self.new_scratch()
        self.scratch.write("DARVELO.INP", table)
        code, console, files = outcome(table)
        if status is not None:
            self.assertEqual(code, status)
        made = ["DARVELO.INP"] + [name for name, content in files.items() if content is not None]
        self.assertRun(self.run_darvelo(), code, console, {"DARVELO.INP": table, **files},
                       names=made)

    def test_files_of_one_repeated_byte_or_pair(self):
        cases = [
            (b";" * 1000, 62),              # one header line of 1,001 empty names
            (b";;;\r\n" * 300, 0),          # four empty names, every pair a finding
            (b"\r" * 1000, 0),              # an empty header and 999 empty rows
            (b"\r\n" * 1000, 0),
            (b"\n" * 1000, 0),              # LF ends lines: an empty header and 999 empty rows
            (b"\n\r" * 500, 0),             # LF and CR each end a line
            (b"\n" + b"\r" * 999, 0),       # LF CR is data, the next CR ends the header: CR rules
            (b"\0" * 1000, 62),             # NUL is dropped: one empty line
            (b"\x1a" * 1000, 62),           # byte 26 ends the file before it begins
            (b'"' * 1000 + b"\r\n" + b'"' * 999, 0),
            (b" " * 1000 + b"\r\n" + b" " * 1000, 0),
            (b"\xff" * 1000 + b"\r\n\xff", 0),
        ]
        for table, status in cases:
            with self.subTest(table=table[:12], size=len(table)):
                self.assertOutcome(table, status)

    def test_binary_garbage(self):
        rng = random.Random(6)
        alphabets = [bytes(range(256)),
                     bytes(range(256)) + b";" * 64 + b"\r\n" * 8,
                     b';;\r\n\n\0\x1a" aA\xff\x84\x8e']
        for seed in range(24):
            alphabet = alphabets[seed % len(alphabets)]
            size = rng.choice([1, 2, 7, 300, 4096, 70_000])
            table = bytes(rng.choice(alphabet) for _ in range(size))
            with self.subTest(seed=seed, size=size):
                self.assertOutcome(table)

    def test_every_byte_value_in_every_field_position(self):
        # The byte at the start, inside and at the end of the first, a middle and the
        # last field, in the header and in a row, and as a field of its own.
        for value in range(256):
            byte = bytes([value])
            header = b"%sa;b%sc;d%s" % (byte, byte, byte)
            table = (header + b"\r\n" + header.replace(b"a", b"1") + b"\r\n" +
                     b";".join([byte] * 3) + b"\r\n")
            with self.subTest(byte=value):
                self.assertOutcome(table)


def waits_at_the_pipe(pid: int) -> bool:
    """True once the process waits in the open of a named pipe for its partner; a break
    sent earlier would stop the run at an earlier step (the banner, say)."""
    return Path(f"/proc/{pid}/wchan").read_text() == "wait_for_partner"


class PipeWithoutPartner(E2ETestCase):
    def test_break_ends_a_run_waiting_at_the_open_of_a_named_pipe(self):
        skip_under_wrapper("a break signal at the open of a named pipe")
        table = b"Name;Ort\r\n1;2\r\n"
        # (argument, the pipe, the files beside it, the console before the break)
        cases = [
            ("pipe.csv", "pipe.csv", {}, console_start(b"pipe.csv")),
            ("", "DARVELO.INP", {}, BANNER),
            ("", "DARVELO.OUT", {"DARVELO.INP": table}, BANNER),
        ]
        for argument, pipe, files, console in cases:
            with self.subTest(pipe=pipe):
                self.new_scratch()
                for name, content in files.items():
                    self.scratch.write(name, content)
                os.mkfifo(self.scratch.folder / pipe)
                process = subprocess.Popen([BINARY, *filter(None, [argument])],
                                           cwd=self.scratch.folder, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           preexec_fn=default_break_signals)
                self.addCleanup(process.kill)
                deadline = time.monotonic() + WAIT
                while not waits_at_the_pipe(process.pid) and time.monotonic() < deadline:
                    time.sleep(0.01)
                process.send_signal(signal.SIGTERM)
                out, err = process.communicate(timeout=WAIT)
                self.assertEqual((process.returncode, err), (130, b""))
                self.assertEqual(out, console + b"*Unterbrochen*")
                self.assertEqual(self.scratch.names(), sorted([pipe, *files]))


if __name__ == "__main__":
    unittest.main()
