"""--expect=FILE: the table's header held against an expected one, told by FILE's
content (a table, a Table Schema, a CSV on the Web file, a DARVELO document). The
files, the console up to its last line and the page's other parts are those of the run
without it; the changes follow on the console, in the JSON under "expected" and in a
section of the page. A FILE that holds no expected header is a usage error that
touches nothing."""

import json
import os
import re
import unittest

from harness import OUTPUT_NAMES, WORK_INPUT, WRAPPER, E2ETestCase, crlf_lines, piped
from test_json import VALIDATOR
from test_run_road import KUNDEN

KUNDEN_HEADER = ["Name", "Vorname", "Ort", "Alter"]


def schema(names, match=None) -> bytes:
    """A Table Schema of `names`, with its fieldsMatch when given."""
    doc = {"fields": [{"name": name, "type": "string"} for name in names]}
    if match:
        doc["fieldsMatch"] = match
    return json.dumps(doc, ensure_ascii=False).encode()


def change(kind, name=None, position=None, reference=None, reference_position=None) -> dict:
    return {"kind": kind, "name": name, "position": position, "reference": reference,
            "referencePosition": reference_position}


class Expect(E2ETestCase):
    def expect_run(self, expect: bytes, *words, table=KUNDEN, file_name="soll.json"):
        """The run with --expect=FILE (FILE holding `expect`) and `words`, and the same
        run without it in a folder of its own: the same files, and the same console up
        to the run's last line. Return the run with it and the lines it added."""
        runs = []
        for with_expect in (True, False):
            self.new_scratch()
            self.scratch.write("kunden.csv", table)
            self.scratch.write(file_name, expect)
            option = (f"--expect={file_name}",) if with_expect else ()
            runs.append(self.run_darvelo(*option, *words, "kunden.csv"))
        expected, plain = runs
        for name in (WORK_INPUT, *OUTPUT_NAMES):
            self.assertEqual(expected.file(name), plain.file(name), name)
        self.assertEqual(expected.stderr, plain.stderr)
        if "--json" in words:
            return expected, None
        self.assertTrue(expected.console.startswith(plain.console))
        return expected, expected.console[len(plain.console):]

    def expected_key(self, expect: bytes, *words, **kwargs) -> dict:
        """The "expected" of the JSON document of the run with --expect, valid against
        the schema; the rest of the document that of the run without it."""
        result, _ = self.expect_run(expect, "--json", *words, **kwargs)
        doc = json.loads(result.stdout)
        VALIDATOR.validate(doc)
        self.new_scratch()
        self.scratch.write("kunden.csv", kwargs.get("table", KUNDEN))
        plain = json.loads(self.run_darvelo("--json", *words, "kunden.csv").stdout)
        expected = doc.pop("expected")
        self.assertEqual(doc, plain)
        return expected

    def test_each_kind_of_file_gives_the_names_it_holds(self):
        csvw_group = {"@context": "http://www.w3.org/ns/csvw", "tables": [
            {"url": "monat.csv", "tableSchema": {"columns": [{"name": "x"}]}},
            {"url": "https://example.org/daten/Kunden.CSV", "tableSchema": {"columns": [
                {"titles": {"de": ["Name", "Nachname"], "en": "Surname"}},
                {"titles": ["Vorname"], "name": "first"},
                {"name": "row", "virtual": True},
                {"name": "Ort"}, {"titles": "Alter"}]}}]}
        cases = [
            ("a table", b"Name;Vorname;Ort;Alter\r\n", "soll.csv"),
            ("a table read with its own --auto", b"Name,Vorname,Ort,Alter\n1,2,3,4\n", "soll.csv"),
            ("a table schema", schema(KUNDEN_HEADER), "soll.json"),
            ("a csvw group", json.dumps(csvw_group).encode(), "soll.json"),
        ]
        for what, content, file_name in cases:
            with self.subTest(what):
                words = ("--auto",) if "--auto" in what else ()
                expected = self.expected_key(content, *words, file_name=file_name)
                self.assertEqual(expected, {"source": file_name, "names": KUNDEN_HEADER,
                                            "fieldsMatch": "exact", "changes": []})

    def test_a_darvelo_document_stands_for_its_header(self):
        self.scratch.write("other.csv", b"Name;Ort;Land\r\n1;2;3\r\n")
        run_document = self.run_darvelo("--json", "other.csv").stdout
        set_document = json.dumps({
            "kind": "set", "status": 0, "groups": [], "tables": [],
            "reference": {"from": "majority", "source": "a.csv", "names": ["Name", "Ort", "Land"],
                          "tables": 2}}).encode()
        for what, content in (("run", run_document), ("set", set_document)):
            with self.subTest(what):
                expected = self.expected_key(content)
                self.assertEqual(expected["names"], ["Name", "Ort", "Land"])
                self.assertEqual(expected["changes"], [
                    change("extra", "Vorname", 2),
                    change("renamed", "Alter", 4, "Land", 3),
                ])

    def test_fields_match_allows_what_it_says(self):
        # (fieldsMatch, the expected names, whether kunden.csv keeps to them)
        cases = [
            (None, KUNDEN_HEADER, True),
            ("exact", ["Vorname", "Name", "Ort", "Alter"], False),
            ("equal", ["Vorname", "Name", "Alter", "Ort"], True),
            ("equal", ["Name", "Vorname", "Ort"], False),
            ("subset", ["Name", "Alter"], True),
            ("subset", ["Name", "Land"], False),
            ("superset", ["Name", "Vorname", "Ort", "Alter", "Land"], True),
            ("superset", ["Name", "Vorname", "Ort"], False),
            ("partial", ["Land", "Ort"], True),
            ("partial", ["Land", "Stadt"], False),
        ]
        for match, names, keeps in cases:
            with self.subTest(match=match, names=names):
                expected = self.expected_key(schema(names, match))
                self.assertEqual(expected["fieldsMatch"], match or "exact")
                self.assertEqual(expected["changes"] == [], keeps, expected["changes"])

    def test_changes_with_names_and_positions(self):
        expected = self.expected_key(schema(["Name", "Ort", "Alter", "PLZ"]))
        self.assertEqual(expected["changes"], [
            change("extra", "Vorname", 2),
            change("missing", reference="PLZ", reference_position=4),
        ])

    def test_strict_exits_1_for_a_change(self):
        for names, match, status in ((KUNDEN_HEADER, None, 0), (["Name", "PLZ"], None, 1),
                                     (["Name", "Ort"], "subset", 0)):
            with self.subTest(names=names, match=match):
                result, _ = self.expect_run(schema(names, match), "--strict")
                self.assertEqual(result.status, status)
                result, _ = self.expect_run(schema(names, match), "--strict", "--json")
                self.assertEqual((result.status, json.loads(result.stdout)["status"]),
                                 (status, status))
                VALIDATOR.validate(json.loads(result.stdout))

    def test_console_lines_after_the_last_line(self):
        _, added = self.expect_run(schema(KUNDEN_HEADER))
        self.assertEqual(added, crlf_lines(b"Expected header of soll.json: no change"))
        _, added = self.expect_run(schema(["Name", "Ort", "Alter"], "superset"))
        self.assertEqual(added, crlf_lines(
            b"Expected header of soll.json (fieldsMatch superset): 1 change",
            b"  " + CHANGE_TEXTS["extra Vorname"]))
        _, added = self.expect_run(schema(["Name", "Vorname", "Ort", "Alter", "PLZ", "Land"]))
        self.assertEqual(added, crlf_lines(
            b"Expected header of soll.json: 2 changes",
            b"  " + CHANGE_TEXTS["missing PLZ"], b"  " + CHANGE_TEXTS["missing Land"]))

    def test_a_run_that_stops_holds_what_it_read(self):
        # A table without data rows stops after its header was read: the changes are
        # there, and the console ends with the failure as without the option.
        result, added = self.expect_run(schema(["Name", "PLZ"]), table=b"Name;Ort\r\n")
        self.assertEqual((result.status, added), (62, b""))
        expected = self.expected_key(schema(["Name", "PLZ"]), table=b"Name;Ort\r\n")
        self.assertEqual(expected["changes"], [change("renamed", "Ort", 2, "PLZ", 2)])
        # A missing table stops before: no changes to tell.
        self.scratch.write("soll.json", schema(["Name"]))
        result = self.run_darvelo("--expect=soll.json", "--json", "fehlt.csv")
        doc = json.loads(result.stdout)
        VALIDATOR.validate(doc)
        self.assertEqual((result.status, doc["expected"]["changes"]), (53, None))

    def test_the_page_adds_its_section_alone(self):
        pages = []
        for words in (("--expect=soll.json",), ()):
            self.new_scratch()
            self.scratch.write("kunden.csv", KUNDEN)
            self.scratch.write("soll.json", schema(["Name", "Ort", "Alter", "PLZ"]))
            result = self.run_darvelo(*words, "--html=seite.html", "kunden.csv")
            self.assertEqual(result.status, 0)
            pages.append(result.file("seite.html"))
        with_expect, plain = pages
        section = re.search(rb'<section id="expected">.*?</section>\n', with_expect, re.S)
        self.assertIsNotNone(section)
        self.assertEqual(with_expect.replace(section.group(0), b""), plain)
        self.assertIn(b'<li class="extra">', section.group(0))
        self.assertIn(b'<a href="#c2">(col. 2)</a>', section.group(0))
        self.assertIn(b'<li class="missing">', section.group(0))


class BadExpectFile(E2ETestCase):
    EARLIER = {WORK_INPUT: b"a;b\r\n1;2\r\n", "DARVELO.OUT": b"earlier report\r\n",
               "DARVELO.STA": b"earlier statistics\r\n", "darvelo.lis": b"# =====\r\n"}

    def assertRefused(self, expect_word: str, line: bytes, *words, whole=True, **kwargs):
        """A usage error: status 2, the one line on standard error (beginning with
        `line` unless `whole`), nothing on standard output, every file of an earlier run
        and the table as they were, and nothing new in the folder."""
        self.scratch.write("kunden.csv", KUNDEN)
        for name, data in self.EARLIER.items():
            self.scratch.write(name, data)
        before = {p.name: (p.stat().st_mtime_ns, p.read_bytes() if p.is_file() else None)
                  for p in self.scratch.folder.iterdir()}
        result = self.run_darvelo(f"--expect={expect_word}", *words, "--html=seite.html",
                                  "kunden.csv", **kwargs)
        self.assertEqual((result.status, result.stdout), (2, b""))
        if whole:
            self.assertEqual(result.stderr, line + b"\r\n")
        self.assertTrue(result.stderr.startswith(line) and result.stderr.endswith(b"\r\n"))
        self.assertEqual(result.stderr.count(b"\n"), 1)
        after = {p.name: (p.stat().st_mtime_ns, p.read_bytes() if p.is_file() else None)
                 for p in self.scratch.folder.iterdir()}
        self.assertEqual(after, before)

    def test_each_file_without_an_expected_header(self):
        cases = [
            (None, b"no such file"),
            (b'{"title": "Kunden"}',
             b"a JSON object that is no Table Schema, CSV on the Web metadata or DARVELO document"),
            (b'{"fields": []}', b"it names no column"),
            (b'{"fields": [{"name": "Name"}, {"type": "integer"}]}', b"field 2 has no name"),
            (b'{"fields": [{"name": "Name"}], "fieldsMatch": "some"}',
             b"its fieldsMatch is none of exact, equal, subset, superset and partial"),
            (b'{"tableSchema": {"columns": [{"datatype": "string"}]}}',
             b"column 1 has neither titles nor a name"),
            (b'{"fields": [{"name": "Name"}]', b"it starts as a JSON object but holds no valid JSON"),
            # An empty table: the line ends in the reading's own words on why.
            (b"", b"no header line could be read: "),
        ]
        for content, reason in cases:
            with self.subTest(content=content):
                self.new_scratch()
                if content is not None:
                    self.scratch.write("soll.json", content)
                self.assertRefused("soll.json", b"darvelo: --expect=soll.json: " + reason,
                                   whole=content != b"")

    def test_a_folder_and_an_unreadable_file(self):
        (self.scratch.folder / "ordner").mkdir()
        self.assertRefused("ordner", b"darvelo: --expect=ordner: a folder, not a file")
        self.new_scratch()
        self.need_unprivileged_user()
        self.scratch.write("soll.json", schema(KUNDEN_HEADER)).chmod(0)
        self.assertRefused("soll.json", b"darvelo: --expect=soll.json: cannot be read: access denied",
                           unprivileged=True)

    def test_the_option_word_without_a_file(self):
        self.assertRefused("", b"darvelo: --expect= refused: --expect=FILE takes the name of the "
                               b"file with the expected header")


class PipedExpectFile(E2ETestCase):
    """A pipe gives its bytes once: a JSON file read through one is read whole, and a
    table, whose header is read where it lies, is refused with the reason."""

    def setUp(self):
        super().setUp()
        if WRAPPER:
            self.skipTest("a pipe named as a file is POSIX only here")
        self.scratch.write("kunden.csv", KUNDEN)

    def run_piped(self, content: bytes):
        reading = piped(content)
        try:
            return self.run_darvelo("--expect=/dev/stdin", "kunden.csv", stdin=reading)
        finally:
            os.close(reading)

    def test_a_schema_through_a_pipe(self):
        result = self.run_piped(schema(KUNDEN_HEADER))
        self.assertEqual(result.status, 0)
        self.assertTrue(result.console.endswith(
            crlf_lines(b"Expected header of /dev/stdin: no change")), result.console)

    def test_a_table_through_a_pipe_is_refused(self):
        result = self.run_piped(b"Name;Vorname;Ort;Alter\r\n")
        self.assertEqual((result.status, result.stdout, result.stderr), (
            2, b"", b"darvelo: --expect=/dev/stdin: a pipe, from which only a JSON file is read: "
                    b"name the table's file\r\n"))
        self.assertEqual(self.scratch.names(), ["kunden.csv"])


# The English of each change on the console, as the comparison tells it.
CHANGE_TEXTS = {
    "extra Vorname": b"extra: Vorname (col. 2)",
    "missing PLZ": b"missing: PLZ (col. 5 of the reference)",
    "missing Land": b"missing: Land (col. 6 of the reference)",
}

if __name__ == "__main__":
    unittest.main()
