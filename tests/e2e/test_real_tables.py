"""Every real table of the shared data folder, staged by its own name: the run must end
with the exit status noted here and a silent standard error (no sanitizer report), and
its console and output files must equal the golden files of tests/golden/<table>/
byte for byte (stamps and failure location masked; files over 64 KiB are kept
gzipped).

After a deliberate change of behaviour, regenerate the golden files with
tools/regenerate-golden.sh (or this script with --regenerate) and review the diff."""

import gzip
import os
import sys
import unittest
from pathlib import Path

from harness import OUTPUT_NAMES, REAL_TABLES, E2ETestCase

GOLDEN = Path(__file__).resolve().parents[1] / "golden"
REGENERATE = "--regenerate" in sys.argv
CONSOLE = "console"
GZIPPED_FROM = 64 * 1024

# The exit status of each table that does not complete: 9 for a value past the last
# column, 62 for a header line without a data row.
FAILING = {
    "bnetza_kraftwerksliste_2018.csv": 9,
    "btw17_kerg_vorlaeufig.crlf.csv": 9,
    "btw17_kerg_vorlaeufig.csv": 9,
    "btw90_kerg.crlf.csv": 9,
    "btw90_kerg.csv": 9,
    "destatis_12411-0001.crlf.csv": 9,
    "destatis_12411-0001.csv": 9,
    "libreto_vorlage_header_only.csv": 62,
    "univocity_european.crlf.csv": 9,
    "univocity_european.csv": 9,
}
TWIN_SUFFIX = ".crlf.csv"


def real_tables():
    return sorted(path for path in REAL_TABLES.glob("*.csv"))


class RealTables(E2ETestCase):
    def setUp(self):
        if not REAL_TABLES.is_dir():
            self.skipTest(f"no shared data folder at {REAL_TABLES} (DARVELO_SHARED)")
        super().setUp()

    def run_table(self, table: Path):
        self.new_scratch()
        os.symlink(table, self.scratch.folder / table.name)
        return self.run_darvelo(table.name)

    def test_every_table_as_it_is_and_as_its_cr_lf_copy(self):
        tables = real_tables()
        self.assertTrue(tables, f"no tables in {REAL_TABLES}")
        for table in tables:
            with self.subTest(table=table.name):
                result = self.run_table(table)
                golden = GOLDEN / table.name
                if REGENERATE:
                    write_golden(golden, result)
                    continue
                self.assertRun(result, FAILING.get(table.name, 0), read_golden(golden, CONSOLE),
                               {name: read_golden(golden, name) for name in OUTPUT_NAMES},
                               names=[table.name, "DARVELO.INP"] +
                               [name for name in OUTPUT_NAMES
                                if read_golden(golden, name) is not None])
                staged = (self.scratch.folder / "DARVELO.INP").read_bytes()
                self.assertEqual(staged, table.read_bytes())

    @unittest.skipIf(REGENERATE, "regenerating")
    def test_every_lf_original_reads_as_its_cr_lf_twin(self):
        twins = [table for table in real_tables() if table.name.endswith(TWIN_SUFFIX)]
        self.assertTrue(twins, f"no CR LF twins in {REAL_TABLES}")
        for twin in twins:
            original = twin.with_name(twin.name[:-len(TWIN_SUFFIX)] + ".csv")
            with self.subTest(table=original.name):
                self.assertTrue(b"\r" not in original.read_bytes()[:32_767])
                twin_run = self.run_table(twin)
                expected = {name: renamed(twin_run.file(name), twin.name, original.name)
                            for name in OUTPUT_NAMES}
                expected_console = renamed(twin_run.console, twin.name, original.name)
                result = self.run_table(original)
                self.assertRun(result, twin_run.status, expected_console, expected,
                               names=[original.name, "DARVELO.INP"] +
                               [name for name in OUTPUT_NAMES if expected[name] is not None])

    @unittest.skipIf(REGENERATE, "regenerating")
    def test_every_golden_folder_has_its_table(self):
        names = {table.name for table in real_tables()}
        self.assertEqual(sorted(p.name for p in GOLDEN.iterdir() if p.name not in names), [])
        self.assertEqual(sorted(set(FAILING) - names), [])


def renamed(content, old: str, new: str):
    """`content` with the file name `old` in its headings and on its console as `new`."""
    return None if content is None else content.replace(old.encode(), new.encode())


def read_golden(folder: Path, name: str):
    """The golden bytes of `name`, or None when the run must not make it."""
    path, packed = folder / name, folder / (name + ".gz")
    if packed.exists():
        return gzip.decompress(packed.read_bytes())
    return path.read_bytes() if path.exists() else None


def write_golden(folder: Path, result):
    folder.mkdir(parents=True, exist_ok=True)
    for path in folder.iterdir():
        path.unlink()
    for name in (CONSOLE, *OUTPUT_NAMES):
        content = result.console if name == CONSOLE else result.file(name)
        if content is None:
            continue
        if len(content) >= GZIPPED_FROM:
            (folder / (name + ".gz")).write_bytes(gzip.compress(content, mtime=0))
        else:
            (folder / name).write_bytes(content)


if __name__ == "__main__":
    if REGENERATE:
        sys.argv.remove("--regenerate")
    unittest.main()
