"""--help and --version: the text on standard output and status 0, with nothing else
done: no file opened or made, no screen clear, no key prompt. A table of such a name is
still staged when named as a path."""

import unittest

from harness import BINARY, CRLF, WRAPPER, E2ETestCase, console_start, crlf_lines, failure
from terminal import TerminalRun
from test_run_road import KUNDEN, kunden_run

USAGE = crlf_lines(
    b"Usage: darvelo [OPTIONS] TABLE   copy TABLE to DARVELO.INP here, then check it",
    b"       darvelo [OPTIONS] -       the same with the table from standard input",
    b"       darvelo [OPTIONS]         check the DARVELO.INP already here",
    b"       darvelo --each [OPTIONS] PATH...   check a set of tables where they lie",
    b"       darvelo --help | --version",
    b"",
    b"darvelo checks the header line of a semicolon-separated table: it counts the",
    b"column names, counts per column the data rows that hold a value, reports names",
    b"that differ only in letter case or look alike, and lists the names in",
    b"case-blind order. A run writes these files in the current folder, replacing",
    b"those of an earlier run:",
    b"  DARVELO.INP  the copy of TABLE that is checked",
    b"  DARVELO.OUT  the report: header count, findings, alphabetical list",
    b"  DARVELO.STA  per column, the number of data rows with a value",
    b"  darvelo.lis  the names in alphabetical order",
    b"",
    b"Options, the leading words in any order and letter case, each at most once:",
    b"  --json            the result as one JSON document on standard output",
    b"  --quotes          a value in quote marks may hold separators and line ends",
    b"  --quotes=C        the same with the byte C as the quote mark in place of \"",
    b"  --escape=C        C before a quote mark or C in a quoted value stands for it",
    b"  --sep=C           fields are separated by the byte C (--sep=tab, --sep=space)",
    b"  --skip=N          the first N lines are dropped; line N+1 is the header",
    b"  --auto            find the separator, quote mark, escape and lines to skip",
    b"                    that the options do not give, from the table's start",
    b"  --code-page=NAME  the names' code page on the screen and in the JSON:",
    b"                    437, 850, 1250, 1251, 1252, latin-1, latin-9, mac, utf-8",
    b"                    or utf-16 (utf-16: the table is UTF-16 and read as its",
    b"                    UTF-8 twin)",
    b"  --html=FILE       the result as a page in FILE as well",
    b"  --expect=FILE     hold the header against FILE's: a Table Schema, a CSV on",
    b"                    the Web file, a DARVELO JSON document, or a table",
    b"  --strict          exit status 1 after a normal end with a finding, a hint",
    b"                    or a change from the --expect header; the English lines",
    b"                    on standard error for a log",
    b"  --each            every argument after the options is a table, a folder to",
    b"                    walk for tables, or - for a list of paths on standard",
    b"                    input; tells how their headers differ from the reference",
    b"                    (the --expect header, else the one most tables have)",
    b"  --                ends the options: --help or --x.csv after it names a table",
    b"",
    b"Exit status: 0 after a normal end (1 under --strict with a finding, a hint or",
    b"a change), the run-time error's code (1 to 255) after a failure, 2 after wrong",
    b"option words or a refused --expect FILE, 130 after a break (Ctrl+C).",
    b"With --each: 0, or 1 when a table failed (under --strict also when none was",
    b"found, or on a change, a finding or a hint), 2 after wrong words, 130 after a",
    b"break.",
    b"",
    b"The manual: man darvelo")
VERSION = crlf_lines(
    b"darvelo 1.3",
    b"Header line checker by the DARVELO developers, version 1.3 of 2007 Aug 03.")
# Every way of asking, as typed: words are joined, letters lowered, outer blanks trimmed.
ASKING = [(("--help",), USAGE), (("-h",), USAGE), (("/?",), USAGE), (("--HELP",), USAGE),
          (("  -H ",), USAGE), (("--Version",), VERSION)]


class InformationTest(E2ETestCase):
    def test_text_and_status_0_and_nothing_touched(self):
        self.assertTrue(all(len(line) <= 80 for line in USAGE.split(CRLF)))
        for args, text in ASKING:
            with self.subTest(args=args):
                self.new_scratch()
                result = self.run_darvelo(*args)
                self.assertRun(result, 0, text, {}, names=[])

    def test_a_table_so_named_is_left_alone_unless_named_as_a_path(self):
        self.scratch.write("--help", KUNDEN)
        self.assertRun(self.run_darvelo("--help"), 0, USAGE, {}, names=["--help"])
        expected = kunden_run(b"./--help")
        self.assertRun(self.run_darvelo("./--help"), 0, expected.console,
                       {"DARVELO.INP": KUNDEN, **expected.files},
                       names=["--help", "DARVELO.INP", *expected.files])

    def test_after_two_dashes_each_word_names_a_table(self):
        for word in ("--help", "-h", "/?", "--version", "-H"):
            with self.subTest(word=word):
                self.new_scratch()
                missing = self.run_darvelo("--", word)
                self.assertRun(missing, 53, console_start(word.lower().encode()) + failure(53),
                               {}, names=[])
                if "/" in word:
                    continue  # a table "?" in the root folder
                self.scratch.write(word, KUNDEN)
                expected = kunden_run(word.lower().encode())
                self.assertRun(self.run_darvelo("--", word), 0, expected.console,
                               {"DARVELO.INP": KUNDEN, **expected.files},
                               names=[word, "DARVELO.INP", *expected.files])

    def test_on_a_terminal_no_clear_and_no_key_prompt(self):
        if WRAPPER:
            self.skipTest("a POSIX terminal; wine_console.py has the Windows console")
        for args, text in ASKING:
            with self.subTest(args=args):
                run = TerminalRun([BINARY, *args], self.scratch.folder, locale="C.UTF-8")
                self.addCleanup(run.close)
                status, _, _ = run.finish()
                self.assertEqual((status, bytes(run.output)), (0, text))
                self.assertEqual(self.scratch.names(), [])


if __name__ == "__main__":
    unittest.main()
