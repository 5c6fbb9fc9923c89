"""darvelo --each: a set of tables read in place, each table as its single run reads it,
the reference header, the groups and every change with its names and positions, the
exit statuses, the path list on standard input, a break, and a current folder left
as it was."""

import json
import tempfile
import os
import pty
import select
import signal
import subprocess
import time
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from harness import REAL_TABLES, SHARED, WRAPPER, E2ETestCase, pasted, piped

DIALECT_TABLES = SHARED / "data" / "dialects"
TABLE_ENDINGS = (".csv", ".tsv", ".tab", ".psv", ".txt")
# The keys of a table's entry that are its single run's.
READING_KEYS = ("status", "header", "headerCount", "dataRows", "columns", "findings", "dialect",
                "codePage")

BASE = b"id;Name;Stra\xc3\x9fe;PLZ;Ort\r\n1;Anna;Hauptstr. 1;10115;Berlin\r\n2;Ben;;20095;Hamburg\r\n"


def table_of(header: bytes, rows=(b"1;a;b;c;d", b"2;e;f;g;h")) -> bytes:
    return header + b"\r\n" + b"".join(row + b"\r\n" for row in rows)


# Copies of BASE, each with one kind of change (the names and positions in its line).
PLANTED = {
    "exports/2024-01.csv": BASE,
    "exports/2024-02.csv": BASE,
    "exports/2024-03.csv": BASE,
    "exports/2024-04.csv": table_of(b"id;Name;Strasse;PLZ;Ort"),
    "exports/2024-05.csv": table_of(b"id;name;Stra\xc3\x9fe;PLZ;Ort"),
    "exports/2024-06.csv": table_of(b"id;Name;Street;PLZ;Ort"),
    "exports/2024-07.csv": table_of(b"id;Name;Stra\xc3\x9fe;Ort", rows=(b"1;a;b;d",)),
    "exports/2024-08.csv": table_of(b"id;Name;Stra\xc3\x9fe;PLZ;Ort;Land",
                                    rows=(b"1;a;b;c;d;e",)),
    "exports/2024-09.csv": table_of(b"Name;id;Stra\xc3\x9fe;PLZ;Ort"),
    "exports/2024-10.csv": table_of(b"id;Name;Stra\xc3\x9fe;PLZ;Ort;Name",
                                    rows=(b"1;a;b;c;d;e",)),
    "exports/2024-11.csv": table_of(b"id;Name;Stra\xc3\x9fe;PLZ;Ort", rows=(b"1;a;b;;d",)),
    "exports/2024-12.csv": table_of(b"id;Name;Stra\xc3\x9fe;PLZ;Ort", rows=(b"1;a;b;c;d;e",)),
    "exports/old/2023-12.csv": BASE,
    "exports/2025-01.csv": BASE.replace(b";", b","),
    "exports/2025-02.csv": BASE.replace(b"\xc3\x9f", b"\xdf"),
    "exports/notes.md": b"not a table\n",
}

PLANTED_CONSOLE = (
    "reference: the header of 6 of 15 tables (exports/2024-01.csv)\r\n"
    "6 tables from exports/2024-01.csv to exports/old/2023-12.csv, the reference header\r\n"
    "1 table: exports/2024-04.csv\r\n"
    "  spelling: Strasse for Stra\u00dfe (col. 3)\r\n"
    "1 table: exports/2024-05.csv\r\n"
    "  case: name for Name (col. 2)\r\n"
    "1 table: exports/2024-06.csv\r\n"
    "  renamed: Street for Stra\u00dfe (col. 3)\r\n"
    "1 table: exports/2024-07.csv\r\n"
    "  missing: PLZ (col. 4 of the reference)\r\n"
    "1 table: exports/2024-08.csv\r\n"
    "  extra: Land (col. 6)\r\n"
    "1 table: exports/2024-09.csv\r\n"
    "  moved: id (col. 2, col. 1 of the reference)\r\n"
    "1 table: exports/2024-10.csv\r\n"
    "  duplicate: Name (col. 6)\r\n"
    "1 table: exports/2025-01.csv\r\n"
    "  extra: id,Name,Stra\u00dfe,PLZ,Ort (col. 1)\r\n"
    "  missing: id (col. 1 of the reference)\r\n"
    "  missing: Name (col. 2 of the reference)\r\n"
    "  missing: Stra\u00dfe (col. 3 of the reference)\r\n"
    "  missing: PLZ (col. 4 of the reference)\r\n"
    "  missing: Ort (col. 5 of the reference)\r\n"
    "exports/2024-11.csv: emptied: PLZ (col. 4)\r\n"
    "exports/2025-02.csv: codePage: 1252 (most tables: utf-8)\r\n"
    "exports/2024-12.csv: error 9 at line 2, column 6: line 2 of exports/2024-12.csv has a "
    "value in column 6, past the last of the 5 header columns\r\n"
    "15 tables, 9 headers, 15 changes, 1 failed\r\n")


def tables_under(folder: Path):
    return sorted(str(path) for path in folder.rglob("*")
                  if path.is_file() and path.suffix.lower() in TABLE_ENDINGS)


def reading_of(document: dict) -> dict:
    """The keys of a table's reading, the failure by its code and place."""
    reading = {key: document.get(key) for key in READING_KEYS}
    error = document.get("error")
    reading["error"] = error and {key: error.get(key) for key in ("code", "row", "column")}
    return reading


class EachAgainstSingleRunsTest(E2ETestCase):
    """Every shared table's entry is what its single --json run gives, with and
    without --auto."""

    def check_folder(self, folder: Path):
        if WRAPPER:
            self.skipTest("hundreds of single runs under the emulator; the planted set runs there")
        if not folder.is_dir():
            self.skipTest(f"{folder} is absent")
        tables = tables_under(folder)
        self.assertGreater(len(tables), 0)
        for words in ((), ("--auto",)):
            with self.subTest(words=words):
                result = self.run_darvelo("--each", "--json", *words, str(folder), timeout=600)
                entries = {entry["source"]: entry for entry in json.loads(result.stdout)["tables"]}
                self.assertEqual(sorted(entries), tables)
                with ThreadPoolExecutor(max_workers=8) as pool:
                    singles = pool.map(lambda table: self.single_run(table, words), tables)
                for table, single in zip(tables, singles):
                    self.assertEqual(reading_of(entries[table]), reading_of(single), table)

    def single_run(self, table: str, words) -> dict:
        """The single --json run's document, made in a folder of its own: one run per
        folder."""
        folder = Path(tempfile.mkdtemp(dir=self.scratch.folder))
        return json.loads(self.run_darvelo("--json", *words, table, cwd=folder).stdout)

    def test_the_real_tables(self):
        self.check_folder(REAL_TABLES)

    def test_the_dialect_tables(self):
        self.check_folder(DIALECT_TABLES)


class PlantedSetTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        for name, data in PLANTED.items():
            self.scratch.write(name, data)

    def test_the_console_tells_every_change_with_its_names_and_positions(self):
        result = self.run_darvelo("--each", "exports")
        self.assertEqual(result.stdout.decode("utf-8"), PLANTED_CONSOLE)
        self.assertEqual(result.status, 1)

    def test_the_document_holds_each_tables_changes(self):
        document = json.loads(self.run_darvelo("--each", "--json", "exports").stdout)
        changes = {t["source"]: [(c["kind"], c["name"], c["position"], c["reference"],
                                  c["referencePosition"]) for c in t["changes"]]
                   for t in document["tables"]}
        self.assertEqual(changes["exports/2024-06.csv"],
                         [("renamed", "Street", 3, "Straße", 3)])
        self.assertEqual(changes["exports/2024-07.csv"], [("missing", None, None, "PLZ", 4)])
        self.assertEqual(changes["exports/2024-11.csv"], [("emptied", "PLZ", 4, "PLZ", 4)])
        self.assertEqual(changes["exports/2024-12.csv"], [])
        self.assertEqual(document["totals"],
                         {"tables": 15, "headers": 9, "changes": 15, "failed": 1})
        self.assertEqual(document["reference"]["from"], "majority")
        failed = [t for t in document["tables"] if t["status"] != 0]
        self.assertEqual([(t["source"], t["status"], t["error"]["row"], t["error"]["column"])
                          for t in failed], [("exports/2024-12.csv", 9, 2, 6)])

    def test_auto_reads_the_comma_twin_by_its_own_words_and_tells_them(self):
        result = self.run_darvelo("--each", "--auto", "exports/2024-01.csv",
                                  "exports/2025-01.csv", "exports/2025-02.csv")
        self.assertEqual(result.stdout.decode("utf-8"), (
            "reference: the header of 3 of 3 tables (exports/2024-01.csv)\r\n"
            "3 tables from exports/2024-01.csv to exports/2025-02.csv, the reference header\r\n"
            "exports/2025-01.csv: dialect: read as --sep=, (most tables: the default dialect)\r\n"
            "exports/2025-02.csv: codePage: 1252 (most tables: utf-8)\r\n"
            "3 tables, 1 header, 2 changes, 0 failed\r\n"))

    def test_an_expected_header_is_the_reference_and_its_fields_match_counts(self):
        self.scratch.write("expected.csv", b"id;Name;Stra\xc3\x9fe;PLZ;Ort;Land\r\n")
        self.scratch.write("schema.json", json.dumps({
            "fields": [{"name": "id"}, {"name": "Name"}], "fieldsMatch": "subset"}).encode())
        tables = ["exports/2024-01.csv", "exports/2024-08.csv", "exports/2024-09.csv"]
        by_table = self.run_darvelo("--each", "--strict", "--expect=expected.csv", *tables)
        self.assertEqual(by_table.stdout.decode("utf-8"), (
            "reference: the header of expected.csv, held by 1 of 3 tables\r\n"
            "1 table: exports/2024-01.csv\r\n"
            "  missing: Land (col. 6 of the reference)\r\n"
            "1 table: exports/2024-08.csv, the reference header\r\n"
            "1 table: exports/2024-09.csv\r\n"
            "  moved: id (col. 2, col. 1 of the reference)\r\n"
            "  missing: Land (col. 6 of the reference)\r\n"
            "3 tables, 3 headers, 3 changes, 0 failed\r\n"))
        self.assertEqual(by_table.status, 1)
        by_schema = self.run_darvelo("--each", "--strict", "--expect=schema.json", *tables[:2])
        self.assertEqual(by_schema.stdout.decode("utf-8"), (
            "reference: the header of schema.json, held by 0 of 2 tables\r\n"
            "1 table: exports/2024-01.csv, no change the expected header counts\r\n"
            "1 table: exports/2024-08.csv, no change the expected header counts\r\n"
            "2 tables, 2 headers, 0 changes, 0 failed\r\n"))
        self.assertEqual(by_schema.status, 0)

    def test_the_exit_status_with_and_without_strict(self):
        cases = [
            ((), ["exports/2024-01.csv", "exports/2024-02.csv"], 0),
            (("--strict",), ["exports/2024-01.csv", "exports/2024-02.csv"], 0),
            ((), ["exports/2024-01.csv", "exports/2024-05.csv"], 0),
            (("--strict",), ["exports/2024-01.csv", "exports/2024-05.csv"], 1),
            (("--strict",), ["exports/2024-01.csv", "exports/2024-10.csv"], 1),
            (("--strict",), ["exports/2024-01.csv", "exports/2025-02.csv"], 1),
            ((), ["exports/2024-01.csv", "exports/2024-12.csv"], 1),
            ((), ["exports/2024-01.csv", "missing.csv"], 1),
            ((), ["exports/2024-01.csv", "exports/old"], 0),
            # A set in which no table was found passes no strict check.
            ((), ["leer"], 0),
            (("--strict",), ["leer"], 1),
        ]
        (self.scratch.folder / "leer").mkdir()
        for words, paths, status in cases:
            with self.subTest(words=words, paths=paths):
                self.assertEqual(self.run_darvelo("--each", *words, *paths).status, status)

    def test_the_current_folders_files_stay_as_they_were(self):
        earlier = {name: b"an earlier run's " + name.encode() + b"\r\n"
                   for name in ("DARVELO.INP", "DARVELO.OUT", "DARVELO.STA", "darvelo.lis")}
        for name, data in earlier.items():
            self.scratch.write(name, data)
        os.utime(self.scratch.folder / "DARVELO.OUT", ns=(10**18, 10**18))
        before = sorted(self.scratch.folder.iterdir())
        self.run_darvelo("--each", "--auto", ".")
        self.run_darvelo("--each", "--json", "exports")
        self.assertEqual(sorted(self.scratch.folder.iterdir()), before)
        for name, data in earlier.items():
            self.assertEqual((self.scratch.folder / name).read_bytes(), data, name)
        self.assertEqual((self.scratch.folder / "DARVELO.OUT").stat().st_mtime_ns, 10**18)

    def test_a_table_or_folder_without_permission_fails_alone(self):
        self.need_unprivileged_user()
        locked = self.scratch.write("locked/2024-01.csv", BASE)
        locked.chmod(0o000)
        # Folders it may not list, walked and named: not passed over as empty.
        for sealed in ("locked/sealed", "sealed"):
            self.scratch.write(f"{sealed}/2024-02.csv", BASE)
            (self.scratch.folder / sealed).chmod(0o000)
            self.addCleanup((self.scratch.folder / sealed).chmod, 0o755)
        (self.scratch.folder / "exports").chmod(0o755)
        result = self.run_darvelo("--each", "--json", "locked", "exports/2024-01.csv",
                                  "sealed", unprivileged=True)
        self.assertEqual(result.status, 1)
        tables = json.loads(result.stdout)["tables"]
        folder = Path(tempfile.mkdtemp(dir=self.scratch.folder))
        folder.chmod(0o777)
        single = self.run_darvelo("--json", str(locked), unprivileged=True, cwd=folder)
        self.assertEqual(single.status, 75)
        self.assertEqual([(t["source"], t["status"]) for t in tables],
                         [("exports/2024-01.csv", 0), ("locked/2024-01.csv", 75),
                          ("locked/sealed", 75), ("sealed", 75)])
        self.assertEqual(tables[3]["error"]["hint"],
                         "sealed cannot be used: access denied, or a folder or link in its place")

    def test_the_path_list_on_standard_input(self):
        # Lines, and the NUL-ended paths of find -print0.
        for listed in (b"exports/2024-05.csv\r\nexports/old\n\nexports/2024-01.csv",
                       b"exports/2024-05.csv\0exports/old\0exports/2024-01.csv\0"):
            with self.subTest(listed=listed):
                listing = self.scratch.write("list.txt", listed)
                with open(listing, "rb") as paths:
                    result = self.run_darvelo("--each", "--json", "-", stdin=paths)
                self.assertEqual([t["source"] for t in json.loads(result.stdout)["tables"]],
                                 ["exports/2024-01.csv", "exports/2024-05.csv",
                                  "exports/old/2023-12.csv"])

    def test_a_walk_follows_links_to_tables_but_not_to_folders(self):
        if WRAPPER:
            self.skipTest("symbolic links are POSIX only here")
        linked = self.scratch.folder / "linked"
        linked.mkdir()
        os.symlink("../exports/2024-01.csv", linked / "table.csv")
        os.symlink("../exports", linked / "folder")
        os.symlink("nowhere.csv", linked / "dangling.csv")
        document = json.loads(self.run_darvelo("--each", "--json", "linked").stdout)
        self.assertEqual([t["source"] for t in document["tables"]], ["linked/table.csv"])

    def test_a_path_named_twice_is_one_table_as_its_document_gathered_tells(self):
        paths = ("exports/2024-01.csv", "exports/old", "exports/2024-01.csv",
                 "exports/old/2023-12.csv")
        result = self.run_darvelo("--each", *paths)
        self.assertEqual(result.stdout, (
            b"reference: the header of 2 of 2 tables (exports/2024-01.csv)\r\n"
            b"2 tables from exports/2024-01.csv to exports/old/2023-12.csv, the reference header\r\n"
            b"2 tables, 1 header, 0 changes, 0 failed\r\n"))
        saved = self.run_darvelo("--each", "--json", *paths).stdout
        self.scratch.write("set.json", saved)
        self.assertEqual(self.run_darvelo("--each", "--json", "set.json").stdout, saved)

    def test_a_link_to_nothing_named_as_a_table_is_not_found(self):
        if WRAPPER:
            self.skipTest("symbolic links are POSIX only here")
        os.symlink("nowhere.csv", self.scratch.folder / "dangling.csv")
        result = self.run_darvelo("--each", "dangling.csv")
        self.assertEqual(result.stdout, (
            b"reference: none, no table was read\r\n"
            b"dangling.csv: error 53: the table dangling.csv was not found\r\n"
            b"1 table, 0 headers, 0 changes, 1 failed\r\n"))

    def test_a_pipe_named_as_a_table_fails_with_the_reason(self):
        if WRAPPER:
            self.skipTest("a pipe named as a file is POSIX only here")
        reading = piped(BASE)
        try:
            result = self.run_darvelo("--each", "/dev/stdin", stdin=reading)
        finally:
            os.close(reading)
        self.assertEqual(result.stdout, (
            b"reference: none, no table was read\r\n"
            b"/dev/stdin: error 75: /dev/stdin is a pipe or a device, not a file: a set reads "
            b"each table where it lies, more than once (darvelo - checks a pipe alone)\r\n"
            b"1 table, 0 headers, 0 changes, 1 failed\r\n"))
        # A named pipe that no program writes fails so too, without waiting for a writer.
        os.mkfifo(self.scratch.folder / "fifo.csv")
        result = self.run_darvelo("--each", "fifo.csv", timeout=60)
        self.assertEqual(result.stdout.splitlines()[1], (
            b"fifo.csv: error 75: fifo.csv is a pipe or a device, not a file: a set reads "
            b"each table where it lies, more than once (darvelo - checks a pipe alone)"))

    def test_each_argument_is_one_path(self):
        self.scratch.write("a table.csv", BASE)
        result = self.run_darvelo("--each", "--json", "a table.csv", "--strict")
        document = json.loads(result.stdout)
        self.assertEqual([(t["source"], t["status"]) for t in document["tables"]],
                         [("--strict", 53), ("a table.csv", 0)])
        # An option word or a word such as -x among the paths came too late: the hint
        # says where it goes; after "--" it is a path the user meant.
        self.assertEqual(document["tables"][0]["error"]["hint"],
                         "the table --strict was not found; options go before the paths: "
                         "darvelo --each --json --strict PATH...")
        result = self.run_darvelo("--each", "a table.csv", "-x")
        self.assertEqual((result.status, result.stdout.splitlines()[2]), (1, (
            b"-x: error 53: the table -x was not found; darvelo has no option -x "
            b"(darvelo --help lists the options, which go before the paths)")))
        result = self.run_darvelo("--each", "--", "a table.csv", "--json")
        self.assertEqual(result.stdout.splitlines()[2],
                         b"--json: error 53: the table --json was not found")


# Tables that the default dialect reads wrongly: each read as one column, one that fails
# where --quotes reads it, and one it reads well.
MISREAD = {
    "t/a.csv": b"id,Stadt,Zahl\r\n1,K\xc3\xb6ln,2\r\n2,,3\r\n",
    "t/b.csv": b"id,Stadt,Zahl\r\n1,K\xc3\xb6ln,2\r\n2,,3\r\n",
    "t/c.csv": b"id|Stadt|Zahl\r\n1|K|2\r\n",
    "t/d.csv": b"id;Stadt\r\n1;\"x;y\"\r\n",
    "t/e.csv": b"id;Stadt\r\n1;x\r\n",
}


class StrictReadingHintTest(E2ETestCase):
    """Under --strict a set fails each table that its single --strict run fails by a hint
    of other reading words, and names it with the hint's words to paste."""

    def setUp(self):
        super().setUp()
        for name, data in MISREAD.items():
            self.scratch.write(name, data)

    def test_each_misread_table_is_named_and_fails_the_set(self):
        strict = self.run_darvelo("--each", "--strict", "t")
        self.assertEqual(strict.stdout.decode("utf-8"), (
            "reference: the header of 2 of 5 tables (t/a.csv)\r\n"
            "2 tables from t/a.csv to t/b.csv, the reference header\r\n"
            "1 table: t/c.csv\r\n"
            "  renamed: id|Stadt|Zahl for id,Stadt,Zahl (col. 1)\r\n"
            "1 table: t/e.csv\r\n"
            "  extra: id (col. 1)\r\n"
            "  extra: Stadt (col. 2)\r\n"
            "  missing: id,Stadt,Zahl (col. 1 of the reference)\r\n"
            "t/a.csv: --sep=, may read this table: then 100 % of the rows have 3 fields\r\n"
            "t/b.csv: --sep=, may read this table: then 100 % of the rows have 3 fields\r\n"
            "t/c.csv: " + pasted(b"'--sep=|'", b'"--sep=|"').decode() +
            " may read this table: then 100 % of the rows have 3 fields\r\n"
            "t/d.csv: error 9 at line 2, column 3: line 2 of t/d.csv has a value in column 3, "
            "past the last of the 2 header columns\r\n"
            "t/d.csv: --quotes may read this table: then 100 % of the rows have 2 fields\r\n"
            "5 tables, 3 headers, 4 changes, 1 failed\r\n"))
        self.assertEqual(strict.status, 1)
        self.assertEqual(strict.stderr, b"")

    def test_the_status_by_strict_and_reading_words(self):
        comma = ["t/a.csv", "t/b.csv"]
        cases = [
            ((), comma, 0),                   # no hint is looked for
            (("--strict",), comma, 1),        # a folder of comma tables read as one column
            (("--strict", "--sep=,"), comma, 0),
            (("--strict", "--auto"), comma, 0),
            (("--strict",), ["t/e.csv"], 0),  # read well: no hint
        ]
        for words, paths, status in cases:
            with self.subTest(words=words, paths=paths):
                self.assertEqual(self.run_darvelo("--each", *words, *paths).status, status)

    def test_a_page_that_cannot_be_written_tells_a_log_why_under_strict(self):
        for words, stderr in (((), b""),
                              (("--strict",), b"darvelo: error 76: a folder on the path of "
                                              b"missing/set.html does not exist\r\n")):
            with self.subTest(words=words):
                result = self.run_darvelo("--each", *words, "--json", "--html=missing/set.html",
                                          "t")
                self.assertEqual((result.status, result.stdout, result.stderr), (76, b"", stderr))

    def test_without_strict_the_console_tells_no_hint(self):
        plain = self.run_darvelo("--each", "t").stdout.decode("utf-8")
        self.assertNotIn("may read this table", plain)
        self.assertTrue(plain.endswith("5 tables, 3 headers, 4 changes, 1 failed\r\n"))


class EachUsageTest(E2ETestCase):
    def test_wrong_words_are_usage_errors_that_touch_nothing(self):
        cases = [
            (("--each",), b"darvelo: --each takes the paths of tables or folders "
                          b"(darvelo --each exports/)\r\n"),
            (("--each", "--nonsense", "a.csv"), None),
            (("--each", "--each", "a.csv"), b"darvelo: option --each given twice\r\n"),
            # An unset shell variable: "$EXPORTS" names no folder, not the current one.
            (("--each", "a.csv", ""), b"darvelo: --each takes the paths of tables or folders, "
                                      b"and an empty word names none\r\n"),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                result = self.run_darvelo(*args)
                self.assertEqual(result.status, 2)
                self.assertEqual(result.stdout, b"")
                if error:
                    self.assertEqual(result.stderr, error)
                self.assertEqual(self.scratch.names(), [])

    def test_help_and_version_answer_as_without_each(self):
        for word in ("--help", "--version"):
            with self.subTest(word=word):
                self.assertEqual(self.run_darvelo("--each", word).stdout,
                                 self.run_darvelo(word).stdout)

    def test_a_path_list_on_a_terminal_is_a_usage_error(self):
        if WRAPPER:
            self.skipTest("a terminal standard input is POSIX only here")
        leader, follower = pty.openpty()
        self.addCleanup(os.close, leader)
        with open(follower, "rb") as terminal:
            result = self.run_darvelo("--each", "-", stdin=terminal)
        self.assertEqual(result.status, 2)
        self.assertTrue(result.stderr.startswith(b"darvelo: - reads the paths of tables"))


class EachBreakTest(E2ETestCase):
    """A break while the path list waits for more: the tables done so far, status 130,
    and no page."""

    def test_interrupt_during_a_set(self):
        if WRAPPER:
            self.skipTest("signals and a terminal standard error are POSIX only here")
        for name in ("a.csv", "b.csv"):
            self.scratch.write(name, BASE)
        leader, follower = pty.openpty()
        self.addCleanup(os.close, leader)
        process = subprocess.Popen(
            [os.environ["DARVELO_BINARY"], "--each", "--json", "--html=page.html", "-"],
            cwd=self.scratch.folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=follower)
        os.close(follower)
        process.stdin.write(b"a.csv\nb.csv\n")
        process.stdin.flush()
        seen = b""
        deadline = time.monotonic() + 60
        while b"2 of 2 tables" not in seen and time.monotonic() < deadline:
            if select.select([leader], [], [], 0.5)[0]:
                seen += os.read(leader, 4096)
        self.assertIn(b"2 of 2 tables", seen)
        process.send_signal(signal.SIGINT)
        output, _ = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 130)
        document = json.loads(output)
        self.assertEqual(document["status"], 130)
        self.assertEqual([t["source"] for t in document["tables"]], ["a.csv", "b.csv"])
        self.assertFalse((self.scratch.folder / "page.html").exists())


if __name__ == "__main__":
    unittest.main()
