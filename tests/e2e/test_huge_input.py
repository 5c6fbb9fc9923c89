"""A work input file of more than 4 GiB, as a sparse file that costs no disk: its hole
is NUL bytes, which the reader drops, inside a data row between real rows. The run
must count the rows behind the hole, and its peak memory must not grow with the file.

The unoptimised debug build needs minutes for the hole, so the test runs only in the
sanitizer build (about 50 seconds there)."""

import os
import subprocess
import time
import unittest

from harness import BINARY, Expected, Scratch, mask

SANITIZED = os.environ.get("DARVELO_SANITIZED") == "1"
BEYOND_4_GIB = (1 << 32) + (1 << 20)
SMALL_HOLE = 1 << 26
# Peak memory may differ by this much between two runs of any size (KB).
PEAK_SLACK_KB = 1024
RUN_BOUND = 500  # seconds

HEADER = b"a;b\r\n1;2\r\n"
TAIL = b";y\r\n3;\r\n"


def write_sparse_table(path, hole: int):
    """The header, a row, then a row that begins with "x", runs on through `hole` NUL
    bytes to ";y", and one more row."""
    with open(path, "wb") as table:
        table.write(HEADER + b"x")
        table.seek(hole, os.SEEK_CUR)
        table.write(TAIL)


def one_processor():
    """The scan plans its slices by the processors it may use, and the sanitizer keeps
    each freed search block a while: on one processor the peak is the input's alone."""
    os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})


def run_with_peak(folder):
    """Run darvelo in `folder` on one processor; return its exit status, its standard
    output and error, and its peak resident memory in KB."""
    with open(folder / "console", "wb") as console, open(folder / "errors", "wb") as errors:
        process = subprocess.Popen([BINARY], cwd=folder, stdin=subprocess.DEVNULL,
                                   stdout=console, stderr=errors, preexec_fn=one_processor)
    deadline = time.monotonic() + RUN_BOUND
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            process.kill()
            process.wait()
            raise AssertionError(f"no end within {RUN_BOUND} s")
        time.sleep(0.1)
    return (os.waitstatus_to_exitcode(status), (folder / "console").read_bytes(),
            (folder / "errors").read_bytes(), usage.ru_maxrss)


class HugeSparseInput(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        if not SANITIZED:
            self.skipTest("the >4 GiB input runs in the sanitizer build only")
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def test_rows_behind_a_4_gib_hole_with_flat_memory(self):
        expected = Expected(b"", [b"a", b"b"], [3, 2], [], [b"a", b"b"])
        peaks = []
        for hole in (SMALL_HOLE, BEYOND_4_GIB):
            with self.subTest(hole=hole):
                folder = self.scratch.folder / str(hole)
                folder.mkdir()
                write_sparse_table(folder / "DARVELO.INP", hole)
                self.assertGreater(os.stat(folder / "DARVELO.INP").st_size, hole)
                status, console, errors, peak = run_with_peak(folder)
                self.assertEqual((status, errors), (0, b""))
                self.assertEqual(console, expected.console)
                for name, content in expected.files.items():
                    self.assertEqual(mask((folder / name).read_bytes()), content, name)
                peaks.append(peak)
        self.assertLess(peaks[1], peaks[0] + PEAK_SLACK_KB, f"peak memory in KB: {peaks}")


if __name__ == "__main__":
    unittest.main()
