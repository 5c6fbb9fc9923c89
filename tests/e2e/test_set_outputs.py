"""The outputs of a set of tables: darvelo --each --json gives one document valid
against doc/darvelo-set.schema.json (which takes each table's reading from the single
document's schema); darvelo --each --html=FILE writes the set's page, opened in
headless Chromium and read back from its DOM: one matrix row per header, one column
per reference name and per name beyond it, each cell's kind by its letter and its
colour, the failed tables and the table of all tables. The sizes: a small set, 5,000
tables, 16,383 columns. A screenshot of each page is kept (browser.SCREENSHOTS)."""

import json
import tempfile
import unittest
from pathlib import Path

import jsonschema
from referencing import Registry, Resource

from harness import REAL_TABLES, SHARED, E2ETestCase
from test_html_page import BrowserCase, digest
from test_wide_header import MAX_COLUMNS, widest_header

DOC = Path(__file__).resolve().parents[2] / "doc"
SCHEMAS = [json.loads((DOC / name).read_text(encoding="utf-8"))
           for name in ("darvelo-set.schema.json", "darvelo-result.schema.json")]
VALIDATOR = jsonschema.Draft202012Validator(
    SCHEMAS[0], registry=Registry().with_resources(
        [(schema["$id"], Resource.from_contents(schema)) for schema in SCHEMAS]))
PAGE = "set.html"

HEADER = "Kundennummer;Name;Straße;PLZ;Ort"
ROWS = "1;Meier;Hauptstraße 1;10115;Berlin\r\n2;Huber;Gartenweg 2;80331;München\r\n"
# Copies of one table with each kind of change, one that empties a column the others
# fill, and one that stops (a header line alone).
PLANTED = {
    "exports/2024-01.csv": HEADER + "\r\n" + ROWS,
    "exports/2024-02.csv": HEADER + "\r\n" + ROWS,
    "exports/2024-03.csv": HEADER + "\r\n" + ROWS,
    "exports/2024-04.csv": "Kundennummer;name;Strasse;Postleitzahl;Ort\r\n" + ROWS,
    "exports/2024-05.csv": "Ort;Kundennummer;Name;Straße;Name\r\n1;2;3;4;5\r\n",
    "exports/2024-06.csv": HEADER + ";Fax\r\n1;2;3;4;5;6\r\n",
    "exports/2024-07.csv": HEADER + "\r\n1;Meier;Hauptstraße 1;10115;\r\n",
    "exports/2024-08.csv": HEADER + "\r\n",
}
# Each group's row in the matrix, column by column (Kundennummer, Name, Straße, PLZ,
# Ort, then the second Name and Fax, as the groups meet them): its letters; "" for an
# empty cell.
PLANTED_MATRIX = [
    ["P", "P", "P", "P", "E", "", ""],
    ["P", "C", "S", "R", "P", "", ""],
    ["P", "P", "P", "M", "O", "D", ""],
    ["P", "P", "P", "P", "P", "", "A"],
]
KINDS = {"P": "k-present", "C": "k-case", "S": "k-spelling", "R": "k-renamed",
         "M": "k-missing", "O": "k-moved", "E": "k-emptied", "A": "k-extra", "D": "k-duplicate"}

# What the page's DOM holds: the matrix's columns, rows and cells (the blocks of
# columns joined), the cells' colours, the failed tables and the table of all tables.
READ_PAGE = r"""(() => {
  const blocks = [...document.querySelectorAll("#matrix .block table")];
  const columns = blocks.flatMap((b) => [...b.tHead.rows[0].cells].map((th) => ({
    name: th.textContent, kind: th.className})));
  const heads = [...document.querySelectorAll("#matrix .row-head")];
  const rows = heads.map((head, g) => ({
    id: head.id, text: head.textContent,
    cells: blocks.flatMap((b) => [...b.tBodies[0].rows[g].cells].map((td) => ({
      letters: td.textContent, kind: td.className.split(" ")[0] || "",
      shade: td.className.split(" ")[1] || "", title: td.title,
      colour: getComputedStyle(td).backgroundColor})))}));
  return {
    title: document.title,
    facts: Object.fromEntries([...document.querySelectorAll(".facts tr")]
                              .map((tr) => [tr.cells[0].textContent, tr.cells[1].textContent])),
    columns, rows, blocks: blocks.length,
    legend: [...document.querySelectorAll(".cell-legend li")].map((li) => li.textContent),
    failed: [...document.querySelectorAll("#failed li")].map((li) => li.textContent),
    tables: [...document.querySelectorAll("#tables tbody tr")].map(
      (tr) => [...tr.cells].map((td) => td.textContent)),
    groupLinks: [...document.querySelectorAll("#tables a")].map((a) => a.getAttribute("href")),
    brokenLinks: [...document.querySelectorAll("a[href]")].map((a) => a.getAttribute("href"))
                 .filter((t) => !t.startsWith("#") || !document.getElementById(t.slice(1))),
    policy: document.querySelector("meta[http-equiv=Content-Security-Policy]").content,
    style: document.querySelector("style").textContent,
    scripts: document.querySelectorAll("script").length,
  };
})()"""


def plant(scratch, tables: dict):
    for name, text in tables.items():
        scratch.write(name, text.encode("utf-8"))


class SetDocumentTest(E2ETestCase):
    def each_json(self, *args):
        result = self.run_darvelo("--each", "--json", *args)
        document = json.loads(result.stdout)
        self.assertEqual(list(VALIDATOR.iter_errors(document)), [])
        return result.status, document

    def test_the_planted_set_gives_every_kind_of_change_in_a_valid_document(self):
        plant(self.scratch, PLANTED)
        status, document = self.each_json("exports")
        self.assertEqual(status, 1)
        self.assertEqual(document["totals"],
                         {"tables": 8, "headers": 4, "changes": 8, "failed": 1})
        self.assertEqual(document["reference"],
                         {"from": "majority", "source": "exports/2024-01.csv",
                          "names": HEADER.split(";"), "tables": 4})
        changes = [(change["kind"], change["name"], change["position"], change["reference"],
                    change["referencePosition"])
                   for table in document["tables"] for change in table["changes"]]
        self.assertEqual(changes, [
            ("case", "name", 2, "Name", 2), ("spelling", "Strasse", 3, "Straße", 3),
            ("renamed", "Postleitzahl", 4, "PLZ", 4), ("moved", "Ort", 1, "Ort", 5),
            ("duplicate", "Name", 5, None, None), ("missing", None, None, "PLZ", 4),
            ("extra", "Fax", 6, None, None), ("emptied", "Ort", 5, "Ort", 5)])
        # The schema refuses what it must: a change's nulls, an unknown key.
        broken = json.loads(json.dumps(document))
        broken["tables"][4]["changes"][2]["name"] = "PLZ"
        broken["totals"]["seconds"] = 1
        self.assertEqual(sorted(error.validator for error in VALIDATOR.iter_errors(broken)),
                         ["additionalProperties", "type"])

    def test_a_comma_twin_and_a_1252_twin_under_auto(self):
        for k in range(3):
            self.scratch.write("t%d.csv" % k, (HEADER + "\r\n" + ROWS).encode("utf-8"))
        self.scratch.write("t3-comma.csv", (HEADER + "\r\n" + ROWS).replace(";", ",")
                           .encode("utf-8"))
        self.scratch.write("t4-1252.csv", (HEADER + "\r\n" + ROWS).encode("cp1252"))
        status, document = self.each_json("--auto", ".")
        self.assertEqual(status, 0)
        changes = {table["source"]: table["changes"] for table in document["tables"]}
        self.assertEqual(changes["./t3-comma.csv"], [
            {"kind": "dialect", "name": "--sep=,", "position": None, "reference": "",
             "referencePosition": None}])
        self.assertEqual(changes["./t4-1252.csv"], [
            {"kind": "codePage", "name": "1252", "position": None, "reference": "utf-8",
             "referencePosition": None}])
        self.assertEqual(document["totals"]["changes"], 2)

    def test_under_strict_each_table_carries_its_single_runs_suggestion(self):
        plant(self.scratch, {"t/comma.csv": "id,Ort\r\n1,Köln\r\n",
                             "t/pipe.csv": "id|Ort\r\n1|x\r\n",
                             "t/quoted.csv": "id;Ort\r\n1;\"x;y\"\r\n",
                             "t/plain.csv": HEADER + "\r\n" + ROWS})
        status, document = self.each_json("--strict", "t")
        self.assertEqual(status, 1)
        suggestions = {table["source"]: table["suggestion"] for table in document["tables"]}
        for source, suggestion in suggestions.items():
            folder = Path(tempfile.mkdtemp(dir=self.scratch.folder))  # one run per folder
            single = json.loads(self.run_darvelo("--json", str(self.scratch.folder / source),
                                                 cwd=folder).stdout)
            self.assertEqual(suggestion, single["suggestion"], source)
        self.assertEqual(suggestions, {"t/comma.csv": ["--sep=,"], "t/pipe.csv": ["--sep=|"],
                                       "t/quoted.csv": ["--quotes"], "t/plain.csv": None})
        # Without --strict no table is looked at, and the entries are as they were.
        _, plain = self.each_json("t")
        self.assertEqual([t["source"] for t in plain["tables"] if "suggestion" in t], [])

    def test_the_shared_tables_give_valid_documents_with_and_without_auto(self):
        dialects = SHARED / "data" / "dialects"
        if not REAL_TABLES.is_dir() or not dialects.is_dir():
            self.skipTest(f"no shared data folder at {SHARED} (DARVELO_SHARED)")
        for words in ([], ["--auto"]):
            with self.subTest(words=words):
                status, document = self.each_json(*words, str(REAL_TABLES), str(dialects))
                self.assertIn(status, (0, 1))
                self.assertGreater(document["totals"]["tables"], 200)


class SetPageTest(BrowserCase):
    def open_page(self, screenshot: str, *args) -> dict:
        """Run --each --html over `args`, open the page, keep its screenshot, read its
        DOM: it asked for nothing, logged no error, and its policy allows its style
        sheet alone."""
        result = self.run_darvelo("--each", "--html=" + PAGE, *args)
        self.assertIn(result.status, (0, 1), result.stderr)
        visit = self.browser.open(self.scratch.folder / PAGE)
        self.browser.screenshot(screenshot)
        self.assertEqual((visit.errors, visit.requests, visit.dialogs), ([], [], []))
        dom = self.browser.evaluate(READ_PAGE)
        self.assertEqual(dom["policy"],
                         f"default-src 'none'; style-src 'sha256-{digest(dom['style'])}'; "
                         "script-src 'none'; base-uri 'none'; form-action 'none'")
        self.assertEqual((dom["scripts"], dom["brokenLinks"]), (0, []))
        return dom

    def test_each_kind_of_cell_by_its_letter_and_its_colour(self):
        plant(self.scratch, PLANTED)
        dom = self.open_page("set-planted.png", "exports")
        self.assertEqual([c["name"] for c in dom["columns"]],
                         [*HEADER.split(";"), "Name", "Fax"])
        self.assertEqual([c["kind"] for c in dom["columns"]], [""] * 5 + ["duplicate", "extra"])
        self.assertEqual([[cell["letters"] for cell in row["cells"]] for row in dom["rows"]],
                         PLANTED_MATRIX)
        colours = {}
        for row, letters in zip(dom["rows"], PLANTED_MATRIX):
            for cell, letter in zip(row["cells"], letters):
                self.assertEqual(cell["kind"], KINDS.get(letter, ""), cell)
                if letter:
                    colours.setdefault(letter, set()).add(cell["colour"])
        # Every kind has its own colour; a full column and a missing one differ in shade.
        self.assertEqual(len({min(c) for c in colours.values()}), len(KINDS))
        self.assertEqual(dom["rows"][2]["cells"][3]["shade"], "s0")
        self.assertEqual(dom["rows"][1]["cells"][3]["title"],
                         "Postleitzahl, column 4, 100.0 % filled")
        self.assertEqual(dom["rows"][0]["cells"][4]["title"],
                         "column 5, 85.7 % filled, emptied in 1 of 4 tables")
        self.assertEqual([row["text"] for row in dom["rows"]][:2],
                         ["4 tables the reference, from exports/2024-01.csvto exports/2024-07.csv",
                          "1 table: exports/2024-04.csv"])
        self.assertEqual(len(dom["legend"]), len(KINDS))
        self.assertEqual(dom["facts"]["Totals"], "8 tables, 4 headers, 8 changes, 1 failed")
        self.assertEqual(dom["facts"]["Most tables' code page"], "utf-8")
        self.assertNotIn("Most tables read as", dom["facts"])
        self.assertEqual(len(dom["failed"]), 1)
        self.assertTrue(dom["failed"][0].startswith("exports/2024-08.csv: error 62, "))
        self.assertEqual([row[1] for row in dom["tables"]], sorted(PLANTED))
        self.assertEqual(dom["groupLinks"], ["#g1", "#g1", "#g1", "#g2", "#g3", "#g4", "#g1"])

    def test_five_thousand_tables_make_one_row_per_header(self):
        for k in range(5000):
            header = HEADER if k % 100 else HEADER.replace("PLZ", "plz")
            self.scratch.write("many/t%04d.csv" % k, (header + "\r\n" + ROWS).encode("utf-8"))
        dom = self.open_page("set-5000.png", "many")
        self.assertEqual([row["text"].split(" ")[:2] for row in dom["rows"]],
                         [["4,950", "tables"], ["50", "tables,"]])
        self.assertEqual(dom["facts"]["Totals"], "5,000 tables, 2 headers, 1 change, 0 failed")
        self.assertEqual(len(dom["tables"]), 5000)
        self.assertEqual(dom["rows"][1]["cells"][3]["letters"], "C")

    def test_sixteen_thousand_columns_scroll_in_blocks(self):
        names = widest_header()
        for name, header in (("a.csv", names), ("b.csv", names), ("c.csv", names[:-1])):
            row = b";".join(b"1" for _ in header)
            self.scratch.write("wide/" + name, b";".join(header) + b"\r\n" + row + b"\r\n")
        dom = self.open_page("set-16383.png", "wide")
        self.assertEqual(len(dom["columns"]), MAX_COLUMNS)
        self.assertEqual(dom["blocks"], 64)
        self.assertEqual([len(row["cells"]) for row in dom["rows"]], [MAX_COLUMNS] * 2)
        self.assertEqual({cell["letters"] for cell in dom["rows"][0]["cells"]}, {"P"})
        self.assertEqual([cell["letters"] for cell in dom["rows"][1]["cells"][-2:]], ["P", "M"])
        # The matrix scrolls within the page; the page stays as wide as the window.
        width = self.browser.evaluate(
            "[document.documentElement.scrollWidth, document.documentElement.clientWidth,"
            " document.getElementById('matrix').scrollWidth]")
        self.assertEqual(width[0], width[1])
        self.assertGreater(width[2], MAX_COLUMNS * 25)


if __name__ == "__main__":
    unittest.main()
