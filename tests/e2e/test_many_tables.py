"""The README's way of checking many tables at once, run as written on the real tables:
one folder per table, the runs in parallel, the JSON documents gathered into one."""

import json
import os
import re
import shutil
import subprocess
import unittest
from pathlib import Path

from harness import BINARY, REAL_TABLES, E2ETestCase, skip_under_wrapper

README = Path(__file__).resolve().parents[2] / "README.md"


def readme_commands() -> str:
    """The shell block under the README's heading on many tables."""
    text = README.read_text(encoding="utf-8")
    section = text[text.index("### Checking many tables at once"):]
    return re.search(r"```sh\n(.*?)```", section, re.S).group(1)


class ManyTables(E2ETestCase):
    def test_the_readme_commands_check_every_real_table(self):
        skip_under_wrapper("the shell's parallel runs")
        if not REAL_TABLES.is_dir():
            self.skipTest(f"no real tables at {REAL_TABLES}")
        if shutil.which("jq") is None:
            self.skipTest("no jq on this machine (apt-get install jq)")
        commands = readme_commands()
        self.assertIn('tables="$PWD/exports"', commands)
        commands = commands.replace('"$PWD/exports"', f"'{REAL_TABLES}'")
        env = dict(os.environ, PATH=f"{Path(BINARY).parent}{os.pathsep}{os.environ['PATH']}")
        done = subprocess.run(["bash", "-c", commands], cwd=self.scratch.folder, env=env,
                              timeout=300, stdin=subprocess.DEVNULL, capture_output=True)
        documents = json.loads((self.scratch.folder / "results.json").read_text("utf-8"))
        tables = sorted(path.name for path in REAL_TABLES.glob("*.csv"))
        # source is the path each run was given, as find spelled it; file is lower-cased.
        self.assertEqual(sorted(doc["source"] for doc in documents),
                         sorted(str(REAL_TABLES / name) for name in tables))
        for doc in documents:
            self.assertEqual(doc["file"], doc["source"].lower())
        to_look_at = [doc["source"] for doc in documents
                      if doc["findings"] is None or doc["findings"]]
        self.assertEqual(sorted(done.stdout.decode("utf-8").splitlines()), sorted(to_look_at))
        self.assertTrue(to_look_at)
        for name in tables:
            folder = self.scratch.folder / "checks" / name
            self.assertEqual(sorted(p.name for p in folder.iterdir()),
                             sorted(["DARVELO.INP", "DARVELO.OUT", "DARVELO.STA", "darvelo.lis",
                                     "result.json"]), name)
        by_name = {Path(doc["source"]).name: doc for doc in documents}
        self.assertEqual(by_name["btw90_kerg.csv"]["suggestion"], ["--skip=5"])
        self.assertEqual(by_name["kiesraad_tk2025_gemeente.csv"]["status"], 0)


if __name__ == "__main__":
    unittest.main()
