"""The accuracy goal of --auto on the dialect sets of the shared data folder: the share
of files whose separator, header count, whole run and header names come out as the
annotated dialect's (bench/dialect_accuracy.py: separator 99.5 %, header count 99 %, whole
run 98 %, names 98 %), on each set and on all together; the test prints the table and
fails below the goal."""

import subprocess
import sys
import unittest
from pathlib import Path

from harness import BINARY, SHARED, WRAPPER

SCRIPT = Path(__file__).resolve().parents[2] / "bench" / "dialect_accuracy.py"
DIALECT_SETS = SHARED / "data" / "dialects"


class Accuracy(unittest.TestCase):
    @unittest.skipIf(WRAPPER, "the script runs the native binary")
    def test_the_shares_reach_the_goal(self):
        if not DIALECT_SETS.is_dir():
            self.skipTest(f"no dialect sets at {DIALECT_SETS} (DARVELO_SHARED)")
        done = subprocess.run([sys.executable, str(SCRIPT), "--darvelo", BINARY, "--data",
                               str(DIALECT_SETS), "--no-duckdb", "--goal", "--misses"],
                              capture_output=True, text=True)
        print(done.stdout, end="")
        self.assertEqual(done.returncode, 0, "below the goal:\n" + done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
