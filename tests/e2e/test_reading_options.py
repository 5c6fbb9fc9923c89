"""Reading other tables: --skip drops the lines before the header line, --sep takes
another separator, --quotes reads quoted values by it (--quotes=C by another quote mark,
--escape=C with escapes); a run without reading options that reads a table wrongly names the
option that may read it, on a terminal's standard error and in the JSON."""

import json
import shlex
import unittest

from harness import (BINARY, REAL_TABLES, WORK_INPUT, WRAPPER, E2ETestCase, Expected,
                     failure, mask)
from terminal import TerminalRun

PLAIN = {"separator": ";", "quotes": False, "skip": 0, "quote": None, "escape": None, "found": None}


def document(result) -> dict:
    return json.loads(result.stdout.decode("utf-8"))


class Skip(E2ETestCase):
    def test_the_lines_before_the_header_are_no_rows(self):
        # (table, skip, names, counts): the mark and the line ends come from line 1.
        cases = [
            (b"Name;Ort\r\n1;2\r\n", 0, [b"Name", b"Ort"], [1, 1]),
            (b"Titel\r\n# Stand 2025\r\nName;Ort\r\n1;\r\n;2\r\n", 2, [b"Name", b"Ort"], [1, 1]),
            (b"\xef\xbb\xbfTitel\r\nName;Ort\r\n1;2\r\n", 1, [b"Name", b"Ort"], [1, 1]),
            (b"Titel\nx;y;z\nName;Ort\n1;2\n\n", 2, [b"Name", b"Ort"], [1, 1]),
            (b'"a;b\r\n"\r\nName\r\n1\r\n', 2, [b"Name"], [1]),
        ]
        for table, skip, names, counts in cases:
            with self.subTest(table=table, skip=skip):
                self.new_scratch()
                self.scratch.write(WORK_INPUT, table)
                result = self.run_darvelo("--skip=%d" % skip)
                expected = Expected(b"", names, counts, [], sorted(names, key=bytes.lower))
                self.assertRun(result, 0, expected.console,
                               {WORK_INPUT: table, **expected.files})

    def test_skipped_lines_are_plain_lines_under_quotes(self):
        # Line 1 opens a quote mark that it never closes: skipped, it is a line like any.
        table = b'Stand "2025\r\n"Name;1";Ort\r\n"a\r\nb";\r\n'
        self.scratch.write(WORK_INPUT, table)
        doc = document(self.run_darvelo("--json", "--quotes", "--skip=1"))
        self.assertEqual((doc["status"], doc["dataRows"]), (0, 1))
        self.assertEqual([(c["name"], c["filled"]) for c in doc["columns"]],
                         [("Name;1", 1), ("Ort", 0)])
        self.assertEqual(doc["dialect"], {**PLAIN, "quotes": True, "skip": 1, "quote": '"'})

    def test_no_header_line_after_the_skipped_lines_touches_no_output(self):
        table = b"Titel\r\nName;Ort\r\n"
        for skip in (2, 3, 2_147_483_647):
            with self.subTest(skip=skip):
                self.new_scratch()
                self.scratch.write(WORK_INPUT, table)
                self.scratch.write("DARVELO.OUT", b"earlier")
                result = self.run_darvelo("--json", "--skip=%d" % skip)
                self.assertEqual(result.status, 62)
                doc = document(result)
                self.assertEqual(doc["error"]["hint"], "DARVELO.INP has %s lines or fewer: no "
                                 "header line follows those --skip drops" % f"{skip:,}")
                self.assertEqual(doc["dialect"], {**PLAIN, "skip": skip})
                self.assertEqual(self.scratch.names(), [WORK_INPUT, "DARVELO.OUT"])
                self.assertEqual((self.scratch.folder / "DARVELO.OUT").read_bytes(), b"earlier")

    def test_the_header_as_the_last_line_has_no_data_row(self):
        self.scratch.write(WORK_INPUT, b"Titel\r\nName;Ort\r\n")
        result = self.run_darvelo("--skip=1")
        self.assertEqual(result.status, 62)
        self.assertTrue(result.console.endswith(failure(62)))

    def test_line_numbers_stay_those_of_the_file(self):
        self.scratch.write(WORK_INPUT, b"Titel\r\nName;Ort\r\n1;2\r\n1;2;3\r\n")
        doc = document(self.run_darvelo("--json", "--skip=1"))
        self.assertEqual((doc["status"], doc["error"]["row"], doc["error"]["column"]), (9, 4, 3))
        self.assertEqual(doc["suggestion"], None)

    def test_an_over_long_skipped_line_stops_before_any_output(self):
        self.scratch.write(WORK_INPUT, b"t" * 32_767 + b"\r\nName\r\n1\r\n")
        doc = document(self.run_darvelo("--json", "--skip=1"))
        self.assertEqual((doc["status"], doc["error"]["row"]), (5, 1))
        self.assertEqual(self.scratch.names(), [WORK_INPUT])


class Separator(E2ETestCase):
    def test_another_separator_gives_the_bytes_of_the_semicolon_twin(self):
        twin = b'Name;Ort;"Wert";ORT\r\nA;B; ;\r\n;"";x;\r\n1;2;3;4;5\r\n'
        for word, separator in (("--sep=,", b","), ("--SEP=TAB", b"\t"), ("--sep=|", b"|"),
                                (b"--sep=\xa7", b"\xa7")):
            with self.subTest(separator=separator):
                self.new_scratch()
                self.scratch.write(WORK_INPUT, twin)
                expected = self.run_darvelo()
                self.new_scratch()
                self.scratch.write(WORK_INPUT, twin.replace(b";", separator))
                result = self.run_darvelo(word)
                self.assertEqual((result.status, result.console), (9, expected.console))
                for name in ("DARVELO.OUT", "DARVELO.STA", "darvelo.lis"):
                    self.assertEqual(result.file(name), expected.file(name), name)

    def test_a_tab_separates_and_a_semicolon_is_data(self):
        self.scratch.write(WORK_INPUT, b"Name\tOrt;Land\r\nA\t\r\n\tB;C\r\n")
        doc = document(self.run_darvelo("--json", "--sep=tab"))
        self.assertEqual([(c["name"], c["filled"]) for c in doc["columns"]],
                         [("Name", 1), ("Ort;Land", 1)])
        self.assertEqual(doc["dialect"], {**PLAIN, "separator": "\t"})


class Quotes(E2ETestCase):
    def test_quoted_values_hold_the_separator_given_and_line_ends(self):
        # The same table by ";", "," and tab: each quoted value may hold its separator,
        # a doubled quote mark or a line end, and a record of two lines is one row.
        table = b'"Name;Vorname";Ort\r\n"a;b";\r\n;"c\r\nd"\r\n"x""y"; z \r\n'
        for separator, word in ((b";", None), (b",", "--sep=,"), (b"\t", "--sep=tab")):
            with self.subTest(separator=separator):
                self.new_scratch()
                twin = table.replace(b";", separator)
                self.scratch.write(WORK_INPUT, twin)
                result = self.run_darvelo("--quotes", *([word] if word else []))
                names = [b"Name" + separator + b"Vorname", b"Ort"]
                expected = Expected(b"", names, [2, 2], [], sorted(names, key=bytes.lower))
                self.assertRun(result, 0, expected.console, {WORK_INPUT: twin, **expected.files})

    def run_of(self, table: bytes, *words):
        self.new_scratch()
        self.scratch.write(WORK_INPUT, table)
        return self.run_darvelo(*words)

    def test_another_quote_mark_and_an_escape_byte_read_as_the_doubled_twin(self):
        # The twin's values: "a;b" across a separator, a line end, doubled quote marks,
        # a backslash last and one inside; the others write the same values their way.
        twin = (b'"Name;Vorname";Ort;"Wert"\r\n"a;b";;"e\\f"\r\n;"c\r\nd";"a\\"\r\n'
                b'"x""y"; z ;""""\r\n""; ;"\\"\r\n')
        escaped = (b'"Name;Vorname";Ort;"Wert"\r\n"a;b";;"e\\f"\r\n;"c\r\nd";"a\\\\"\r\n'
                   b'"x\\"y"; z ;"\\""\r\n""; ;"\\\\"\r\n')
        expected = self.run_of(twin, "--quotes")
        self.assertEqual(expected.status, 0)
        for table, words in [(twin.replace(b'"', b"'"), ("--quotes='",)),
                             (twin.replace(b'"', b"#"), ("--QUOTES=#", "--sep=;")),
                             (escaped, ("--escape=\\",)),
                             (escaped.replace(b'"', b"'"), ("--escape=\\", "--quotes='"))]:
            with self.subTest(words=words):
                result = self.run_of(table, *words)
                self.assertEqual((result.status, result.console), (0, expected.console))
                for name in ("DARVELO.OUT", "DARVELO.STA", "darvelo.lis"):
                    self.assertEqual(result.file(name), expected.file(name), name)

    def test_a_line_led_by_an_lf_is_not_quoted_whatever_follows(self):
        # By the CR rules an LF that starts a line is data, and no blank: the quote mark
        # after it opens nothing, whether the line is the last one or not.
        for table, status, row in [(b'h\rx\r\n\n"a;b"\r', 9, 3),
                                   (b'h\rx\r\n\n"a;b"\ry\r', 9, 3),
                                   (b'h\rx\r\n\n"\r"\ry\r', 62, 4),
                                   (b"h\rx\r\n\n'a;b'\ry\r", 9, 3)]:
            with self.subTest(table=table):
                words = ("--quotes='",) if b"'" in table else ("--quotes",)
                doc = document(self.run_of(table, "--json", *words))
                self.assertEqual((doc["status"], doc["error"]["row"]), (status, row))


class BlankSeparator(E2ETestCase):
    def test_each_blank_separates_and_quote_marks_may_hold_blanks(self):
        table = b'Name Ort Land\r\nA  B\r\n"x y" 1\r\n'
        for words, counts in [(("--sep=space",), [2, 1, 2]),
                              (("--SEP=Space", "--quotes"), [2, 1, 1])]:
            with self.subTest(words=words):
                self.new_scratch()
                self.scratch.write(WORK_INPUT, table)
                doc = document(self.run_darvelo("--json", *words))
                self.assertEqual([(c["name"], c["filled"]) for c in doc["columns"]],
                                 list(zip(["Name", "Ort", "Land"], counts)))
                self.assertEqual(doc["dialect"]["separator"], " ")


class Suggestions(E2ETestCase):
    def suggestion_of(self, table: bytes, *words):
        self.new_scratch()
        self.scratch.write(WORK_INPUT, table)
        doc = document(self.run_darvelo("--json", *words))
        return doc["status"], doc["suggestion"]

    def test_which_option_a_run_suggests(self):
        cases = [
            (b"Wahl 1990\r\nName;Ort\r\n1;2\r\n", 9, ["--skip=1"]),
            (b'A;B\r\n1;2\r\n"x;y";2\r\n', 9, ["--quotes"]),
            (b'A;B\r\n1;2\r\n"x;y;w\r\nz";2\r\n', 9, ["--quotes"]),
            # The record read from the stopping line on starts in the middle of one.
            (b'A;B\r\n1;2\r\n"x\r\n;y";"2\r\n"\r\n', 9, ["--quotes"]),
            (b'"A;B";C;D;E\r\n"x;y;z";2;3;4\r\n', 9, ["--quotes"]),
            (b'A;B\r\n"x;y;2\r\n', 9, ["--skip=1"]),
            (b'Titel\r\nA;"B;C"\r\n1;2\r\n', 9, ["--quotes", "--skip=1"]),
            # A comma table with one ";" deep inside: the separator, not the stopping line.
            (b"a,b,c\r\n" + b"1,2,3\r\n" * 272 + b"1,2;x,3\r\n", 9, ["--sep=,"]),
            # A comma table with quoted commas: all the words it needs.
            (b'a,b,c\r\n1,"x,y",3\r\n2,"u,v",4\r\n', 0, ["--sep=,", "--quotes"]),
            (b"a,b,c|d\r\n1,2,3\r\n", 0, ["--sep=,"]),
            (b"a\tb|c\tz\r\n1\t2\r\n", 0, ["--sep=tab"]),
            (b"a|b\r\n1\r\n", 0, ["--sep=|"]),
            (b"a,b|c\tz\r\n1\r\n", 0, ["--sep=,"]),
            (b"Name\r\n1\r\n", 0, None),
            (b"Name;Ort\r\n1;2\r\n", 0, None),
            (b"a,b;c\r\n1\r\n", 0, None),
            (b"Name;Ort\r\n", 62, None),
            (b";" * 16_383 + b"\r\n1\r\n", 9, None),
        ]
        for table, status, suggestion in cases:
            with self.subTest(table=table[:30]):
                self.assertEqual(self.suggestion_of(table), (status, suggestion))

    def test_none_from_a_run_with_reading_options(self):
        for words in (("--skip=0",), ("--sep=;",), ("--quotes",)):
            with self.subTest(words=words):
                self.assertEqual(self.suggestion_of(b"a,b\r\n1\r\n", *words), (0, None))

    def test_on_a_terminal_after_the_hint_line(self):
        if WRAPPER:
            self.skipTest("a POSIX terminal")
        for table, lines in [
            (b"Titel\r\nName;Ort\r\n1;2\r\n",
             [b"darvelo: error 9: line 2 of DARVELO.INP has a value in column 2, past the last "
              b"of the 1 header columns",
              b"darvelo: --skip=1 may read this table: then 100 % of the rows have 2 fields"]),
            (b"a,b,c\r\n1,2,3\r\n",
             [b"darvelo: --sep=, may read this table: then 100 % of the rows have 3 fields"]),
        ]:
            with self.subTest(table=table):
                self.new_scratch()
                self.scratch.write(WORK_INPUT, table)
                run = TerminalRun([BINARY], self.scratch.folder, stdin="null", stdout="pipe")
                self.addCleanup(run.close)
                run.finish()
                self.assertEqual(mask(bytes(run.output)), b"".join(l + b"\r\n" for l in lines))


class RealTables(E2ETestCase):
    def setUp(self):
        super().setUp()
        if not REAL_TABLES.is_dir():
            self.skipTest(f"no real tables at {REAL_TABLES}")

    def test_the_suggested_run_reads_further_or_another_header(self):
        # (table, the words suggested, the line the plain run stopped at, 0 for none)
        cases = [
            ("btw90_kerg.csv", ["--skip=5"], 6),
            ("destatis_12411-0001.csv", ["--skip=4"], 5),
            ("btw17_kerg_vorlaeufig.csv", ["--skip=2"], 3),
            ("btw90_kerg.crlf.csv", ["--skip=5"], 6),
            ("univocity_european.csv", ["--quotes", "--escape=\\"], 2),
            ("bnetza_kraftwerksliste_2018.csv", ["--quotes"], 380),
            ("gus_bdl_ludn_3427.csv", ["--quotes"], 0),
        ]
        for name, words, line in cases:
            with self.subTest(table=name):
                self.new_scratch()
                plain = document(self.run_darvelo("--json", str(REAL_TABLES / name)))
                stop = (plain["error"] or {}).get("row", 0)
                self.assertEqual((stop, plain["suggestion"]), (line, words))
                suggested = document(self.run_darvelo("--json", *words, str(REAL_TABLES / name)))
                error = suggested["error"] or {}
                self.assertIsNone(suggested["suggestion"])
                if line:
                    self.assertTrue(suggested["status"] == 0 or error.get("row", 0) > line, error)
                else:
                    self.assertNotEqual(suggested["headerCount"], plain["headerCount"])
                if name == "univocity_european.csv":
                    self.assertEqual(suggested["status"], 0)

    @unittest.skipIf(WRAPPER, "the hint's words quoted for a POSIX shell")
    def test_the_hints_words_paste_into_a_shell(self):
        # (table, the hint's words as standard error names them under --strict)
        cases = [
            ("univocity_european.csv", b"--quotes '--escape=\\'"),
            ("btw90_kerg.csv", b"--skip=5"),
            ("gus_bdl_ludn_3427.csv", b"--quotes"),
        ]
        for name, words in cases:
            with self.subTest(table=name):
                self.new_scratch()
                doc = document(self.run_darvelo("--json", str(REAL_TABLES / name)))
                result = self.run_darvelo("--strict", str(REAL_TABLES / name))
                hint = result.stderr.splitlines()[-1]
                self.assertTrue(hint.startswith(b"darvelo: " + words + b" may read this table: "),
                                hint)
                self.assertEqual(shlex.split(words.decode()), doc["suggestion"])
                # A normal end that a hint follows fails under --strict.
                if doc["status"] == 0:
                    self.assertEqual(result.status, 1)


if __name__ == "__main__":
    unittest.main()
