"""The option words before the table's name: in any order and letter case, "--" to end
them; a wrong one is a usage error that touches nothing: status 2, one line on standard
error, nothing on standard output, no screen clear and no key prompt on a terminal."""

import json
import unittest

from harness import BINARY, CRLF, WORK_INPUT, WRAPPER, E2ETestCase, pasted
from terminal import TerminalRun
from test_run_road import KUNDEN, kunden_run

CODE_PAGE_ERROR = (b"--code-page=NAME takes 437, 850, 1250, 1251, 1252, latin-1, "
                   b"latin-9, mac, utf-8 or utf-16 (or cp437, cp850, cp1250, cp1251, cp1252, "
                   b"windows-1250, windows-1251, windows-1252)")
# Each name of a code page in some letter case, and the page the result names.
CODE_PAGE_NAMES = [("437", "437"), ("CP437", "437"), ("850", "850"), ("cp850", "850"),
                   ("1252", "1252"), ("Cp1252", "1252"), ("WINDOWS-1252", "1252"),
                   ("1250", "1250"), ("CP1250", "1250"), ("Windows-1250", "1250"),
                   ("1251", "1251"), ("cp1251", "1251"), ("windows-1251", "1251"),
                   ("latin-1", "latin-1"), ("Latin-9", "latin-9"), ("MAC", "mac"),
                   ("utf-8", "utf-8")]
SEPARATOR_ERROR = (b"--sep=C takes one byte C other than a blank, a quote mark, CR, LF, "
                   b"NUL and byte 26, or the word tab or space")
QUOTES_ERROR = (b"--quotes=C takes one byte C other than a blank, a letter, a digit, "
                b"the separator, CR, LF, NUL and byte 26")
ESCAPE_ERROR = (b"--escape=C takes one byte C other than a blank, a letter, a digit, "
                b"the separator, the quote mark, CR, LF, NUL and byte 26")
SKIP_ERROR = b"--skip=N takes a whole number N from 0 to 2147483647"


def refused(word: bytes, rule: bytes) -> bytes:
    return b"darvelo: " + word + b" refused: " + rule


USAGE_ERRORS = [
    (("--qoutes", "kunden.csv"),
     b"darvelo: unknown option --qoutes (darvelo --help lists the options; a table of that "
     b"name: darvelo ./--qoutes)"),
    (("--jsonx",), b"darvelo: unknown option --jsonx (darvelo --help lists the options; a "
                   b"table of that name: darvelo ./--jsonx)"),
    (("--json", "--QUOTES", "--Json", "kunden.csv"), b"darvelo: option --json given twice"),
    (("--sep=,", "--SEP=;"), b"darvelo: option --sep given twice"),
    (("--sep=\xc3\xa4", "kunden.csv"), refused("--sep=\xc3\xa4".encode(), SEPARATOR_ERROR)),
    (("--sep",), refused(b"--sep", SEPARATOR_ERROR)),
    (("--quotes='", "--sep='", "kunden.csv"), refused(pasted(b"\"--quotes='\"", b"--quotes='"),
                                                      QUOTES_ERROR)),
    (("--quotes='", '--sep="'), refused(pasted(b"'--sep=\"'", b'--sep=\\^"'), SEPARATOR_ERROR)),
    (("--quotes=ab", "kunden.csv"), refused(b"--quotes=ab", QUOTES_ERROR)),
    (("--sep=#", "--quotes=#"), refused(pasted(b"'--quotes=#'", b"--quotes=#"), QUOTES_ERROR)),
    (("--sep=|", "--Quotes=|"), refused(pasted(b"'--Quotes=|'", b'"--Quotes=|"'), QUOTES_ERROR)),
    (("--quotes", "--Quotes='"), b"darvelo: option --quotes given twice"),
    (("--escape=x", "kunden.csv"), refused(b"--escape=x", ESCAPE_ERROR)),
    (("--escape='", "--quotes='"), refused(pasted(b"\"--escape='\"", b"--escape='"),
                                           ESCAPE_ERROR)),
    (("--escape",), refused(b"--escape", ESCAPE_ERROR)),
    (("--escape=;",), refused(pasted(b"'--escape=;'", b"--escape=;"), ESCAPE_ERROR)),
    (("--auto", "--AUTO"), b"darvelo: option --auto given twice"),
    (("--skip=-1", "kunden.csv"), refused(b"--skip=-1", SKIP_ERROR)),
    (("--skip=2147483648",), refused(b"--skip=2147483648", SKIP_ERROR)),
    (("--code-page=latin1", "kunden.csv"), refused(b"--code-page=latin1", CODE_PAGE_ERROR)),
    (("--code-page=", "kunden.csv"), refused(b"--code-page=", CODE_PAGE_ERROR)),
    (("--code-page",), refused(b"--code-page", CODE_PAGE_ERROR)),
    (("--help", "kunden.csv"),
     b"darvelo: --help takes no table name (a table of that name: darvelo " +
     pasted(b"'./--help kunden.csv'", b'"./--help kunden.csv"') + b")"),
]


class OptionWords(E2ETestCase):
    def test_reading_options_that_change_nothing_give_the_plain_bytes(self):
        # The kunden table holds no quote mark and no line before its header.
        expected = kunden_run(b"kunden.csv")
        for words in [("--quotes",), ("--SEP=;", "--Skip=0"), ("--skip=00", "--quotes", "--"),
                      ("--quotes='",), ("--escape=\\",), ("--QUOTES=#", "--escape=^")]:
            with self.subTest(words=words):
                self.new_scratch()
                self.scratch.write("kunden.csv", KUNDEN)
                result = self.run_darvelo(*words, "kunden.csv")
                self.assertRun(result, 0, expected.console,
                               {WORK_INPUT: KUNDEN, **expected.files})

    def test_each_code_page_name_changes_no_byte_and_names_the_page_in_the_result(self):
        expected = kunden_run(b"kunden.csv")
        for name, page in CODE_PAGE_NAMES:
            with self.subTest(name=name):
                self.new_scratch()
                self.scratch.write("kunden.csv", KUNDEN)
                result = self.run_darvelo("--code-page=" + name, "kunden.csv")
                self.assertRun(result, 0, expected.console,
                               {WORK_INPUT: KUNDEN, **expected.files})
                result = self.run_darvelo("--json", "--code-page=" + name, "kunden.csv")
                self.assertEqual(json.loads(result.stdout)["codePage"], page)

    def test_two_dashes_end_the_options(self):
        self.scratch.write("--quotes", KUNDEN)
        expected = kunden_run(b"--quotes")
        result = self.run_darvelo("--", "--quotes")
        self.assertRun(result, 0, expected.console, {WORK_INPUT: KUNDEN, **expected.files})

    def test_usage_errors_touch_nothing(self):
        for words, line in USAGE_ERRORS:
            for table in (None, KUNDEN):
                with self.subTest(words=words, table=table):
                    self.new_scratch()
                    if table:
                        self.scratch.write(WORK_INPUT, table)
                        self.scratch.write("kunden.csv", table)
                    before = self.scratch.names()
                    result = self.run_darvelo(*words)
                    self.assertEqual((result.status, result.stdout, result.stderr),
                                     (2, b"", line + CRLF))
                    self.assertEqual(self.scratch.names(), before)
                    if table:
                        self.assertEqual((self.scratch.folder / WORK_INPUT).read_bytes(), table)

    def test_usage_error_on_a_terminal_shows_its_line_alone(self):
        if WRAPPER:
            self.skipTest("a POSIX terminal; wine_console.py has the Windows console")
        words, line = USAGE_ERRORS[0]
        run = TerminalRun([BINARY, *words], self.scratch.folder, locale="C.UTF-8")
        self.addCleanup(run.close)
        status, _, _ = run.finish()
        self.assertEqual((status, bytes(run.output)), (2, line + CRLF))
        self.assertEqual(self.scratch.names(), [])


if __name__ == "__main__":
    unittest.main()
