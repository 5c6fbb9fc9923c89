"""darvelo --json: the files and the exit status of the plain run, and on standard
output one JSON document, valid against doc/darvelo-result.schema.json, holding what
the run finished."""

import json
import operator
import os
import subprocess
import sys
import unittest
from pathlib import Path

import jsonschema

import reference
from harness import (BINARY, OUTPUT_NAMES, REAL_TABLES, WORK_INPUT, WRAPPER, E2ETestCase,
                     crlf_lines, mask, skip_under_wrapper)
from terminal import LongScanCase, TerminalRun, fault_env
from test_run_road import KUNDEN
from test_wide_header import MAX_COLUMNS, equal_kind, finding_pairs

SCHEMA = json.loads((Path(__file__).resolve().parents[2] / "doc" /
                     "darvelo-result.schema.json").read_text(encoding="utf-8"))
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)
SANITIZED = os.environ.get("DARVELO_SANITIZED") == "1"
DARVELO = [*WRAPPER, BINARY]
# Runs a command from a small process of its own and writes its exit status and peak
# memory (KB) to standard error: a child started from this test process would carry
# this process's peak memory into its own.
PEAK_MEMORY = """import os, sys
pid = os.fork()
if pid == 0:
    os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
    os.execv(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(pid, 0)
print(os.waitstatus_to_exitcode(status), usage.ru_maxrss, file=sys.stderr)
"""


def text(data: bytes) -> str:
    """A text of the run's own (the file name) as the document gives it: UTF-8 when it
    is, else code page 437."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp437")


def finding_records(names, page: str):
    """The findings of reference.findings as the document lists them."""
    def name(k):
        return reference.read_by(names[k], page)
    return [{"kind": kind, "columns": [i + 1, j + 1], "names": [name(i), name(j)]}
            for i, j, case_only in finding_pairs(names)
            for kind in ((equal_kind(names, i, j), "similar") if case_only else ("similar",))]



PLAIN_DIALECT = {"separator": ";", "quotes": False, "skip": 0, "quote": None, "escape": None,
                 "found": None}


def finished_document(table: bytes, file: bytes = b"", page: str = None) -> dict:
    """The document of a run on `table`, named `file` as typed, that ends normally, by
    the plain procedures; its names read by `page`, or by the code page chosen from the
    header line."""
    lines = reference.read_lines(table)
    names = reference.fields(lines[0])
    counts = reference.filled_counts(lines[1:], len(names))
    page = page or reference.code_page(lines[0])
    return {
        "file": text(file.lower()), "source": text(file) if file else None,
        "status": 0, "error": None, "suggestion": None,
        "headerCount": len(names), "dataRows": len(lines) - 1,
        "lfEndsLines": False, "byteOrderMark": False, "dialect": PLAIN_DIALECT,
        "codePage": page,
        "header": [reference.read_by(name, page) for name in names],
        "columns": [{"column": k, "name": reference.read_by(name, page), "filled": count}
                    for k, (name, count) in enumerate(zip(names, counts), 1)],
        "findings": finding_records(names, page),
        "alphabetical": [reference.read_by(name, page) for name in reference.exchange_sort(names)],
    }


class JsonCase(E2ETestCase):
    def document(self, result) -> dict:
        """The one document on standard output: UTF-8, one LF at its end, valid."""
        self.assertTrue(result.stdout.endswith(b"}\n"), result.stdout[-200:])
        self.assertFalse(result.stdout.endswith(b"\n\n"))
        doc = json.loads(result.stdout.decode("utf-8"))
        VALIDATOR.validate(doc)
        self.assertEqual(doc["status"], result.status)
        return doc

    def twin_runs(self, files: dict, *words, json_words=None, directory=None):
        """The plain run with `words` and the --json run (with "--json" before them, or
        with `json_words`), each in a folder of its own with `files` and `directory`:
        the same exit status, folder listing and bytes in every file; return the plain
        run's result and the document."""
        results = []
        for command in (words, json_words or ("--json", *words)):
            self.new_scratch()
            for name, data in files.items():
                self.scratch.write(name, data)
            if directory:
                (self.scratch.folder / directory).mkdir()
            results.append(self.run_darvelo(*command))
        plain, with_json = results
        self.assertEqual(with_json.status, plain.status)
        self.assertEqual(self.scratch.names(with_json.folder), self.scratch.names(plain.folder))
        for name in {WORK_INPUT, *OUTPUT_NAMES} - {directory}:
            self.assertEqual(with_json.file(name), plain.file(name), name)
        self.assertEqual(with_json.stderr, b"")
        return plain, self.document(with_json)

    def assertDocument(self, doc: dict, expected: dict):
        self.assertEqual(doc, expected)


class Road(JsonCase):
    def test_kunden_and_a_header_with_findings(self):
        header = b"Name;Vorname;Ort;Alter;ORT;rot"
        look_alikes = header + b"\r\n" + KUNDEN.split(b"\r\n", 1)[1]
        for table, args in [(KUNDEN, ("kunden.csv",)), (look_alikes, ("kunden.csv",)),
                            (KUNDEN, ())]:
            with self.subTest(header=table.split(b"\r\n")[0], args=args):
                files = {"kunden.csv" if args else WORK_INPUT: table}
                plain, doc = self.twin_runs(files, *args)
                self.assertEqual(plain.status, 0)
                self.assertDocument(doc, finished_document(table, b"kunden.csv" if args else b""))
                summary = plain.console.split(b"\r\n")[-2]
                self.assertEqual(summary, b" %d Analog(s)." % len(doc["findings"]))

    def test_duplicate_names_and_names_apart_in_letter_case(self):
        # The report calls both identical but for lower/upper differences; the document
        # tells byte-equal names (once trimmed) from names apart in letter case alone.
        table = b"Ort; Ort ;ORT\r\n1;2;3\r\n"
        plain, doc = self.twin_runs({WORK_INPUT: table})
        VALIDATOR.validate(doc)
        pairs = [(f["kind"], f["columns"], f["names"]) for f in doc["findings"]]
        self.assertEqual(pairs, [
            ("duplicate", [1, 2], ["Ort", "Ort"]), ("similar", [1, 2], ["Ort", "Ort"]),
            ("case", [1, 3], ["Ort", "ORT"]), ("similar", [1, 3], ["Ort", "ORT"]),
            ("case", [2, 3], ["Ort", "ORT"]), ("similar", [2, 3], ["Ort", "ORT"])])
        self.assertIn(b"The Columns Ort (col. 1) and Ort (col. 2) are identical, only lower/upper "
                      b"differences\r\n", plain.console)

    def test_the_option_word_and_what_follows_it(self):
        # (the --json run's words, the plain run's words)
        cases = [
            (("--JSON", "Kunden.csv"), ("Kunden.csv",)),
            (("--Json   ", "  kunden.csv"), ("kunden.csv",)),
            (("--json",), ()),
            (("--json    ",), ()),
        ]
        for words, plain_words in cases:
            with self.subTest(words=words):
                files = {"kunden.csv": KUNDEN, WORK_INPUT: KUNDEN}
                plain, doc = self.twin_runs(files, *plain_words, json_words=words)
                self.assertEqual(plain.status, 0)
                self.assertEqual(doc["file"], "kunden.csv" if plain_words else "")

    def test_no_option_unless_it_is_the_whole_first_word(self):
        # These name a table (none there: 53) and show the console as ever.
        for words in [("kunden.csv", "--json"), ("-json",), ("--json.csv",)]:
            with self.subTest(words=words):
                self.new_scratch()
                result = self.run_darvelo(*words)
                self.assertEqual(result.status, 53)
                self.assertTrue(result.console.startswith(b"DARVELO - CSV-table checking."))

    def test_usage_and_version_asked_for_with_the_option_are_the_plain_texts(self):
        for word in ("--help", "--version"):
            with self.subTest(word=word):
                plain, with_json = self.run_darvelo(word), self.run_darvelo("--json", word)
                self.assertEqual((with_json.status, with_json.stdout), (0, plain.stdout))
                self.assertEqual(self.scratch.names(), [])

    def test_line_rules_that_applied(self):
        # (table, lfEndsLines, byteOrderMark, data rows)
        cases = [
            (b"Name;Ort\r\n1;2\r\n", False, False, 1),
            (b"\xef\xbb\xbfName;Ort\r\n1;2\r\n", False, True, 1),
            (b"Name;Ort\n1;2\n\n3;4\n", True, False, 3),
            (b"\xef\xbb\xbfName;Ort\n1;2\n", True, True, 1),
        ]
        for table, lf_ends_lines, mark, rows in cases:
            with self.subTest(table=table):
                _, doc = self.twin_runs({WORK_INPUT: table})
                self.assertEqual((doc["lfEndsLines"], doc["byteOrderMark"], doc["dataRows"]),
                                 (lf_ends_lines, mark, rows))
                self.assertEqual(doc["columns"][0]["name"], "Name")

    def test_data_rows_counts_every_line_after_the_header(self):
        cases = [
            (b"a;b\r\n1;2\r\n", 1),
            (b"a;b\r\n\r\n\r\n1;2", 3),
            (b"a\r\n" + b"x\r\n" * 100_000, 100_000),
        ]
        for table, rows in cases:
            with self.subTest(rows=rows):
                _, doc = self.twin_runs({WORK_INPUT: table})
                self.assertEqual(doc["dataRows"], rows)


class Texts(JsonCase):
    def test_names_read_by_the_tables_code_page_and_those_json_escapes(self):
        escapes = [b'Say "hi" ', b"back\\slash", b"tab\there", b"bell\x07", b""]
        shown_escapes = ['Say "hi"', "back\\slash", "tab\there", "bell\x07", ""]
        mixed = ["Straße".encode(), "€".encode(), b"\xc3(", b"\xed\xa0\x80", b"\x84pfel"]
        # (names, option words, code page, names shown)
        cases = [
            ([b"\x84pfel", b"\xe1", b"\x8erger"], (), "437", ["äpfel", "ß", "Ärger"]),
            (["Straße".encode(), "€".encode()], (), "utf-8", ["Straße", "€"]),
            ([b"Stra\xdfe", b"L\xe4nge", b"\x80"], (), "1252", ["Straße", "Länge", "€"]),
            # Under utf-8 the well-formed sequences stay, and each stray byte reads as in
            # 1252: a surrogate's bytes are three stray bytes.
            (mixed, ("--code-page=utf-8",), "utf-8", ["Straße", "€", "Ã(", "í\u00a0€", "„pfel"]),
            (mixed, ("--code-page=437",), "437", ["Stra├ƒe", "Γé¼", "├(", "φáÇ", "äpfel"]),
            # Cyrillic and Central European names, in the page guessed or named.
            ([n.encode("cp1251") for n in ("Город", "Население")], (), "1251",
             ["Город", "Население"]),
            ([n.encode("cp1251") for n in ("Город", "Население")], ("--code-page=1252",),
             "1252", ["Ãîðîä", "Íàñåëåíèå"]),
            ([n.encode("cp1250") for n in ("Województwo", "Łączna")], (), "1250",
             ["Województwo", "Łączna"]),
            # ś and ć read as œ and æ: guessed 1252, named 1250.
            ([n.encode("cp1250") for n in ("Gmina", "Ludność")], ("--code-page=cp1250",), "1250",
             ["Gmina", "Ludność"]),
            ([n.encode("cp1250") for n in ("Gmina", "Ludność")], ("--code-page=Windows-1251",),
             "1251", ["Gmina", "Ludnoњж"]),
        ]
        for names, words, page, shown in cases:
            with self.subTest(names=names, words=words):
                names = names + escapes
                table = b";".join(names) + b"\r\n" + b";".join(b"v" for _ in names) + b"\r\n"
                _, doc = self.twin_runs({WORK_INPUT: table}, *words)
                self.assertDocument(doc, finished_document(table, page=page))
                self.assertEqual(doc["codePage"], page)
                self.assertEqual([column["name"] for column in doc["columns"]],
                                 shown + shown_escapes)

    def test_code_page_of_the_header_line_the_reading_takes(self):
        street = b"Stra\xe1e;x\r\n1;2\r\n"  # á in 1252, ß in 437: a tie, which 437 wins
        # (table, option words, code page)
        cases = [
            (street, (), "437"),
            # The mark is no part of the header line; read as 1252, its ï would win.
            (reference.BYTE_ORDER_MARK + street, (), "437"),
            (b"L\xe4nge;\xfc\r\n" + street, (), "1252"),
            (b"L\xe4nge;\xfc\r\n" + street, ("--skip=1",), "437"),
            ("Übersicht\r\n".encode() + street, ("--skip=1",), "437"),
        ]
        for table, words, page in cases:
            with self.subTest(table=table[:12], words=words):
                _, doc = self.twin_runs({WORK_INPUT: table}, *words)
                self.assertEqual(doc["codePage"], page)

    def test_file_names_in_utf8_and_code_page_437(self):
        for name, shown in [("märz.csv".encode(), "märz.csv"), (b"\x8erger.csv", "Ärger.csv")]:
            with self.subTest(name=name):
                if shown == "Ärger.csv":
                    # Windows takes its command line as characters: no such byte arrives.
                    skip_under_wrapper("a command line of bytes that are not UTF-8")
                self.new_scratch()
                self.scratch.write(os.fsdecode(name), KUNDEN)
                doc = self.document(self.run_darvelo("--json", name))
                self.assertEqual(doc["file"], shown)
                self.assertEqual(doc["status"], 0)

    def test_source_is_the_name_as_typed_and_file_the_name_as_shown(self):
        # (the table's path, the words, file, source)
        cases = [
            ("Kunden_2026.CSV", ("Kunden_2026.CSV",), "kunden_2026.csv", "Kunden_2026.CSV"),
            ("Daten/Kunden.csv", ("  Daten/Kunden.csv ",), "daten/kunden.csv", "Daten/Kunden.csv"),
            # Found case-blind, the name is still the one typed.
            ("kunden.csv", ("KUNDEN.csv",), "kunden.csv", "KUNDEN.csv"),
            ("Meine Tabelle.csv", ("Meine", "Tabelle.csv"), "meine tabelle.csv",
             "Meine Tabelle.csv"),
            (WORK_INPUT, (), "", None),
        ]
        for path, words, file, source in cases:
            with self.subTest(words=words):
                self.new_scratch()
                self.scratch.write(path, KUNDEN)
                doc = self.document(self.run_darvelo("--json", *words))
                self.assertEqual((doc["status"], doc["file"], doc["source"]), (0, file, source))

    def test_count_over_99999_is_exact(self):
        table = b"Zahl;Leer\r\n" + b"1;\r\n" * 100_000
        _, doc = self.twin_runs({WORK_INPUT: table})
        self.assertEqual(doc["columns"][0], {"column": 1, "name": "Zahl", "filled": 100_000})
        self.assertEqual(doc["columns"][1]["filled"], 0)
        statistics = (self.scratch.folder / "DARVELO.STA").read_bytes()
        self.assertIn(b"Zahl %100000\r\n", statistics)


class RealTables(JsonCase):
    """Public tables whose names are neither ASCII nor UTF-8. On Windows the same
    documents: the same names, pages and counts as here."""

    def setUp(self):
        if not REAL_TABLES.is_dir():
            self.skipTest(f"no shared data folder at {REAL_TABLES} (DARVELO_SHARED)")
        super().setUp()

    def test_names_read_by_the_chosen_or_the_named_code_page(self):
        # (table, option words, code page, a name it holds)
        cases = [
            ("dwd_stationsliste_excel.csv", (), "1252", "Länge"),
            ("fread_1680_header_encoding.csv", (), "1252", "Straße"),
            ("swisstopo_plzo_lv95.csv", (), "1252", "Kantonskürzel"),
            # Mac OS Roman's é (byte 142) is 1252's capital Ž and 437's Ä.
            ("meteofrance_synop_macroman.csv", (), "mac", "Température"),
            ("meteofrance_synop_macroman.csv", ("--code-page=mac",), "mac", "Température"),
        ]
        for table, words, page, name in cases:
            with self.subTest(table=table, words=words):
                data = (REAL_TABLES / table).read_bytes()
                _, doc = self.twin_runs({table: data}, *words, table)
                self.assertEqual(doc["status"], 0)
                names = reference.fields(reference.read_lines(data)[0])
                self.assertEqual(doc["codePage"], page)
                self.assertEqual([column["name"] for column in doc["columns"]],
                                 [reference.read_by(n, page) for n in names])
                self.assertEqual(doc["alphabetical"], [reference.read_by(n, page)
                                                       for n in reference.exchange_sort(names)])
                self.assertIn(name, doc["alphabetical"])


def stopped(code_or_break, message: str, hint: str, **place) -> dict:
    if code_or_break is None:
        return {"kind": "break", "code": None, "message": message, "hint": hint}
    return {"kind": "failure", "code": code_or_break, "message": message, "hint": hint, **place}


class Failures(JsonCase):
    """After a failure: the error, and the parts the run finished."""

    def assertStopped(self, doc, error: dict, reached: dict):
        self.assertEqual(doc["error"], error)
        unreached = {key: None for key in ("headerCount", "dataRows", "lfEndsLines",
                                           "byteOrderMark", "header", "columns", "findings",
                                           "alphabetical")}
        self.assertEqual({key: doc[key] for key in unreached}, {**unreached, **reached})

    def test_before_and_during_the_scan(self):
        rules = {"lfEndsLines": False, "byteOrderMark": False}
        # (files, words, error, the parts reached)
        cases = [
            ({}, (), stopped(53, "Datei nicht gefunden",
                             "no DARVELO.INP in this folder (name a table: darvelo TABLE)"), {}),
            ({}, ("nix.csv",), stopped(53, "Datei nicht gefunden",
                                       "the table nix.csv was not found"), {}),
            ({WORK_INPUT: b""}, (), stopped(62, "Eingabe nach Dateiende",
                                            "DARVELO.INP is empty: it has no header line"), {}),
            ({WORK_INPUT: b"Name;Ort\r\n"}, (),
             stopped(62, "Eingabe nach Dateiende", "the table has a header line and no data row"),
             {"headerCount": 2, "header": ["Name", "Ort"], **rules}),
            ({WORK_INPUT: b"h" * 32_767 + b"\r\n1\r\n"}, (),
             stopped(5, "Unzulässiger Funktionsaufruf",
                     "line 1 of DARVELO.INP is longer than 32,766 bytes", row=1), {}),
            ({WORK_INPUT: b";" * MAX_COLUMNS + b"\r\n\r\n"}, (),
             stopped(9, "Index außerhalb des Bereichs",
                     "the header line of DARVELO.INP has 16,384 columns, more than the 16,383 a "
                     "table may have", row=1, column=16_384),
             {"headerCount": 16_384, "header": [""] * 16_384, **rules}),
        ]
        for files, words, error, reached in cases:
            with self.subTest(files={k: v[:20] for k, v in files.items()}, words=words):
                plain, doc = self.twin_runs(files, *words)
                self.assertEqual(plain.status, error["code"])
                self.assertStopped(doc, error, reached)
                self.assertEqual(doc["file"], words[0] if words else "")
                self.assertEqual(doc["source"], words[0] if words else None)

    def test_an_output_file_in_the_way(self):
        (table, names) = (b"Name;Ort\r\n1;2\r\n", ["Name", "Ort"])
        rules = {"lfEndsLines": False, "byteOrderMark": False}
        for directory in ("DARVELO.STA", "darvelo.lis"):
            with self.subTest(directory=directory):
                plain, doc = self.twin_runs({WORK_INPUT: table}, directory=directory)
                self.assertEqual(plain.status, 75)
                self.assertStopped(doc, stopped(
                    75, "Pfad-/Datei-Zugriffsfehler",
                    directory + " cannot be used: access denied, or a folder or link in its place"),
                    {"headerCount": len(names), "header": names, **rules})

    def test_a_finding_text_over_the_limit_keeps_the_findings_written(self):
        # The case finding of the long names is 2 * 16,345 + 79 bytes long.
        long_name = b"n" * 16_345
        names = [b"Ort", b"ORT", long_name, long_name.upper()]
        table = b";".join(names) + b"\r\n1;2;3;4\r\n"
        plain, doc = self.twin_runs({WORK_INPUT: table})
        self.assertEqual(plain.status, 5)
        expected = finished_document(table)
        self.assertStopped(doc, stopped(
            5, "Unzulässiger Funktionsaufruf",
            "a finding line would be longer than 32,767 bytes: two header names are too long"), {
            "headerCount": 4, "dataRows": 1, "lfEndsLines": False,
            "byteOrderMark": False, "header": expected["header"], "columns": expected["columns"],
            "findings": expected["findings"][:2]})

    def test_a_failure_at_the_last_close_after_every_part_is_done(self):
        env = fault_env(close="darvelo.lis")
        runs = []
        for words in (("kunden.csv",), ("--json", "kunden.csv")):
            self.new_scratch()
            self.scratch.write("kunden.csv", KUNDEN)
            runs.append(self.run_darvelo(*words, env=env))
        plain, with_json = runs
        self.assertEqual((plain.status, with_json.status), (57, 57))
        for name in OUTPUT_NAMES:
            self.assertEqual(with_json.file(name), plain.file(name), name)
        doc = self.document(with_json)
        self.assertDocument(doc, {**finished_document(KUNDEN, b"kunden.csv"), "status": 57,
                                  "error": stopped(57, "Geräte-E/A-Fehler", "the device holding "
                                                   "an output file reported an error")})

    def test_a_document_that_cannot_be_written_is_no_normal_end(self):
        if not Path("/dev/full").exists():
            self.skipTest("no /dev/full on this machine")
        full_disk = os.open("/dev/full", os.O_WRONLY)
        self.addCleanup(os.close, full_disk)
        readable, closed_pipe = os.pipe()
        os.close(readable)
        self.addCleanup(os.close, closed_pipe)
        lost = b"darvelo: the JSON document was not written whole to standard output: "
        # The system's words: Wine gives its own for a full disk.
        lost += b"No space left on device\r\n" if not WRAPPER else b""
        self.scratch.write("kunden.csv", KUNDEN)
        written = self.run_darvelo("kunden.csv")
        names = (WORK_INPUT, *OUTPUT_NAMES)
        for words, stdout, status, stderr, files_written in [
                (("--json", "kunden.csv"), full_disk, 57, lost, True),
                (("--json", "fehlt.csv"), full_disk, 53, lost, False),
                (("--each", "--json", "kunden.csv"), full_disk, 57, lost, False),
                # A reader that went away took what it wanted.
                (("--json", "kunden.csv"), closed_pipe, 0, b"", True),
                # Without --json the console's lines are a screen's, as test_run_road shows.
                (("--each", "kunden.csv"), full_disk, 0, b"", False)]:
            with self.subTest(words=words, closed_pipe=stdout == closed_pipe):
                self.new_scratch()
                self.scratch.write("kunden.csv", KUNDEN)
                result = self.run_darvelo(*words, stdout=stdout)
                self.assertEqual(result.status, status)
                self.assertTrue(result.stderr.startswith(stderr), result.stderr)
                self.assertEqual([result.file(name) for name in names],
                                 [written.file(name) if files_written else None
                                  for name in names])

    def test_place_of_a_value_past_the_last_column_and_of_a_long_line(self):
        cases = [
            (b"a;b;c\r\n1;2;3\r\n1;2;3;4\r\n", 9, 3, 4),
            (b"a\r\n1\r\n" + b"r" * 32_767 + b"\r\n", 5, 3, None),
        ]
        for table, code, row, column in cases:
            with self.subTest(code=code):
                _, doc = self.twin_runs({WORK_INPUT: table})
                place = {"row": row, **({"column": column} if column else {})}
                self.assertEqual(doc["error"]["code"], code)
                self.assertEqual({k: doc["error"].get(k) for k in place}, place)


class WidestHeader(JsonCase):
    def test_three_million_findings_valid_counted_and_in_bounded_memory(self):
        skip_under_wrapper("measuring the program's own memory")
        # One-byte names over 71 bytes: 16,383 columns in groups of 230 or 231 equal
        # names, every pair of a group a duplicate and a similar finding.
        alphabet = [bytes([b]) for b in range(33, 256)
                    if b not in b'";' and not 65 <= b <= 90][:71]
        names = [alphabet[k % 71] for k in range(MAX_COLUMNS)]
        table = b";".join(names) + b"\r\n" + b"x\r\n"
        folder = self.scratch.folder
        self.scratch.write(WORK_INPUT, table)
        # Both outputs go to files: the memory of this process, which the child has
        # until it starts darvelo, stays small.
        with open(folder / "console.txt", "wb") as console:
            self.assertEqual(self.run_darvelo(stdout=console).status, 0)
        count = int((folder / "console.txt").read_bytes()[-40:].split(b"\r\n")[-2].split()[0])
        self.assertEqual(count, 3_763_950)
        with open(folder / "document.json", "wb") as out:
            measured = subprocess.run([sys.executable, "-c", PEAK_MEMORY, *DARVELO, "--json"],
                                      cwd=folder, stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.PIPE, check=True, timeout=600)
        status, peak_kilobytes = map(int, measured.stderr.split())
        self.assertEqual(status, 0)
        if not SANITIZED:
            self.assertLess(peak_kilobytes * 1024, 300_000_000)
        # Each finding is checked as the parser meets it and kept as one number: as
        # dictionaries, millions of findings would take gigabytes here, and jsonschema
        # would take many minutes over them. The schema checks the document with a
        # sample of its findings.
        shown = [text(name) for name in names]
        kinds = {"duplicate": 0, "similar": 1}
        sample = []

        def key(i, j, kind):
            return (i * 2 ** 15 + j) * 4 + kinds.get(kind, 3)

        def compact(record):
            if "names" not in record:
                return record
            if len(sample) < 1000:
                sample.append(record)
            i, j = record["columns"]
            names_shown = record["names"] == [shown[i - 1], shown[j - 1]]
            return key(i, j, record["kind"]) if names_shown else None

        def expected_keys():
            for i in range(1, MAX_COLUMNS + 1):
                for j in range(i + len(alphabet), MAX_COLUMNS + 1, len(alphabet)):
                    yield key(i, j, "duplicate")
                    yield key(i, j, "similar")

        with open(folder / "document.json", encoding="utf-8", newline="") as document:
            doc = json.load(document, object_hook=compact)
        findings = doc.pop("findings")
        self.assertEqual(len(findings), count)
        self.assertTrue(all(map(operator.eq, findings, expected_keys())))
        VALIDATOR.validate({**doc, "findings": sample})
        first = text(alphabet[0])
        self.assertEqual(sample[:2], [
            {"kind": "duplicate", "columns": [1, 72], "names": [first, first]},
            {"kind": "similar", "columns": [1, 72], "names": [first, first]}])
        self.assertEqual(doc["alphabetical"][0], first)
        self.assertEqual(doc["alphabetical"][-1], text(alphabet[-1]))


class OnATerminal(JsonCase):
    """Standard input and output a terminal: only the document is shown, with no
    clear and no key prompt after a failure."""

    def setUp(self):
        skip_under_wrapper("a POSIX pseudo-terminal")
        super().setUp()

    def test_only_the_document_no_clear_no_prompt(self):
        for files in ({}, {WORK_INPUT: KUNDEN}):
            with self.subTest(files=list(files)):
                self.new_scratch()
                for name, data in files.items():
                    self.scratch.write(name, data)
                run = TerminalRun([*DARVELO, "--json"], self.scratch.folder,
                                  stderr="pipe")
                self.addCleanup(run.close)
                status, _, err = run.finish()
                shown = bytes(run.output)
                self.assertEqual(status, 0 if files else 53)
                self.assertEqual(err, b"")
                doc = json.loads(shown.decode("utf-8"))
                VALIDATOR.validate(doc)
                self.assertEqual(doc["status"], status)
                self.assertTrue(shown.startswith(b"{\n") and shown.endswith(b"}\n"), shown[:40])

    def test_hint_on_a_terminal_standard_error_beside_the_document(self):
        run = TerminalRun([*DARVELO, "--json"], self.scratch.folder,
                          stdin="null", stdout="pipe")
        self.addCleanup(run.close)
        status, out, _ = run.finish()
        self.assertEqual(status, 53)
        self.assertEqual(bytes(run.output), b"darvelo: error 53: no DARVELO.INP in this folder "
                                            b"(name a table: darvelo TABLE)\r\n")
        self.assertEqual(json.loads(out)["error"]["hint"],
                         "no DARVELO.INP in this folder (name a table: darvelo TABLE)")


class BreakDuringTheScan(LongScanCase):
    ROW_BLOCKS = 150  # about 300 MB, read at a held rate

    def test_sigterm_gives_130_and_a_break_a_script_tells_from_a_failure(self):
        status, out, err = self.break_the_scan("--json")
        self.assertEqual((status, err), (130, b""))
        doc = json.loads(out.decode("utf-8"))
        VALIDATOR.validate(doc)
        self.assertEqual(doc["error"], stopped(
            None, "*Unterbrochen*",
            "the run was interrupted; the output files hold what was written before"))
        self.assertEqual((doc["status"], doc["headerCount"], doc["columns"]), (130, 3, None))
        self.assertEqual(mask((self.folder / "DARVELO.STA").read_bytes()),
                         crlf_lines(b"Statistik der Datei ", b""))


if __name__ == "__main__":
    unittest.main()
