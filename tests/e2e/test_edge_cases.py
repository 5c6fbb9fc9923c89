"""The edge cases of the name comparison, the case-blind sort and the fill statistics,
each run end to end with every byte of the console and the files compared.

The expected findings, orders and counts are written out; the plain procedures of
reference.py only fill in the parts of a run that a case is not about, and each table
also holds those procedures to the written-out values."""

import unittest

import reference
from harness import (BANNER, LIST_HEADING, E2ETestCase, Expected, crlf_lines, failure,
                     heads_line, identical, report_heading, similar, statistics_body,
                     statistics_heading)

Z28 = b"z" * 28


def names_of(header: bytes):
    return reference.fields(reference.read_lines(header + b"\r\n")[0])


class EdgeCaseRun(E2ETestCase):
    def assertTableRun(self, table: bytes, names, counts, findings, sorted_names):
        self.new_scratch()
        self.scratch.write("DARVELO.INP", table)
        expected = Expected(b"", names, counts, findings, sorted_names)
        self.assertRun(self.run_darvelo(), 0, expected.console,
                       {"DARVELO.INP": table, **expected.files},
                       names=["DARVELO.INP", "DARVELO.OUT", "DARVELO.STA", "darvelo.lis"])


class NameComparison(EdgeCaseRun):
    CASES = [
        (b"Name", []),
        (b"Name;Ort;NAME", [
            b"The Columns Name (col. 1) and NAME (col. 3) are identical, only lower/upper "
            b"differences",
            b"The columns Name (col. 1) and NAME (col. 3) seems not too different."]),
        (b"Ort;Ort", [
            b"The Columns Ort (col. 1) and Ort (col. 2) are identical, only lower/upper "
            b"differences",
            b"The columns Ort (col. 1) and Ort (col. 2) seems not too different."]),
        (b";", [
            b"The Columns  (col. 1) and  (col. 2) are identical, only lower/upper differences",
            b"The columns  (col. 1) and  (col. 2) seems not too different."]),
        (b"a;A;a", [identical(b"a", 1, b"A", 2), similar(b"a", 1, b"A", 2),
                    identical(b"a", 1, b"a", 3), similar(b"a", 1, b"a", 3),
                    identical(b"A", 2, b"a", 3), similar(b"A", 2, b"a", 3)]),
        (b"ab;ba", [b"The columns ab (col. 1) and ba (col. 2) seems not too different."]),
        (b"aff;bbi", [similar(b"aff", 1, b"bbi", 2)]),
        # Same exact product, but rounded step by step the two differ.
        (b"wxyzwxyz;zyxwzyxw", []),
        # Same sum (313) and product (120), different lengths.
        (b"a\xd8;bct", []),
        # Accented capitals are not lowered: sums 565 and 555.
        (b"\x8epfel;\x84pfel", []),
        # The grave accent makes the products +0 and -0, which are equal.
        (b"`ab;`0\x93", [similar(b"`ab", 1, b"`0\x93", 2)]),
        (b"a;b;c;d;e;f;g;h;i;j;B", [identical(b"b", 2, b"B", 11), similar(b"b", 2, b"B", 11)]),
        # Line feeds inside names end lines on the console only.
        (b"x\ny;X\nY", [identical(b"x\ny", 1, b"X\nY", 2), similar(b"x\ny", 1, b"X\nY", 2)]),
        # Products beyond single precision are compared by the same rounding.
        (Z28 + b";Name;b", []),
        (b"Name;" + Z28, []),
        (Z28.upper() + b";x;" + Z28, [identical(Z28.upper(), 1, Z28, 3),
                                      similar(Z28.upper(), 1, Z28, 3)]),
        (b"z" * 27 + b"y;y" + b"z" * 27 + b";" + b"z" * 26 + b"yz",
         [similar(b"z" * 27 + b"y", 1, b"z" * 26 + b"yz", 3)]),
        (b"p" * 33 + b"b;b" + b"p" * 33, [similar(b"p" * 33 + b"b", 1, b"b" + b"p" * 33, 2)]),
        (b"a" + b" " * 22 + b"a;A" + b" " * 22 + b"A",
         [identical(b"a" + b" " * 22 + b"a", 1, b"A" + b" " * 22 + b"A", 2),
          similar(b"a" + b" " * 22 + b"a", 1, b"A" + b" " * 22 + b"A", 2)]),
    ]

    def test_findings_on_the_console_and_in_the_report(self):
        for header, findings in self.CASES:
            with self.subTest(header=header[:40]):
                names = names_of(header)
                self.assertEqual(reference.findings(names), findings)
                self.assertTableRun(header + b"\r\n\r\n", names, [0] * len(names), findings,
                                    reference.exchange_sort(names))


    def test_spreadsheet_export_with_the_mark_and_lf_line_ends(self):
        # The mark is no part of the first name, so its case duplicate shows.
        table = b"\xef\xbb\xbfName;Ort;NAME\n1;Berlin;\n;;x\n"
        names = [b"Name", b"Ort", b"NAME"]
        findings = reference.findings(names)
        self.assertEqual(len(findings), 2)
        self.assertTableRun(table, names, [1, 1, 1], findings, reference.exchange_sort(names))


class AlphabeticalList(EdgeCaseRun):
    CASES = [
        (b"Zebra;\x8erger;apfel;_x;Apfel1;;b;\x84rger",
         [b"", b"_x", b"apfel", b"Apfel1", b"b", b"Zebra", b"\x84rger", b"\x8erger"]),
        (b"Name;NAME;alpha", [b"alpha", b"NAME", b"Name"]),
        (b"NAME;Name", [b"NAME", b"Name"]),
        (b"Zebra;Name;Alter", [b"Alter", b"Name", b"Zebra"]),
        (b"Name", [b"Name"]),
        (b"b;a;b", [b"a", b"b", b"b"]),
        # Equal keys are carried past each other by the exchanges.
        (b"c;C;b;B;a", [b"a", b"B", b"b", b"C", b"c"]),
        (b"{x;[x;5x;Ax;~;|;\\x;`x", [b"5x", b"[x", b"\\x", b"`x", b"Ax", b"{x", b"|", b"~"]),
    ]

    def test_case_blind_exchange_sort(self):
        for header, sorted_names in self.CASES:
            with self.subTest(header=header):
                names = names_of(header)
                self.assertEqual(reference.exchange_sort(names), sorted_names)
                self.assertTableRun(header + b"\r\n\r\n", names, [0] * len(names),
                                    reference.findings(names), sorted_names)

    def test_empty_name_lines(self):
        expected = Expected(b"", [b"", b"a"], [0, 0], [], [b"", b"a"])
        self.assertIn(b"\r\n   1 \r\n   2 a\r\n", expected.files["DARVELO.OUT"])
        self.assertEqual(expected.files["darvelo.lis"], crlf_lines(b"# =====", b": +", b"a: +a"))


class FillStatistics(EdgeCaseRun):
    CASES = [
        (b"\r\nx\r\n", [1]),
        (b"a;;b\r\n1;2;3\r\n;;\r\n", [1, 1, 1]),
        (b"a;b;c\r\n1\r\n1;2\r\n", [2, 1, 0]),
        (b"a;b;c\r\n1;2;3;\r\n1;2;3;;;\r\n;;3; ;\"\"\r\n", [2, 2, 3]),
        (b"a;b;c;d\r\n\"\";  ;\" \";\"\r\n\"x\"; y ;\"\"\"; \" \" \r\n", [1, 1, 1, 1]),
        (b"a\r\n1\r\n2", [2]),
        (b"a\r1\r2\r", [2]),
        (b"a\r\n1\r\n\r\n", [1]),
        (b"a;b\r\n\r\n", [0, 0]),
        (b"a\r\n1\r\r\n2\r\n", [2]),
        # LF alone and LF CR are data; NUL is dropped; byte 26 ends the file.
        (b"a;b\r\n;\n1\r\n", [0, 1]),
        (b"a;b\r\n;\n\r1\r\n", [0, 1]),
        (b"a;b\r\n\0;\0x\0\r\n", [0, 1]),
        (b"a;b\r\n1;2\x1a;3\r\n4;5\r\n", [1, 1]),
    ]

    def test_counts(self):
        for table, counts in self.CASES:
            with self.subTest(table=table):
                lines = reference.read_lines(table)
                names = reference.fields(lines[0])
                self.assertEqual(reference.filled_counts(lines[1:], len(names)), counts)
                self.assertTableRun(table, names, counts, reference.findings(names),
                                    reference.exchange_sort(names))

    def test_statistics_lines(self):
        self.assertEqual(statistics_body([b""], [1]), b"     1\r\n")
        self.assertEqual(statistics_body([b"a", b"", b"b"], [1, 1, 1]),
                         crlf_lines(b"a     1", b"      1", b"b     1"))

    def test_count_over_99999_is_shown_with_percent(self):
        table = b"a;b\r\n" + b"x;y\r\n" * 99_999 + b"x"
        self.assertTableRun(table, [b"a", b"b"], [100_000, 99_999], [], [b"a", b"b"])
        self.assertEqual(self.scratch.folder.joinpath("DARVELO.STA").read_bytes(),
                         statistics_heading(b"") + crlf_lines(b"a %100000", b"b 99999"))

    def test_line_feed_files_are_read_line_by_line(self):
        self.assertTableRun(b"a;b\n1;2\n;3\n\n", [b"a", b"b"], [1, 2], [], [b"a", b"b"])
        # A multi-line header cell of a CR LF export keeps its LF as data.
        self.assertTableRun(b'"Name\nVorname";Ort\r\n1;2\r\n;3\r\n', [b"Name\nVorname", b"Ort"],
                            [1, 2], [], [b"Name\nVorname", b"Ort"])

    def test_line_feed_file_of_a_header_line_alone_stops_with_62(self):
        table = b"a;b;c\n"
        self.scratch.write("DARVELO.INP", table)
        self.assertRun(self.run_darvelo(), 62, BANNER + heads_line(3) + failure(62), {
            "DARVELO.INP": table,
            "DARVELO.OUT": report_heading(b"", 3),
            "DARVELO.STA": statistics_heading(b""),
            "darvelo.lis": LIST_HEADING,
        })


if __name__ == "__main__":
    unittest.main()
