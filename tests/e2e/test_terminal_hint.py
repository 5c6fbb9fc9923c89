"""The failure in plain words: one English line on a terminal's standard error after
the failure report, with the file, the line and the column where the run knows them;
nothing on a standard error that is not a terminal."""

import unittest

from harness import BANNER, BINARY, E2ETestCase, failure, mask
from terminal import CLEAR, LongScanCase, TerminalRun
from test_one_run_per_folder import HELD_TABLE, HeldRun

HEADS_4 = b"Heads: 4 \r\n"


class HintCase(E2ETestCase):
    def hint_of(self, files: dict, *args, **streams) -> tuple:
        """Run with standard error on a terminal (standard input off it, so no key
        prompt waits); return the exit status and what the terminal shows."""
        self.new_scratch()
        for name, data in files.items():
            self.scratch.write(name, data)
        settings = {"stdin": "null", "stdout": "pipe", **streams}
        run = TerminalRun([BINARY, *args], self.scratch.folder, **settings)
        self.addCleanup(run.close)
        status, _, err = run.finish()
        return status, mask(bytes(run.output)), err

    def assertHints(self, cases):
        """Each case: files, arguments, code, hint, and the line of the option words that
        may read the table, which follows the hint (none where the case has no fifth item)."""
        for files, args, code, hint, *suggestion in cases:
            with self.subTest(args=args, code=code, files=list(files)):
                status, shown, _ = self.hint_of(files, *args)
                lines = b"".join(b"darvelo: %s\r\n" % line for line in suggestion)
                self.assertEqual((status, shown),
                                 (code, b"darvelo: error %d: %s\r\n" % (code, hint) + lines))


class Hints(HintCase):
    def test_words_of_the_failures_a_user_meets(self):
        self.assertHints([
            ({}, (), 53, b"no DARVELO.INP in this folder (name a table: darvelo TABLE)"),
            ({}, ("Nix.csv",), 53, b"the table nix.csv was not found"),
            ({"DARVELO.INP": b"Name;Ort\r\n"}, (), 62,
             b"the table has a header line and no data row"),
            ({"DARVELO.INP": b""}, (), 62, b"DARVELO.INP is empty: it has no header line"),
            ({"DARVELO.INP": b"h" * 32_767 + b"\r\n1\r\n"}, (), 5,
             b"line 1 of DARVELO.INP is longer than 32,766 bytes"),
            ({"DARVELO.INP": b";" * 16_383 + b"\r\n1\r\n"}, (), 9,
             b"the header line of DARVELO.INP has 16,384 columns, more than the 16,383 a table "
             b"may have"),
        ])

    def test_options_after_the_tables_name(self):
        go_first = b"; options go before the table's name: darvelo "
        help_list = b" (darvelo --help lists the options, which go before the table's name)"
        self.assertHints([
            ({}, ("kunden.csv", "--json"), 53,
             b"the table kunden.csv --json was not found" + go_first + b"--json kunden.csv"),
            ({}, ("Meine Tabelle.csv", "--sep=|", "--Skip=1"), 53,
             b"the table meine tabelle.csv --sep=| --skip=1 was not found" + go_first +
             b"'--sep=|' --Skip=1 'Meine Tabelle.csv'"),
            ({}, ("--strict", "kunden.csv", "--json"), 53,
             b"the table kunden.csv --json was not found" + go_first +
             b"--strict --json kunden.csv"),
            ({}, ("-x", "nirgends/case.csv"), 76,
             b"a folder on the path of -x nirgends/case.csv does not exist; darvelo has no "
             b"option -x" + help_list),
            ({}, ("kunden.csv", "-v"), 53,
             b"the table kunden.csv -v was not found; darvelo has no option -v" + help_list),
            # After "--" the words are the name the user meant.
            ({}, ("--", "kunden.csv", "--json"), 53, b"the table kunden.csv --json was not found"),
        ])

    def test_after_the_failure_report_on_the_same_terminal(self):
        status, shown, _ = self.hint_of({}, stdout="tty")
        self.assertEqual(status, 53)
        self.assertEqual(shown, CLEAR + BANNER + failure(53) + b"darvelo: error 53: no "
                         b"DARVELO.INP in this folder (name a table: darvelo TABLE)\r\n")

    def test_after_the_last_console_line_of_a_normal_end(self):
        status, shown, _ = self.hint_of({"DARVELO.INP": b"a,b\r\n1,2\r\n3,4\r\n"}, stdout="tty")
        self.assertEqual(status, 0)
        self.assertTrue(shown.endswith(b"Heads: 1 \r\n 0 Analog(s).\r\ndarvelo: --sep=, may read "
                                       b"this table: then 100 % of the rows have 2 fields\r\n"),
                        shown[-200:])

    def test_nothing_on_a_standard_error_that_is_no_terminal(self):
        status, shown, err = self.hint_of({}, stdout="tty", stderr="pipe")
        self.assertEqual((status, err), (53, b""))
        self.assertEqual(shown, CLEAR + BANNER + failure(53))

    def test_line_and_column_near_the_start(self):
        self.assertHints([
            ({"DARVELO.INP": b"a;b;c;d\r\n1;2;3;4\r\n1;2;3;4;5\r\n"}, (), 9,
             b"line 3 of DARVELO.INP has a value in column 5, past the last of the 4 header "
             b"columns"),
            ({"DARVELO.INP": b"a\r\n1\r\n2\r\n" + b"r" * 32_767 + b"\r\n"}, (), 5,
             b"line 4 of DARVELO.INP is longer than 32,766 bytes"),
        ])


class HintOfAFolderInUse(E2ETestCase):
    def test_another_run_is_using_this_folder(self):
        self.scratch.write("DARVELO.INP", HELD_TABLE)
        HeldRun(self, self.scratch.folder)
        run = TerminalRun([BINARY], self.scratch.folder, stdin="null", stdout="pipe")
        self.addCleanup(run.close)
        status, _, _ = run.finish()
        self.assertEqual((status, bytes(run.output)),
                         (70, b"darvelo: error 70: another run is using this folder\r\n"))


class HintDeepInAParallelScan(HintCase):
    """A failing row far into a table of about 40 MB, which the scan cuts into slices."""

    HEADER = b"Name;Text;Zahl;Mehr\r\n"

    def test_first_failing_row_in_file_order(self):
        rows = LongScanCase.ROWS
        cases = [
            (rows * 15 + b"1;2;3;4;5\r\n" + rows * 5, 1_500_002, 5),
            (rows * 12 + b";;;;;;x\r\n" + rows * 3 + b"1;2;3;4;5\r\n" + rows * 5, 1_200_002, 7),
        ]
        for body, line, column in cases:
            self.assertHints([({"DARVELO.INP": self.HEADER + body}, (), 9,
                               b"line %s of DARVELO.INP has a value in column %d, past the last "
                               b"of the 4 header columns" % (f"{line:,}".encode(), column))])


if __name__ == "__main__":
    unittest.main()
