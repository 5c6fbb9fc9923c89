"""darvelo --html=FILE: the run's page, opened in headless Chromium and read back from
its DOM. The four files, the console and the exit status are those of the run without
the option; the page holds one row per column with its count and its share as a bar,
marks the empty and the unnamed columns, lists every finding linked both ways and the
alphabetical list, loads nothing and logs no error. A screenshot of each page is kept
(browser.SCREENSHOTS)."""

import base64
import hashlib
import os
import re
import sys
import unittest

import reference
from browser import Browser
from harness import (OUTPUT_NAMES, REAL_TABLES, WORK_INPUT, E2ETestCase, failure,
                     skip_under_wrapper)
from terminal import LongScanCase
from test_run_road import KUNDEN
from test_wide_header import MAX_COLUMNS, equal_kind, finding_pairs, widest_header

PAGE = "page.html"
LIMIT = 10_000
KINDS = ("duplicate", "case", "similar")  # the page's groups of findings, in order
REAL_TABLE = REAL_TABLES / "btw17_kerg_trimmed_macroman.csv"

# What the page's DOM holds, read by a script run in the page.
READ_PAGE = r"""(() => {
  const own = (node) => [...node.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE)
                                           .map((n) => n.data).join("");
  const unnamed = (node) => node.querySelector(":scope > .mark.unnamed") !== null;
  const rows = [...document.querySelectorAll("#columns tbody tr")].map((tr) => {
    const [number, name, filled, share, found] = tr.cells;
    const bar = share.querySelector(".bar");
    const link = found.querySelector("a");
    return {id: tr.id, classes: tr.className, number: number.textContent,
            name: unnamed(name) ? null : own(name), filled: own(filled).trim(),
            emptyMark: filled.querySelector(".mark.empty") !== null,
            share: own(share),
            bar: parseFloat(getComputedStyle(bar, "::after").width) /
                 parseFloat(getComputedStyle(bar).width),
            found: found.textContent, foundLink: link && link.getAttribute("href")};
  });
  const findings = [];
  let kind = null;
  for (const node of document.querySelectorAll("#findings h3, #findings li")) {
    if (node.tagName === "H3") {
      kind = node.id;
    } else {
      findings.push({kind, id: node.id,
                     links: [...node.querySelectorAll("a")].map((a) => a.getAttribute("href"))});
    }
  }
  const targets = [...document.querySelectorAll("a[href]")].map((a) => a.getAttribute("href"));
  return {
    title: document.title,
    heading: document.querySelector("h1").textContent,
    facts: Object.fromEntries([...document.querySelectorAll(".facts tr")]
                              .map((tr) => [tr.cells[0].textContent, tr.cells[1].textContent])),
    failure: document.getElementById("failure")?.textContent ?? null,
    missing: [...document.querySelectorAll("section > .missing")].map((p) => p.textContent),
    rows, findings,
    more: [...document.querySelectorAll("#findings .more")].map((p) => [p.id, p.textContent]),
    brokenLinks: targets.filter((t) => !t.startsWith("#") ||
                                       !document.getElementById(t.slice(1))),
    alphabetical: [...document.querySelectorAll("#alphabetical li")]
                  .map((li) => unnamed(li) ? null : own(li)),
    buttons: document.querySelectorAll("#column-table th button").length,
    policy: document.querySelector("meta[http-equiv=Content-Security-Policy]").content,
    style: document.querySelector("style").textContent,
    script: document.querySelector("script").textContent,
  };
})()"""

# Where the lines of the names' texts break: the characters before and after each break,
# by the places on the page that show names.
LINE_BREAKS = r"""(() => {
  const breaks = {};
  for (const place of ["#alphabetical li", "#columns tbody td:nth-child(2)", "#findings li"]) {
    breaks[place] = [];
    for (const element of document.querySelectorAll(place)) {
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      const range = document.createRange();
      let before = "", top = null;
      for (let node; (node = walker.nextNode());) {
        for (let k = 0; k < node.data.length; ++k) {
          range.setStart(node, k);
          range.setEnd(node, k + 1);
          const rects = range.getClientRects();
          if (rects.length) {
            if (top !== null && rects[0].top > top + 2) breaks[place].push([before, node.data[k]]);
            top = rects[0].top;
          }
          before = node.data[k];
        }
      }
    }
  }
  return breaks;
})()"""

CONTROL_PICTURES = {c: 0x2400 + c for c in range(32)} | {0x7F: 0x2421}


def shown(name: bytes, page: str):
    """A name as the page shows it: None for an unnamed column, else read by the code
    page `page` as the JSON document reads it, the control characters as their
    pictures."""
    return reference.read_by(name, page).translate(CONTROL_PICTURES) if name else None


def digest(source: str) -> str:
    return base64.b64encode(hashlib.sha256(source.encode("utf-8")).digest()).decode()


def expected_findings(names):
    """(kind, first column, second column) of each finding, in the report's order."""
    return [(kind, i + 1, j + 1) for i, j, case_only in finding_pairs(names)
            for kind in ((equal_kind(names, i, j), "similar") if case_only else ("similar",))]


class BrowserCase(E2ETestCase):
    """Tests that open pages in one headless Chromium for the whole class."""

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        skip_under_wrapper("Chromium beside the Windows build")
        super().setUp()


class PageCase(BrowserCase):
    def open_page(self, screenshot=None, **options) -> dict:
        """The page of the scratch folder, opened, its screenshot taken when named, its
        DOM read; it asked for nothing, logged no error and opened no dialog."""
        visit = self.browser.open(self.scratch.folder / PAGE, **options)
        if screenshot:
            self.browser.screenshot(screenshot)
        self.assertEqual((visit.errors, visit.requests, visit.dialogs), ([], [], []))
        dom = self.browser.evaluate(READ_PAGE)
        self.assertEqual(dom["policy"],
                         f"default-src 'none'; style-src 'sha256-{digest(dom['style'])}'; "
                         f"script-src 'sha256-{digest(dom['script'])}'; base-uri 'none'; "
                         "form-action 'none'")
        self.assertEqual(dom["brokenLinks"], [])
        self.visit = visit
        return dom

    def run_with_page(self, *args, **kwargs):
        """Run with --html=page.html and without it, each in a scratch folder of the
        same files; the console, standard error, the status and the four files are
        the same, and the page is all the option adds. Return the run with it."""
        files = {p.name: p.read_bytes() for p in self.scratch.folder.iterdir()}
        plain = self.run_darvelo(*args, **kwargs)
        self.new_scratch()
        for name, data in files.items():
            self.scratch.write(name, data)
        result = self.run_darvelo("--html=" + PAGE, *args, **kwargs)
        self.assertEqual((result.status, result.console, result.stderr),
                         (plain.status, plain.console, plain.stderr))
        for name in (WORK_INPUT, *OUTPUT_NAMES):
            self.assertEqual(result.file(name), plain.file(name), name)
        self.assertEqual(self.scratch.names(), sorted([*self.scratch.names(plain.folder), PAGE]))
        return result

    def assertColumns(self, dom, names, counts, rows: int, findings, page: str):
        """One row per column, in column order, with its name, count, share and bar, the
        marks, and a link to its first finding."""
        firsts, found = {}, {}
        for k, (_, i, j) in enumerate(findings, 1):
            for column in (i, j):
                firsts.setdefault(column, k)
                found[column] = found.get(column, 0) + 1
        self.assertEqual(len(dom["rows"]), len(names))
        for column, (row, name, count) in enumerate(zip(dom["rows"], names, counts), 1):
            tenths = count * 1000 // rows
            marks = [mark for mark, on in (("empty", count == 0), ("unnamed", not name)) if on]
            first = firsts.get(column)
            link = None if first is None else (
                f"#f{first}" if first <= LIMIT else f"#more-{findings[first - 1][0]}")
            self.assertEqual(
                (row["id"], row["number"], row["name"], row["filled"], row["emptyMark"],
                 row["share"], row["classes"].split(), row["found"], row["foundLink"]),
                (f"c{column}", str(column), shown(name, page), str(count), count == 0,
                 f"{tenths // 10}.{tenths % 10}%", marks, str(found.get(column, "")), link),
                column)
            self.assertAlmostEqual(row["bar"], tenths / 1000, delta=0.001, msg=column)

    def assertFindings(self, dom, names, findings):
        """The first LIMIT findings, grouped by kind, each linked to its two columns;
        the rest counted per kind."""
        shown_findings = [(kind, f"f{k}", [f"#c{i}", f"#c{j}"])
                          for k, (kind, i, j) in enumerate(findings[:LIMIT], 1)]
        by_kind = [f for kind in KINDS for f in shown_findings if f[0] == kind]
        self.assertEqual([(f["kind"], f["id"], f["links"]) for f in dom["findings"]], by_kind)
        hidden = {kind: sum(1 for f in findings[LIMIT:] if f[0] == kind)
                  for kind in KINDS}
        self.assertEqual(dom["more"], [[f"more-{kind}", f"and {count} more \u2014 see DARVELO.OUT"]
                                       for kind, count in hidden.items() if count])

    def assertFinishedPage(self, dom, table: bytes, file: str, buttons=5, named_page=None):
        """The page of a run that ended normally, by the plain procedures; `buttons`
        are the sort buttons the page's script made, `named_page` the page that
        --code-page named."""
        lines = reference.read_lines(table)
        names = reference.fields(lines[0])
        page = named_page or reference.code_page(lines[0])
        counts = reference.filled_counts(lines[1:], len(names))
        findings = expected_findings(names)
        self.assertEqual(dom["title"], "DARVELO: " + file)
        self.assertEqual({key: dom["facts"][key] for key in
                          ("File", "Code page", "Header columns", "Data rows", "Findings")},
                         {"File": file, "Code page": page + (", as --code-page named it"
                                                             if named_page else
                                                             ", chosen from the header line"),
                          "Header columns": str(len(names)),
                          "Data rows": str(len(lines) - 1), "Findings": str(len(findings))})
        self.assertRegex(dom["facts"]["Start"], r"^\d\d-\d\d-\d{4} \d\d:\d\d:\d\d$")
        self.assertEqual((dom["failure"], dom["missing"], dom["buttons"]), (None, [], buttons))
        self.assertColumns(dom, names, counts, len(lines) - 1, findings, page)
        self.assertFindings(dom, names, findings)
        self.assertEqual(dom["alphabetical"],
                         [shown(n, page) for n in reference.exchange_sort(names)])
        return names


# Names equal but for letter case, alike, unnamed and empty in every row.
FOUND = b"Name;Vorname;Ort;;Alter;ORT;rot;\r\nMeier;Hans;Berlin;;42;;;\r\n;;;;;;;\r\n"


class RoadPages(PageCase):
    def test_the_kunden_table_and_one_with_findings_give_their_pages(self):
        for table, screenshot in ((KUNDEN, "road.png"), (FOUND, "road-findings.png")):
            with self.subTest(screenshot=screenshot):
                self.new_scratch()
                self.scratch.write("kunden.csv", table)
                self.run_with_page("kunden.csv")
                dom = self.open_page(screenshot)
                self.assertFinishedPage(dom, table, "kunden.csv")

    def test_names_in_the_cyrillic_and_central_european_pages(self):
        cyrillic = "ID Город;id Город;Площадь\r\n1;2;3\r\n".encode("cp1251")
        polish = "Gmina;Ludność;GMINA\r\n1;2;3\r\n".encode("cp1250")
        # (table, option words, the page --code-page names)
        cases = [(cyrillic, (), None), (cyrillic, ("--code-page=1251",), "1251"),
                 (polish, ("--code-page=1250",), "1250"), (polish, (), None)]
        for table, words, named in cases:
            with self.subTest(table=table[:8], words=words):
                self.new_scratch()
                self.scratch.write("t.csv", table)
                self.run_with_page(*words, "t.csv")
                self.assertFinishedPage(self.open_page(), table, "t.csv", named_page=named)

    def test_dark_setting_print_and_no_scripts(self):
        self.scratch.write("kunden.csv", FOUND)
        self.run_with_page("kunden.csv")
        self.open_page("road-dark.png", dark=True)
        self.assertEqual(self.browser.evaluate("getComputedStyle(document.body).backgroundColor"),
                         "rgb(22, 24, 28)")
        # A4 in points: 595.28 by 841.89.
        box = re.search(rb"/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]", self.browser.print_pdf())
        self.assertAlmostEqual(float(box[1]), 595.28, delta=1.5)
        self.assertAlmostEqual(float(box[2]), 841.89, delta=1.5)
        dom = self.open_page("road-no-scripts.png", scripts=False)
        self.assertFinishedPage(dom, FOUND, "kunden.csv", buttons=0)

    def test_the_headings_sort_the_table(self):
        self.scratch.write("kunden.csv", FOUND)
        self.run_with_page("kunden.csv")
        self.open_page()
        order = "[...document.querySelectorAll('#columns tbody tr')].map((tr) => +tr.id.slice(1))"
        click = "document.querySelectorAll('#column-table th button')[%d].click();"
        cases = [(0, [1, 2, 3, 4, 5, 6, 7, 8]),
                 (2, [4, 6, 7, 8, 1, 2, 3, 5]),   # filled: 0 or 1, ties in column order
                 (2, [1, 2, 3, 5, 4, 6, 7, 8]),   # again: descending
                 (1, [4, 8, 5, 1, 3, 6, 7, 2])]   # names: unnamed first, then Alter, Name, Ort
        for heading, expected in cases:
            with self.subTest(heading=heading):
                self.assertEqual(self.browser.evaluate(click % heading + order), expected)
        self.browser.screenshot("road-sorted.png")

    def test_a_stopped_run_shows_the_failure_and_what_it_had_found(self):
        self.scratch.write("kopf.csv", b"Name;Ort;ORT\r\n")
        result = self.run_with_page("kopf.csv")
        self.assertEqual(result.status, 62)
        dom = self.open_page("stopped.png")
        self.assertEqual(dom["failure"],
                         "\nError 62: Eingabe nach Dateiende\nthe table has a header line and no "
                         "data row\nThe page shows what the run had found before it stopped.\n")
        self.assertEqual((dom["facts"]["Header columns"], dom["facts"]["Data rows"],
                          dom["facts"]["End"], dom["rows"], dom["alphabetical"]),
                         ("3", "not reached", "not reached", [], []))
        self.assertEqual(dom["missing"], [
            "The run stopped before it counted the rows of the columns.",
            "The run stopped before it compared the names.",
            "The run stopped before it sorted the names."])

    def test_the_reading_words_and_the_code_page_of_a_utf16_table(self):
        table = b"Name;Ort\r\n1;2\r\n"
        utf16 = b"\xff\xfe" + "Name\tOrt\r\n1\t2\r\n".encode("utf-16-le")
        # (table, words, the reading words shown, the code page shown)
        cases = [
            (table, (), "none: the default dialect", "utf-8, chosen from the header line"),
            (table, ("--skip=0", "--sep=;"), "none: the default dialect",
             "utf-8, chosen from the header line"),
            (table, ("--quotes", "--skip=1", "--sep=<"), "--sep=< --quotes --skip=1 (given)",
             "utf-8, chosen from the header line"),
            (utf16, ("--code-page=utf-16", "--sep=tab"), "--sep=tab (given)",
             "utf-16, as --code-page named it"),
            (b'Name,"Ort, Stadt",Zahl\r\n1,"a, b",3\r\n2,"c, d",4\r\n5,"e",6\r\n',
             ("--auto", "--sep=,"), "--sep=, (given), --quotes (found by --auto)",
             "utf-8, chosen from the header line"),
            (utf16, ("--auto",), "--sep=tab (found by --auto)",
             "utf-16, by its UTF-16 byte order mark"),
        ]
        for data, words, shown_words, shown_page in cases:
            with self.subTest(words=words):
                self.new_scratch()
                self.scratch.write("t.csv", data)
                self.run_with_page(*words, "t.csv")
                dom = self.open_page()
                self.assertEqual((dom["facts"]["Reading words"], dom["facts"]["Code page"]),
                                 (shown_words, shown_page))

    def test_the_byte_order_mark_named_as_what_it_is(self):
        rows = "Name;Ort\r\n1;2\r\n"
        # (table, words, the line ends shown)
        cases = [
            (rows.encode(), (), "CR LF or CR; LF is data"),
            (b"\xef\xbb\xbf" + rows.encode(), (), "CR LF or CR; LF is data, after a UTF-8 byte "
             "order mark"),
            (b"\xff\xfe" + rows.encode("utf-16-le"), ("--auto",),
             "CR LF or CR; LF is data, after a UTF-16 LE byte order mark"),
            (b"\xfe\xff" + rows.encode("utf-16-be"), ("--code-page=utf-16",),
             "CR LF or CR; LF is data, after a UTF-16 BE byte order mark"),
            (rows.encode("utf-16-be"), ("--code-page=utf-16",), "CR LF or CR; LF is data"),
        ]
        for data, words, line_ends in cases:
            with self.subTest(table=data[:4], words=words):
                self.new_scratch()
                self.scratch.write("t.csv", data)
                self.run_with_page(*words, "t.csv")
                self.assertEqual(self.open_page()["facts"]["Line ends"], line_ends)

    def test_long_names_wrap_between_their_words(self):
        # Two long names alike but for letter case, so that they stand in a finding too.
        name = ("Geographische_Breite_des_Standorts-in_Grad.Minuten_Sekunden_latitude_wgs84-"
                "nord_gemessen.am_Pegel_der_Station_und_gerundet_auf_drei_Stellen_nach_dem_"
                "Komma_laut_Stationsbeschreibung")
        self.scratch.write(WORK_INPUT, f"{name};{name.upper()};Ort\r\n1;2;3\r\n".encode())
        self.run_with_page()
        self.open_page()
        breaks = self.browser.evaluate(LINE_BREAKS)
        for place in ("#alphabetical li", "#columns tbody td:nth-child(2)", "#findings li"):
            with self.subTest(place=place):
                self.assertTrue(breaks[place], "the name never wraps here")
                for before, after in breaks[place]:
                    self.assertIn(before, " _-.", f"a break between {before!r} and {after!r}")

    def test_hostile_names_show_as_text_and_run_nothing(self):
        names = [b"<script>alert(1)</script>", b"<img src=x onerror=alert(2)>", b"\"quoted\"",
                 b"'single'", b"a&b &lt &#60", b"\x01\x1b[31m\x7f", b"\xff\xfe\x80", b"</td></tr>",
                 b"<!--"]
        table = b";".join(names) + b"\r\n" + b";".join(b"x" for _ in names) + b"\r\n"
        file = "<img src=x onerror=alert(3)>.csv"
        self.scratch.write(file, table)
        self.run_with_page(file)
        dom = self.open_page("hostile.png")
        header = reference.read_lines(table)[0]
        stored = reference.fields(header)  # quote marks taken off
        self.assertEqual([row["name"] for row in dom["rows"]],
                         [shown(n, reference.code_page(header)) for n in stored])
        self.assertEqual((dom["title"], dom["heading"]), ("DARVELO: " + file, "DARVELO: " + file))
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('img, script').length"), 1)


class WidePages(PageCase):
    def test_the_real_table_of_191_columns_in_its_code_page(self):
        if not REAL_TABLE.exists():
            self.skipTest(f"{REAL_TABLE} is absent")
        table = REAL_TABLE.read_bytes()
        self.scratch.write(REAL_TABLE.name, table)
        self.run_with_page("--code-page=mac", REAL_TABLE.name)
        dom = self.open_page("btw17.png")
        names = self.assertFinishedPage(dom, table, REAL_TABLE.name, named_page="mac")
        self.assertEqual((sum(1 for n in names if not n), dom["facts"]["Findings"]),
                         (141, "19740"))
        self.report("the 191-column real table")

    def test_the_widest_header(self):
        names = widest_header()
        rows = [b";".join(b"x" if k % 3 else b"" for k in range(MAX_COLUMNS))] * 2
        table = b";".join(names) + b"\r\n" + b"\r\n".join(rows) + b"\r\n"
        self.scratch.write("wide.csv", table)
        self.run_with_page("wide.csv", timeout=300)
        dom = self.open_page("widest.png")
        self.assertFinishedPage(dom, table, "wide.csv")
        self.report("the widest header")
        # Sorting moves rows between the groups of rows, each keeping its size.
        sizes = "[...document.querySelectorAll('#columns tbody')].map((b) => b.rows.length)"
        before = self.browser.evaluate(sizes)
        first = self.browser.evaluate(
            "document.querySelectorAll('#column-table th button')[2].click();"
            "[...document.querySelectorAll('#columns tbody tr')].slice(0, 3)"
            ".map((tr) => +tr.id.slice(1))")
        self.assertEqual((self.browser.evaluate(sizes), first), (before, [1, 4, 7]))

    def report(self, what: str):
        size = (self.scratch.folder / PAGE).stat().st_size
        print(f"\n{what}: page of {size:,} bytes, opened in {self.visit.seconds:.2f} s",
              file=sys.stderr)


class PageFileErrors(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.scratch.write("kunden.csv", KUNDEN)

    def test_a_link_at_file_is_refused_before_anything_is_written(self):
        target = self.scratch.write("elsewhere.html", b"keep")
        nowhere = self.scratch.folder / "nowhere.html"
        for make, to in ((os.symlink, target), (os.link, target), (os.symlink, nowhere)):
            with self.subTest(link=make.__name__, to=to.name):
                (self.scratch.folder / PAGE).unlink(missing_ok=True)
                make(to, self.scratch.folder / PAGE)
                result = self.run_darvelo("--html=" + PAGE, "kunden.csv")
                self.assertEqual((result.status, result.stderr), (75, b""))
                self.assertTrue(result.console.endswith(failure(75)))
                self.assertEqual(target.read_bytes(), b"keep")
                self.assertEqual(self.scratch.names(), ["elsewhere.html", "kunden.csv", PAGE])

    def test_file_as_one_of_the_four_outputs_is_a_usage_error(self):
        for file in ("darvelo.out", "./DARVELO.Inp", "Darvelo.STA", ".//darvelo.LIS"):
            with self.subTest(file=file):
                result = self.run_darvelo("--html=" + file, "kunden.csv")
                self.assertEqual((result.status, result.stdout), (2, b""))
                self.assertRegex(result.stderr, rb"^darvelo: --html=FILE names [^\r\n]+\r\n$")
                self.assertEqual(self.scratch.names(), ["kunden.csv"])

    def test_a_folder_that_cannot_be_written_gives_its_code(self):
        self.need_unprivileged_user()
        locked = self.scratch.folder / "locked"
        locked.mkdir(mode=0o555)
        locked.chmod(0o555)
        plain = self.run_darvelo("kunden.csv", unprivileged=True)
        plain_files = {name: plain.file(name) for name in (WORK_INPUT, *OUTPUT_NAMES)}
        cases = [("locked/" + PAGE, 75, plain.console + failure(75)),
                 ("missing/" + PAGE, 76, None)]
        for file, status, console in cases:
            with self.subTest(file=file):
                result = self.run_darvelo("--html=" + file, "kunden.csv", unprivileged=True)
                self.assertEqual(result.status, status)
                self.assertEqual(os.listdir(locked), [])
                if console:
                    # The whole run, then the page's failure.
                    self.assertEqual(result.console, console)
                    self.assertEqual({name: result.file(name) for name in plain_files},
                                     plain_files)
                else:
                    # Refused before anything is written.
                    self.assertTrue(result.console.endswith(failure(status)))


class BreakLeavesNoPage(LongScanCase):
    ROW_BLOCKS = 150  # about 300 MB, read at a held rate

    def test_a_break_during_the_scan_leaves_no_page_and_no_temporary_file(self):
        status, _, err = self.break_the_scan("--html=" + PAGE)
        self.assertEqual((status, err), (130, b""))
        self.assertEqual(sorted(p.name for p in self.folder.iterdir()),
                         sorted([WORK_INPUT, *OUTPUT_NAMES]))


if __name__ == "__main__":
    unittest.main()
