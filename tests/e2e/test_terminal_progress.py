"""The progress line of a long data-row scan and of a long staging copy: on a terminal
standard error only, late and seldom drawn, and gone from the screen at the end."""

import re
import shlex
import time
import unittest

from harness import BANNER, BINARY, E2ETestCase, fault_env
from terminal import CLEAR, PAUSE_BOUND, LongScanCase, TerminalRun, TmuxPane
from test_staging import BLOCK, LARGE_TABLE
from test_standard_input import LARGE, Feeder

READ_RATE = 20_000_000  # so the scan lasts a few seconds however fast the scanner is
CONSOLE = BANNER + b"Heads: 3 \r\n 0 Analog(s).\r\n"
SCREEN_START = [line.decode() for line in BANNER.split(b"\r\n")[:3]] + ["Heads: 3"]

ERASE = b"\r\x1b[K"
TEXT = re.compile(rb"Gelesen: (\d+) % \((\d+) von (\d+) MB, \d+ MB/s\)")
FIRST_DRAW_AFTER = 1.0  # seconds of scan before the line is shown
MOST_DRAWS_PER_SECOND = 10


class ProgressLineTest(LongScanCase):
    ROW_BLOCKS = 25  # about 50 MB

    def setUp(self):
        super().setUp()
        self.env = fault_env(slow=f"DARVELO.INP:{READ_RATE}")

    def finish_drawing(self, run) -> list:
        """Wait for the normal end of a run whose standard output is a pipe; check that
        the terminal got nothing but draws, each starting on an erased line, and one
        erase at the end; return the texts drawn."""
        status, out, err = run.finish()
        self.assertEqual((status, out, err), (0, CONSOLE, None))
        shown = bytes(run.output)
        self.assertTrue(shown.startswith(ERASE) and shown.endswith(ERASE), shown)
        texts = shown[len(ERASE):-len(ERASE)].split(ERASE)
        self.assertTrue(all(text.startswith(b"Gelesen: ") for text in texts), texts)
        return texts

    def test_drawn_late_and_seldom_on_standard_error_only(self):
        started = time.monotonic()
        run = TerminalRun([BINARY], self.folder, stdout="pipe", env=self.env)
        self.addCleanup(run.close)
        run.read_until(b"Gelesen: ")
        seen = time.monotonic()
        draws = [TEXT.fullmatch(text) for text in self.finish_drawing(run)]
        ended = time.monotonic()
        self.assertGreaterEqual(seen - started, FIRST_DRAW_AFTER)
        self.assertTrue(all(draws))
        shares = [int(draw[1]) for draw in draws]
        self.assertEqual(shares, sorted(shares))
        self.assertTrue(all(0 <= share <= 100 for share in shares))
        self.assertEqual({int(draw[3]) for draw in draws}, {self.table_size // 1_000_000})
        # Draws a tenth of a second apart fit into the time after the first second.
        self.assertLessEqual(len(draws) - 1,
                             MOST_DRAWS_PER_SECOND * (ended - started - FIRST_DRAW_AFTER))

    def test_cut_to_fit_a_narrow_terminal(self):
        # A line that wrapped would leave its first part behind when erased.
        run = TerminalRun([BINARY], self.folder, stdout="pipe", env=self.env, columns=30)
        self.addCleanup(run.close)
        texts = self.finish_drawing(run)
        self.assertEqual({len(text) for text in texts}, {29})

    def test_nothing_written_when_standard_error_is_redirected(self):
        run = TerminalRun([BINARY], self.folder, stderr="pipe", env=self.env)
        self.addCleanup(run.close)
        status, _, err = run.finish()
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(bytes(run.output), CLEAR + CONSOLE)

    def start_in_a_pane(self) -> TmuxPane:
        """darvelo in a tmux pane after some earlier output; back once the progress
        line is on the screen, on the line below "Heads:"."""
        darvelo = " ".join(shlex.quote(f"{key}={self.env[key]}")
                           for key in ("LD_PRELOAD", "ASAN_OPTIONS", "DARVELO_FAULT_SLOW"))
        pane = TmuxPane(f"echo earlier output; env {darvelo} {shlex.quote(BINARY)}", self.folder)
        self.addCleanup(pane.close)
        during = pane.wait_for("Gelesen: ")
        self.assertEqual(during[:4], SCREEN_START)
        self.assertRegex(during[4], r"^Gelesen: \d+ % \(\d+ von \d+ MB, \d+ MB/s\)$")
        return pane

    def test_screen_ends_as_without_it(self):
        pane = self.start_in_a_pane()
        self.assertEqual(pane.wait_for("status="),
                         SCREEN_START + [" 0 Analog(s).", "status=0"] + [""] * 19)

    def test_break_erases_it_before_its_message(self):
        pane = self.start_in_a_pane()
        pane.send_keys("C-c")
        pane.wait_for("Beliebige Taste")
        time.sleep(PAUSE_BOUND)  # keys typed during the prompt's pause are dropped
        pane.send_keys("x")
        screen = pane.wait_for("status=")
        # The progress line, and the terminal's echo of the key on it, make room for
        # "*Unterbrochen*"; the prompt's byte 129 shows as the pane's font has it.
        self.assertEqual(screen[:5] + screen[6:], SCREEN_START + ["*Unterbrochen*", "status=130"]
                         + [""] * 18)
        self.assertTrue(screen[5].startswith("Beliebige Taste zum Fortsetzen dr"), screen[5])


COPY_FROM_A_PIPE = re.compile(rb"Kopiert: (\d+) (KB|MB) \(\d+ MB/s\)")
COPY_OF_A_FILE = re.compile(rb"Kopiert: (\d+) % \((\d+) von (\d+) MB, \d+ MB/s\)")
MOST_COPY_DRAWS_PER_SECOND = 4


class StagingProgressTest(E2ETestCase):
    """The progress line of a long staging copy, from a slow pipe or a slow file."""

    def copy_draws(self, run, started) -> list:
        """Wait for the normal end of the run; check that the terminal got draws alone,
        each on an erased line, the copy's first after a second, and an erase after the
        last; return the copy's texts."""
        run.read_until(b"Kopiert: ")
        self.assertGreaterEqual(time.monotonic() - started, FIRST_DRAW_AFTER)
        status, out, _ = run.finish()
        ended = time.monotonic()
        self.assertEqual(status, 0)
        self.assertTrue(out.endswith(b" 0 Analog(s).\r\n"), out[-100:])
        shown = bytes(run.output)
        self.assertTrue(shown.startswith(ERASE) and shown.endswith(ERASE), shown)
        texts = shown[len(ERASE):-len(ERASE)].split(ERASE)
        copies = [text for text in texts if text.startswith(b"Kopiert: ")]
        # The copy's line is gone before the scan draws its own.
        self.assertEqual(texts[:len(copies)], copies)
        self.assertTrue(all(text.startswith(b"Gelesen: ") for text in texts[len(copies):]))
        self.assertLessEqual(len(copies) - 1,
                             MOST_COPY_DRAWS_PER_SECOND * (ended - started - FIRST_DRAW_AFTER))
        return copies

    def test_from_a_slow_pipe_the_bytes_without_a_total(self):
        # About 8 MB in pieces of 88 KB, 30 ms apart: some three seconds of copying.
        feeder = Feeder(LARGE, piece=len(BLOCK) * 4_000, pause=0.03)
        self.addCleanup(feeder.close)
        started = time.monotonic()
        run = TerminalRun([BINARY, "-"], self.scratch.folder, stdin=feeder.read_end,
                          stdout="pipe")
        self.addCleanup(run.close)
        draws = [COPY_FROM_A_PIPE.fullmatch(text) for text in self.copy_draws(run, started)]
        self.assertTrue(all(draws), draws)
        copied = [int(draw[1]) * (1_000 if draw[2] == b"KB" else 1_000_000) for draw in draws]
        self.assertEqual(copied, sorted(copied))
        self.assertLessEqual(copied[-1], len(LARGE))
        self.assertEqual((self.scratch.folder / "DARVELO.INP").read_bytes(), LARGE)

    def test_from_a_slow_file_the_share_of_its_size(self):
        self.scratch.write("big.csv", LARGE_TABLE)
        started = time.monotonic()
        run = TerminalRun([BINARY, "big.csv"], self.scratch.folder, stdin="null", stdout="pipe",
                          env=fault_env(slow=f"big.csv:{READ_RATE}"))
        self.addCleanup(run.close)
        draws = [COPY_OF_A_FILE.fullmatch(text) for text in self.copy_draws(run, started)]
        self.assertTrue(all(draws), draws)
        shares = [int(draw[1]) for draw in draws]
        self.assertEqual(shares, sorted(shares))
        self.assertEqual({int(draw[3]) for draw in draws}, {len(LARGE_TABLE) // 1_000_000})


if __name__ == "__main__":
    unittest.main()
