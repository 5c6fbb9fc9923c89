"""--auto: the words it finds for the real tables, its one line on a terminal's standard
error, and a run with --auto that leaves the same four files, console and status as
the run given the words it found (the real tables and the dialect sets of the shared
data folder)."""

import os
import re
import shlex
import unittest

from harness import (BINARY, OUTPUT_NAMES, REAL_TABLES, SHARED, WORK_INPUT, WRAPPER,
                     E2ETestCase)
from terminal import TerminalRun

DIALECT_SETS = SHARED / "data" / "dialects"
# The words --auto must find, as its line names them to paste into a POSIX shell; every
# other real table (and every .crlf twin of these alike) gets none.
FOUND = {
    "bnetza_kraftwerksliste_2018.csv": "--quotes",
    "univocity_european.csv": "--quotes '--escape=\\'",
    "gus_bdl_ludn_3427.csv": "--quotes",
    "btw90_kerg.csv": "--skip=5",
    "destatis_12411-0001.csv": "--skip=4",
    "btw17_kerg_vorlaeufig.csv": "--skip=2",
}
READ_AS = re.compile(rb"darvelo: read as (.*)\r\n")


def expected_words(name: str) -> str:
    return FOUND.get(name.replace(".crlf.csv", ".csv"), "")


class AutoCase(E2ETestCase):
    def words_found(self, table) -> str:
        """The words of the line --auto writes on a terminal's standard error."""
        self.new_scratch()
        run = TerminalRun([BINARY, "--auto", "--", str(table)], self.scratch.folder,
                          stdin="null", stdout="null")
        self.addCleanup(run.close)
        run.finish()
        # A long scan's progress line may follow.
        found = READ_AS.match(bytes(run.output))
        self.assertIsNotNone(found, bytes(run.output))
        words = found.group(1).decode("latin-1")
        return "" if words == "the default dialect" else words

    def assertSameRun(self, table, words: str):
        """--auto and the words it found, split as a POSIX shell splits them: the same
        status, console and four files."""
        runs = []
        for args in (["--auto"], shlex.split(words)):
            self.new_scratch()
            os.symlink(table, self.scratch.folder / table.name)
            result = self.run_darvelo(*args, "--", table.name)
            runs.append((result.status, result.console,
                         [result.file(name) for name in (WORK_INPUT, *OUTPUT_NAMES)]))
        self.assertEqual(runs[0], runs[1], f"{table.name}: --auto against {words!r}")


@unittest.skipIf(WRAPPER, "a POSIX terminal")
class RealTables(AutoCase):
    def setUp(self):
        if not REAL_TABLES.is_dir():
            self.skipTest(f"no shared data folder at {REAL_TABLES} (DARVELO_SHARED)")
        super().setUp()

    def test_the_words_found_and_the_same_run_as_given_them(self):
        tables = sorted(REAL_TABLES.glob("*.csv"))
        self.assertTrue(tables)
        for table in tables:
            with self.subTest(table=table.name):
                words = self.words_found(table)
                self.assertEqual(words, expected_words(table.name))
                self.assertSameRun(table, words)


@unittest.skipIf(WRAPPER, "a POSIX terminal")
class DialectSets(AutoCase):
    def setUp(self):
        if not DIALECT_SETS.is_dir():
            self.skipTest(f"no dialect sets at {DIALECT_SETS} (DARVELO_SHARED)")
        super().setUp()

    def test_the_same_run_as_given_the_words_found(self):
        tables = sorted(DIALECT_SETS.glob("*/tables/*"))
        self.assertTrue(tables)
        for table in tables:
            with self.subTest(table=f"{table.parent.parent.name}/{table.name}"):
                self.assertSameRun(table, self.words_found(table))


class Words(AutoCase):
    @unittest.skipIf(WRAPPER, "a POSIX terminal")
    def test_read_as_on_a_terminal(self):
        for table, line in [
            (b"a,b\r\n1,2\r\n3,4\r\n", b"darvelo: read as --sep=,\r\n"),
            (b"a;b\r\n1;2\r\n3;4\r\n", b"darvelo: read as the default dialect\r\n"),
            (b"Titel\r\na\tb\r\n1\t\"x\ty\"\r\n", b"darvelo: read as --sep=tab --quotes --skip=1\r\n"),
            # Quoted to paste into a shell, which would take | as a pipe.
            (b"a|b\r\n1|2\r\n3|4\r\n", b"darvelo: read as '--sep=|'\r\n"),
            # A licence of more lines than a title has, before the header.
            (b"# licence, terms: see below\r\n" * 30 + b"id,name\r\n1,a\r\n",
             b"darvelo: read as --sep=, --skip=30\r\n"),
            # Names of one column written "last, first": by "," a row would be the header,
            # and the run would stop with 9 at the wider row.
            (b"Name\r\n" + b"Smith, John\r\nDoe, Jane\r\n" * 3 + b"Garcia, Jose, Jr.\r\n",
             b"darvelo: read as the default dialect\r\n"),
        ]:
            with self.subTest(table=table):
                self.new_scratch()
                self.scratch.write(WORK_INPUT, table)
                run = TerminalRun([BINARY, "--auto"], self.scratch.folder, stdin="null",
                                  stdout="pipe")
                self.addCleanup(run.close)
                self.assertEqual(run.finish()[0], 0)
                self.assertEqual(bytes(run.output), line)

    def test_the_words_given_beside_it_win(self):
        self.scratch.write(WORK_INPUT, b"a,b;c\r\n1,2;3\r\n4,5;6\r\n")
        doc_auto = self.run_darvelo("--json", "--auto", "--sep=;")
        self.assertEqual(doc_auto.status, 0)
        self.assertIn(b'"headerCount": 2', doc_auto.stdout)

    def test_nothing_on_a_standard_error_that_is_no_terminal(self):
        self.scratch.write(WORK_INPUT, b"a,b\r\n1,2\r\n")
        result = self.run_darvelo("--auto")
        self.assertEqual((result.status, result.stderr), (0, b""))


if __name__ == "__main__":
    unittest.main()
