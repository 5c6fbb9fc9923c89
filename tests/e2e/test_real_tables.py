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

# The exit status of each table that does not complete: 5 for a line longer than the
# reader takes (LF-only files are one line), 9 for a value past the last column, 62
# for a header line without a data row.
FAILING = {
    "bnetza_kraftwerksliste_2018.csv": 9,
    "btw17_kerg_trimmed_macroman.csv": 5,
    "btw17_kerg_vorlaeufig.crlf.csv": 9,
    "btw17_kerg_vorlaeufig.csv": 5,
    "btw90_kerg.crlf.csv": 9,
    "btw90_kerg.csv": 5,
    "destatis_12411-0001.crlf.csv": 9,
    "destatis_12411-0001.csv": 62,
    "dwd_produkt_nieder_tag_03362.csv": 62,
    "dwd_stationsliste_excel.csv": 5,
    "fread_1680_header_encoding.csv": 62,
    "kiesraad_tk2025_gemeente.csv": 5,
    "league_csv_prenoms.csv": 5,
    "libreto_vorlage_header_only.csv": 62,
    "swisstopo_plzo_lv95.csv": 5,
    "univocity_european.crlf.csv": 9,
    "univocity_european.csv": 62,
}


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
    def test_every_golden_folder_has_its_table(self):
        names = {table.name for table in real_tables()}
        self.assertEqual(sorted(p.name for p in GOLDEN.iterdir() if p.name not in names), [])
        self.assertEqual(sorted(set(FAILING) - names), [])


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
