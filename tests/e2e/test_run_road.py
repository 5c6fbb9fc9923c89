"""The whole road of a run on the kunden table: with an argument in its several forms,
without one on the work input file already present, and with a console that cannot be
written to."""

import os
import unittest
from pathlib import Path

from harness import BANNER, CRLF, WRAPPER, E2ETestCase, Expected, crlf_lines

KUNDEN = (Path(__file__).resolve().parents[2] / "examples" / "kunden.csv").read_bytes()
KUNDEN_NAMES = [b"Name", b"Vorname", b"Ort", b"Alter"]
KUNDEN_COUNTS = [3, 2, 2, 2]
KUNDEN_SORTED = [b"Alter", b"Name", b"Ort", b"Vorname"]


def is_utf8(text: bytes) -> bool:
    try:
        text.decode()
        return True
    except UnicodeDecodeError:
        return False


def kunden_run(argument: bytes) -> Expected:
    return Expected(argument, KUNDEN_NAMES, KUNDEN_COUNTS, [], KUNDEN_SORTED)


class KundenRoad(E2ETestCase):
    def test_worked_example_byte_for_byte(self):
        self.assertEqual(KUNDEN, crlf_lines(b"Name;Vorname;Ort;Alter", b"Meier;Hans;Berlin;42",
                                            b"Schulze;;Hamburg;", b";Eva; ;37", b"Lehmann;;;"))
        self.scratch.write("kunden.csv", KUNDEN)
        result = self.run_darvelo("kunden.csv")
        self.assertRun(result, 0, BANNER + crlf_lines(
            b"", b"Datei: kunden.csv", b"Heads: 4 ", b" 0 Analog(s)."), {
            "DARVELO.INP": KUNDEN,
            "DARVELO.OUT": crlf_lines(
                b"Analyse der Datei kunden.csv",
                b"Beginn: MM-DD-YYYY HH:MM:SS",
                b"",
                b"Anzahl der beschrifteten Tabellenkoepfe: 4 ",
                b"",
                b"Fehleranalyse:",
                b"Keine Fehler!",
                b"",
                b"Alphabetische Liste:",
                b"   1 Alter",
                b"   2 Name",
                b"   3 Ort",
                b"   4 Vorname",
                b"",
                b"Ende: MM-DD-YYYY HH:MM:SS"),
            "DARVELO.STA": crlf_lines(
                b"Statistik der Datei kunden.csv",
                b"",
                b"Name        3",
                b"Vorname     2",
                b"Ort         2",
                b"Alter       2"),
            "darvelo.lis": crlf_lines(
                b"# =====",
                b"Alter: +Alter",
                b"Name: +Name",
                b"Ort: +Ort",
                b"Vorname: +Vorname"),
        }, names=["kunden.csv", "DARVELO.INP", "DARVELO.OUT", "DARVELO.STA", "darvelo.lis"])

    def test_without_argument_the_present_work_input_is_checked(self):
        for args in [(), ("   ",), ("", "")]:
            with self.subTest(args=args):
                self.scratch.write("DARVELO.INP", KUNDEN)
                expected = kunden_run(b"")
                result = self.run_darvelo(*args)
                self.assertRun(result, 0, expected.console,
                               {"DARVELO.INP": KUNDEN, **expected.files},
                               names=["DARVELO.INP", "DARVELO.OUT", "DARVELO.STA",
                                      "darvelo.lis"])
                self.assertTrue(expected.files["DARVELO.OUT"].startswith(
                    b"Analyse der Datei " + CRLF))

    def test_argument_forms(self):
        # (arguments, the disk's spelling of the table, sourceArgument)
        cases = [
            (["  Daten.CSV  "], "Daten.CSV", b"daten.csv"),
            (["Meine", "Tabelle.csv"], "Meine Tabelle.csv", b"meine tabelle.csv"),
            (["  Meine  Tabelle.CSV "], "meine  tabelle.csv", b"meine  tabelle.csv"),
            (["sub/Kunden.CSV"], "Sub/kunden.csv", b"sub/kunden.csv"),
            (["SUB\\Deep\\KUNDEN.csv"], "sub/dEEP/Kunden.csv", b"sub\\deep\\kunden.csv"),
            (["./sub//kunden.csv"], "SUB/KUNDEN.CSV", b"./sub//kunden.csv"),
            # Bytes above 127 keep their case; only "A" to "Z" are lowered. A name in
            # UTF-8 gives the same bytes on Windows, where the command line is wide.
            (["März.CSV"], "März.csv", "märz.csv".encode()),
            (["Übersicht.csv"], "Übersicht.csv", "Übersicht.csv".encode()),
            ([b"\x8eRGER.CSV"], "\udc8erger.csv", b"\x8erger.csv"),
            # A CR ends the command line.
            ([b"Kunden.csv\rrest"], "kunden.csv", b"kunden.csv"),
        ]
        for args, disk_name, argument in cases:
            with self.subTest(args=args):
                if WRAPPER and not is_utf8(argument):
                    self.skipTest("a Windows command line holds characters, never stray bytes")
                self.new_scratch()
                self.scratch.write(disk_name, KUNDEN)
                top = disk_name.split("/")[0]
                expected = kunden_run(argument)
                result = self.run_darvelo(*args)
                self.assertRun(result, 0, expected.console,
                               {"DARVELO.INP": KUNDEN, **expected.files},
                               names=[top, "DARVELO.INP", "DARVELO.OUT", "DARVELO.STA",
                                      "darvelo.lis"])

    def test_console_that_cannot_be_written_changes_nothing_else(self):
        if not Path("/dev/full").exists():
            self.skipTest("no /dev/full on this machine")
        readable, closed_pipe = os.pipe()
        os.close(readable)
        self.addCleanup(os.close, closed_pipe)
        full_disk = os.open("/dev/full", os.O_WRONLY)
        self.addCleanup(os.close, full_disk)
        for name, stdout in [("closed pipe", closed_pipe), ("full disk", full_disk)]:
            with self.subTest(stdout=name):
                self.new_scratch()
                self.scratch.write("kunden.csv", KUNDEN)
                result = self.run_darvelo("kunden.csv", stdout=stdout)
                self.assertRun(result, 0, None, {"DARVELO.INP": KUNDEN,
                                                 **kunden_run(b"kunden.csv").files},
                               names=["kunden.csv", "DARVELO.INP", "DARVELO.OUT", "DARVELO.STA",
                                      "darvelo.lis"])

    def test_typed_match_wins_else_lower_cased_else_first_case_blind_match_in_byte_order(self):
        for disk_names, chosen in [(["KUNDEN.CSV", "kunden.csv", "Kunden.csv"], "KUNDEN.CSV"),
                                   (["kunden.csv", "Kunden.csv"], "kunden.csv"),
                                   (["kUNDEN.csv", "Kunden.CSV", "KUNDEN.csv"], "KUNDEN.csv")]:
            with self.subTest(disk_names=disk_names):
                self.new_scratch()
                # Byte 26 ends the table, so only the staged copy tells them apart.
                for name in disk_names:
                    self.scratch.write(name, KUNDEN + b"\x1a" + name.encode())
                expected = kunden_run(b"kunden.csv")
                result = self.run_darvelo("KUNDEN.CSV")
                self.assertRun(result, 0, expected.console, {
                    "DARVELO.INP": KUNDEN + b"\x1a" + chosen.encode(), **expected.files},
                    names=disk_names + ["DARVELO.INP", "DARVELO.OUT", "DARVELO.STA",
                                        "darvelo.lis"])


if __name__ == "__main__":
    unittest.main()
