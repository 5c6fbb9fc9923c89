"""What a terminal shows of the console. On a terminal whose locale is UTF-8 each line
that is not UTF-8 is shown read as code page 437, so the program's words read right,
and the finding lines, which hold the header names, are read by the table's code page;
a terminal in any other locale, a pipe and a file get the program's bytes as they are.
The clear leaves the scrollback alone."""

import itertools
import os
import re
import shlex
import unittest

from harness import (BANNER, BINARY, E2ETestCase, console_lines, console_start, failure,
                     heads_line, identical, mask, similar, summary_line)
from terminal import CLEAR, KEY_PROMPT, TerminalRun, TmuxPane

UTF8 = {"LC_ALL": "C.UTF-8"}
STREET = {"utf-8": ("Straße".encode(), "straße".encode()),
          "cp437": (b"Stra\xe1e", b"stra\xe1e"),
          "cp1252": (b"Stra\xdfe", b"stra\xdfe")}


def shown_on_utf8(console: bytes) -> bytes:
    """The console as a UTF-8 terminal gets it: every line (up to and with its LF)
    that is not UTF-8 is code page 437 text."""
    shown = b""
    for line in re.findall(rb"[^\n]*\n?", console):
        try:
            line.decode()
            shown += line
        except UnicodeDecodeError:
            shown += line.decode("cp437").encode()
    return shown


def locale_env(**variables) -> dict:
    """This process's environment with only the given locale variables."""
    env = {key: value for key, value in os.environ.items()
           if key != "LANG" and not key.startswith("LC_")}
    return dict(env, **variables)


def street_console(names) -> bytes:
    """The console of a run on the table "t.csv" whose header holds the two names."""
    upper, lower = names
    return (console_start(b"t.csv") + heads_line(2) +
            console_lines(identical(upper, 1, lower, 2), similar(upper, 1, lower, 2)) +
            summary_line(2))


class DisplayTest(E2ETestCase):
    def start(self, *args, env, **streams) -> TerminalRun:
        run = TerminalRun([BINARY, *args], self.scratch.folder, env=env, locale=None, **streams)
        self.addCleanup(run.close)
        return run

    def write_street_table(self, encoding: str):
        upper, lower = STREET[encoding]
        self.scratch.write("t.csv", upper + b";" + lower + b"\r\n1;2\r\n")

    def test_failure_report_and_key_prompt_read_right(self):
        # A header line one byte over the line limit.
        self.scratch.write("lang.csv", b"x" * 32_767 + b"\r\n1\r\n")
        # arguments, status, the console before the key prompt, the message
        cases = [((), 53, BANNER + failure(53), "Datei nicht gefunden"),
                 (("lang.csv",), 5, console_start(b"lang.csv") + failure(5),
                  "Unzulässiger Funktionsaufruf")]
        for args, status, console, message in cases:
            with self.subTest(status=status):
                run = self.start(*args, env=locale_env(**UTF8), stderr="pipe")
                run.read_until("drücken".encode())
                run.wait_for_key_wait()
                run.send(b"k")
                self.assertEqual(run.finish()[0], status)
                shown = mask(bytes(run.output))
                self.assertEqual(shown, CLEAR + shown_on_utf8(console + KEY_PROMPT) + b"\r\n")
                self.assertIn(message.encode(), shown)
                self.assertNotIn(b"\x81", shown)
                self.assertNotIn(b"\x84", shown)

    def test_header_names_read_right_in_each_encoding_and_files_keep_the_bytes(self):
        for encoding, names in STREET.items():
            with self.subTest(encoding=encoding):
                self.new_scratch()
                self.write_street_table(encoding)
                run = self.start("t.csv", env=locale_env(**UTF8), stdin="null", stderr="pipe")
                self.assertEqual(run.finish()[0], 0)
                self.assertEqual(bytes(run.output), CLEAR + street_console(STREET["utf-8"]))
                report = (self.scratch.folder / "DARVELO.OUT").read_bytes()
                self.assertIn(identical(*names[:1], 1, names[1], 2) + b"\r\n", report)

    def test_only_the_finding_lines_are_read_by_the_tables_code_page(self):
        # A 1252 table of a name in 1252: the name as typed stays code page 437 text.
        upper, lower = STREET["cp1252"]
        name = b"m\xe4rz.csv"
        self.scratch.write(os.fsdecode(name), upper + b";" + lower + b"\r\n1;2\r\n")
        # option words, the finding lines' names as shown
        cases = [((), STREET["utf-8"]),
                 (("--code-page=437",), ("Stra▀e".encode(), "stra▀e".encode())),
                 (("--CODE-PAGE=mac",), ("Straﬂe".encode(), "straﬂe".encode())),
                 (("--code-page=utf-8",), ("Straße".encode(), "straße".encode()))]
        for words, shown in cases:
            with self.subTest(words=words):
                run = self.start(*words, name, env=locale_env(**UTF8), stdin="null",
                                 stderr="pipe")
                self.assertEqual(run.finish()[0], 0)
                self.assertEqual(bytes(run.output),
                                 CLEAR + shown_on_utf8(console_start(name) + heads_line(2)) +
                                 console_lines(identical(shown[0], 1, shown[1], 2),
                                               similar(shown[0], 1, shown[1], 2)) +
                                 summary_line(2))

    def test_finding_lines_of_cyrillic_and_central_european_tables(self):
        # The table's page, guessed or named, reads the finding lines' names.
        cyrillic = ("ID Город".encode("cp1251"), "id Город".encode("cp1251"))
        polish = ("Gmina Łączna".encode("cp1250"), "GMINA Łączna".encode("cp1250"))
        # table names, option words, the names as shown
        cases = [(cyrillic, (), ("ID Город", "id Город")),
                 (cyrillic, ("--code-page=cp1251",), ("ID Город", "id Город")),
                 (cyrillic, ("--code-page=1252",), ("ID Ãîðîä", "id Ãîðîä")),
                 (polish, (), ("Gmina Łączna", "GMINA Łączna")),
                 (polish, ("--code-page=WINDOWS-1250",), ("Gmina Łączna", "GMINA Łączna")),
                 (polish, ("--code-page=1251",), ("Gmina Ј№czna", "GMINA Ј№czna"))]
        for names, words, shown in cases:
            with self.subTest(names=names, words=words):
                self.new_scratch()
                self.scratch.write("t.csv", b";".join(names) + b"\r\n1;2\r\n")
                run = self.start(*words, "t.csv", env=locale_env(**UTF8), stdin="null",
                                 stderr="pipe")
                self.assertEqual(run.finish()[0], 0)
                upper, lower = (name.encode() for name in shown)
                self.assertEqual(bytes(run.output),
                                 CLEAR + shown_on_utf8(console_start(b"t.csv") + heads_line(2)) +
                                 console_lines(identical(upper, 1, lower, 2),
                                               similar(upper, 1, lower, 2)) +
                                 summary_line(2))

    def test_raw_bytes_unless_the_terminal_is_utf8(self):
        # locale variables, standard output, converted
        cases = [
            ({"LANG": "C.UTF-8"}, "tty", True),
            ({"LANG": "C", "LC_CTYPE": "C.UTF-8"}, "tty", True),
            ({"LC_ALL": "C"}, "tty", False),
            ({"LC_ALL": "POSIX", "LANG": "C.UTF-8"}, "tty", False),
            ({"LANG": "C.UTF-8", "LC_CTYPE": "C"}, "tty", False),
            ({}, "tty", False),
            (UTF8, "pipe", False),
        ]
        for (variables, stdout, converted), encoding in itertools.product(cases,
                                                                        ("cp437", "cp1252")):
            with self.subTest(variables=variables, stdout=stdout, encoding=encoding):
                raw = street_console(STREET[encoding])
                self.new_scratch()
                self.write_street_table(encoding)
                run = self.start("t.csv", env=locale_env(**variables), stdin="null",
                                 stdout=stdout, stderr="pipe")
                status, out, _ = run.finish()
                self.assertEqual(status, 0)
                if stdout == "pipe":
                    self.assertEqual((bytes(run.output), out), (b"", raw))
                else:
                    shown = street_console(STREET["utf-8"])
                    self.assertEqual(bytes(run.output), CLEAR + (shown if converted else raw))

    def test_screen_as_a_person_sees_it_keeps_the_lines_above(self):
        for encoding in ("cp437", "cp1252"):
            with self.subTest(encoding=encoding):
                self.new_scratch()
                self.see_street_table(encoding)

    def see_street_table(self, encoding: str):
        self.write_street_table(encoding)
        earlier = "; ".join(f"echo earlier {k}" for k in range(1, 41))
        pane = TmuxPane(f"{earlier}; LC_ALL=C.UTF-8 {shlex.quote(BINARY)} t.csv",
                        self.scratch.folder)
        self.addCleanup(pane.close)
        screen = pane.wait_for("status=")
        self.assertEqual(screen[:10], [
            "DARVELO - CSV-table checking.",
            "Header line checker by the DARVELO developers, version 1.3 of 2007 Aug 03.",
            "https://darvelo.invalid/",
            "",
            "Datei: t.csv",
            "Heads: 2",
            "The Columns Straße (col. 1) and straße (col. 2) are identical, only lower/upper",
            "differences",
            "The columns Straße (col. 1) and straße (col. 2) seems not too different.",
            " 2 Analog(s).",
        ])
        history = pane.history()
        self.assertEqual([line for line in history if line.startswith("earlier")],
                         [f"earlier {k}" for k in range(1, 41)])


if __name__ == "__main__":
    unittest.main()
