"""--strict: a normal end with at least one finding, or with a hint that other reading
words may read the table, exits with 1 instead of 0; every other status stays, and the
files and the console are byte for byte those of the run without it. The English lines
a terminal's standard error would get go to any standard error, for a CI job's log. The
JSON's status is the status the process exits with."""

import json
import unittest

from harness import OUTPUT_NAMES, WORK_INPUT, E2ETestCase
from test_json import VALIDATOR
from test_run_road import KUNDEN

LOOK_ALIKES = b"Name;Vorname;Ort;Alter;ORT;rot\r\n" + KUNDEN.split(b"\r\n", 1)[1]
COMMA_TABLE = b"Name,Vorname,Ort\r\nMeier,Hans,Berlin\r\nSchulz,Eva,Bonn\r\n"
COMMA_HINT = b"--sep=, may read this table: then 100 % of the rows have 3 fields"


class Strict(E2ETestCase):
    def twin_runs(self, table, *words):
        """The run with `words` and the one with --strict before them, each in a folder
        of its own holding `table` as kunden.csv (None: no table there): the same bytes
        in every file, and on the console but for a JSON document; return both results."""
        results = []
        for strict in ((), ("--strict",)):
            self.new_scratch()
            if table is not None:
                self.scratch.write("kunden.csv", table)
            results.append(self.run_darvelo(*strict, *words))
        plain, strict = results
        if "--json" not in words:
            self.assertEqual(strict.console, plain.console)
        self.assertEqual(plain.stderr, b"")
        self.assertEqual(self.scratch.names(strict.folder), self.scratch.names(plain.folder))
        for name in (WORK_INPUT, *OUTPUT_NAMES):
            self.assertEqual(strict.file(name), plain.file(name), name)
        return plain, strict

    def test_status_by_findings_hints_and_failures(self):
        # (the table, the words after the option, the status without and with it, and the
        # lines of standard error with it)
        cases = [
            (LOOK_ALIKES, ("kunden.csv",), 0, 1, []),
            (KUNDEN, ("kunden.csv",), 0, 0, []),
            # A comma table read as one column: the words that read it fail the run.
            (COMMA_TABLE, ("kunden.csv",), 0, 1, [COMMA_HINT]),
            (COMMA_TABLE, ("--sep=,", "kunden.csv"), 0, 0, []),
            (COMMA_TABLE, ("--auto", "kunden.csv"), 0, 0, [b"read as --sep=,"]),
            (None, ("kunden.csv",), 53, 53, [b"error 53: the table kunden.csv was not found"]),
            # The findings' step is never reached.
            (b"Ort;ORT\r\n", ("kunden.csv",), 62, 62,
             [b"error 62: the table has a header line and no data row"]),
            (b"Ort;ORT\r\n1;2;3\r\n", ("kunden.csv",), 9, 9,
             [b"error 9: line 2 of DARVELO.INP has a value in column 3, past the last of the 2 "
              b"header columns", b"--skip=1 may read this table: then 100 % of the rows have 3 "
              b"fields"]),
        ]
        for table, words, status, strict_status, lines in cases:
            with self.subTest(table=table and table[:12], words=words):
                plain, strict = self.twin_runs(table, *words)
                self.assertEqual((plain.status, strict.status), (status, strict_status))
                self.assertEqual(strict.stderr, b"".join(b"darvelo: %s\r\n" % l for l in lines))

    def test_json_status_is_the_exit_status(self):
        for table, status in ((LOOK_ALIKES, 1), (KUNDEN, 0), (None, 53), (COMMA_TABLE, 1)):
            with self.subTest(table=table and table[:12]):
                plain, strict = self.twin_runs(table, "--json", "kunden.csv")
                plain_doc, strict_doc = (json.loads(r.stdout) for r in (plain, strict))
                VALIDATOR.validate(strict_doc)
                self.assertEqual((strict.status, strict_doc["status"]), (status, status))
                self.assertEqual({**strict_doc, "status": plain.status}, plain_doc)


if __name__ == "__main__":
    unittest.main()
