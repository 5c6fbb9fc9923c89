"""UTF-16 tables (a spreadsheet's "Unicode text"): read under --code-page=utf-16, or
--auto, through their UTF-8 transcoding, they give the console, the files and the
document of their UTF-8 twin; DARVELO.INP stays the UTF-16 bytes and nothing else is
left in the folder, a break included. Read as bytes, they get a hint naming --auto."""

import json
import signal
import subprocess
import time
import unittest

from harness import (BINARY, FAULT_SHIM_MISSING, OUTPUT_NAMES, WORK_INPUT, E2ETestCase, Result,
                     fault_env, skip_under_wrapper)
from terminal import WAIT, default_break_signals, wait_for_line
from test_json import VALIDATOR
from test_terminal_hint import HintCase

MARK = {"UTF-16LE": b"\xff\xfe", "UTF-16BE": b"\xfe\xff"}
UTF8_MARK = b"\xef\xbb\xbf"
# Names beyond Latin-1 and beyond the first plane (a surrogate pair), two findings, an
# empty row.
ROWS = [["Name", "Straße", "Größe €", "ORT", "Ort", "Emoji 😀"],
        ["Meier", "Hauptstraße 1", "1,80", "Köln", "", "😀"],
        ["", "", "", "", "", ""],
        ["Zoë", "", "", "Genève", "x", ""]]
SEPARATORS = {"\t": "--sep=tab", ";": None}


def utf16(text: bytes, encoding: str) -> bytes:
    """`text` (UTF-8) in UTF-16 of that byte order, with its mark, as iconv writes it."""
    converted = subprocess.run(["iconv", "-f", "UTF-8", "-t", encoding], input=text,
                               capture_output=True, check=True).stdout
    return MARK[encoding] + converted


def table(separator: str, rows=ROWS) -> bytes:
    return "".join(separator.join(row) + "\r\n" for row in rows).encode()


class Utf16Case(E2ETestCase):
    def run_in_folder(self, name: str, data: bytes, *words):
        self.new_scratch()
        self.scratch.write(name, data)
        return self.run_darvelo(*words, name)

    def auto_words(self):
        """--auto, or a skip when this build does not find a dialect by it yet."""
        self.scratch.write("probe.csv", b"a\tb\r\n1\t2\r\n")
        probe = self.run_darvelo("--json", "--auto", "probe.csv")
        if probe.status != 0 or json.loads(probe.stdout)["dialect"]["found"] is None:
            self.skipTest("this build finds no dialect by --auto")
        return ("--auto",)


class SameAsTheUtf8Twin(Utf16Case):
    def assertTwins(self, words):
        for separator, separator_word in SEPARATORS.items():
            twin = UTF8_MARK + table(separator)
            for encoding in MARK:
                reading = (*words, *([separator_word] if separator_word and
                                     "--auto" not in words else []))
                with self.subTest(separator=separator, encoding=encoding, words=reading):
                    data = utf16(twin[3:], encoding)
                    # The twin is read as ever, or found by --auto as well.
                    twin_words = [w for w in reading if not w.lower().startswith("--code-page")]
                    expected = self.run_in_folder("t.csv", twin, *twin_words)
                    expected_doc = json.loads(
                        self.run_darvelo("--json", *twin_words, "t.csv").stdout)
                    result = self.run_in_folder("t.csv", data, *reading)
                    self.assertEqual((result.status, result.console, result.stderr),
                                     (expected.status, expected.console, expected.stderr))
                    self.assertEqual(result.status, 0)
                    self.assertEqual(self.scratch.names(), self.scratch.names(expected.folder))
                    for name in OUTPUT_NAMES:
                        self.assertEqual(result.file(name), expected.file(name), name)
                    self.assertEqual((result.folder / WORK_INPUT).read_bytes(), data)
                    doc = json.loads(self.run_darvelo("--json", *reading, "t.csv").stdout)
                    VALIDATOR.validate(doc)
                    self.assertEqual(doc["codePage"], "utf-16")
                    self.assertEqual({**doc, "codePage": "utf-8"}, expected_doc)
                    self.assertEqual(doc["header"], ROWS[0])

    def test_a_table_the_scan_reads_in_parallel_slices(self):
        # Some 10 MB in UTF-8: the slices of several cores map the transcoding.
        rows = [ROWS[0]] + [ROWS[k % 4] for k in range(1, 200_000)]
        twin = UTF8_MARK + table(";", rows)
        self.scratch.write("t.csv", twin)
        expected = json.loads(self.run_darvelo("--json", "t.csv").stdout)
        self.new_scratch()
        self.scratch.write("t.csv", utf16(twin[3:], "UTF-16BE"))
        doc = json.loads(self.run_darvelo("--json", "--code-page=utf-16", "t.csv").stdout)
        self.assertEqual(doc["status"], 0, doc["error"])
        self.assertEqual({**doc, "codePage": "utf-8"}, expected)
        self.assertEqual(doc["dataRows"], 199_999)

    def test_named_by_the_code_page(self):
        self.assertTwins(("--code-page=utf-16",))
        self.assertTwins(("--CODE-PAGE=UTF-16",))

    def test_found_by_auto(self):
        self.assertTwins(self.auto_words())


class Transcoding(Utf16Case):
    def document(self, data: bytes, *words) -> dict:
        self.new_scratch()
        self.scratch.write(WORK_INPUT, data)
        result = self.run_darvelo("--json", *words)
        doc = json.loads(result.stdout)
        VALIDATOR.validate(doc)
        return doc

    def test_ill_formed_text_reads_as_the_replacement_character(self):
        # A lone high surrogate in a name, a lone low one in a value, an odd last byte;
        # the order of a table without a mark by its first two bytes.
        cases = [
            (MARK["UTF-16LE"] + "a;b\r\n".encode("utf-16-le")[:-4] + b"\x00\xd8" +
             "\r\n1;\r\n".encode("utf-16-le") + b"\x00\xdc" + b"x", 2,
             ["a", "b\ufffd"], [2, 0]),
            ("Name;Größe\r\n1;2\r\n".encode("utf-16-be"), 1, ["Name", "Größe"], [1, 1]),
            ("Name;Größe\r\n1;2\r\n".encode("utf-16-le"), 1, ["Name", "Größe"], [1, 1]),
        ]
        for data, rows, names, filled in cases:
            with self.subTest(data=data[:12]):
                doc = self.document(data, "--code-page=utf-16")
                self.assertEqual(doc["status"], 0, doc["error"])
                self.assertEqual((doc["header"], [c["filled"] for c in doc["columns"]],
                                  doc["dataRows"]), (names, filled, rows))

    def test_the_mark_alone_and_an_empty_table(self):
        for data in (b"", MARK["UTF-16LE"], MARK["UTF-16BE"]):
            with self.subTest(data=data):
                doc = self.document(data, "--code-page=utf-16")
                self.assertEqual((doc["status"], doc["header"]), (62, None))

    def test_auto_reads_a_marked_table_unless_a_page_is_named(self):
        data = utf16(table(";"), "UTF-16LE")
        for words, page, header in [(("--auto",), "utf-16", ROWS[0]),
                                    (("--auto", "--code-page=437"), "437", None)]:
            with self.subTest(words=words):
                doc = self.document(data, *words)
                self.assertEqual(doc["codePage"], page)
                if header:
                    self.assertEqual(doc["header"], header)
                else:
                    self.assertNotEqual(doc["header"], ROWS[0])


class Hint(HintCase):
    def test_read_as_bytes_a_hint_names_auto(self):
        for encoding in MARK:
            with self.subTest(encoding=encoding):
                self.new_scratch()
                self.scratch.write("t.csv", utf16(table("\t"), encoding))
                doc = json.loads(self.run_darvelo("--json", "--sep=tab", "t.csv").stdout)
                self.assertEqual(doc["suggestion"], ["--auto"])
                self.scratch.write("t.csv", utf16(table(";"), encoding))
                doc = json.loads(self.run_darvelo("--json", "t.csv").stdout)
                self.assertEqual(doc["suggestion"], ["--auto"])
                doc = json.loads(self.run_darvelo("--json", "--code-page=1252", "t.csv").stdout)
                self.assertEqual(doc["suggestion"], None)  # a page named is the user's word

    def test_the_hints_read_the_transcoding(self):
        # A quoted value holds the separator: the rule read the transcoded rows.
        text = 'Name;Straße\r\n"Meier; Hans";Hauptstraße 1\r\nZoë;x\r\n'.encode()
        for encoding in MARK:
            with self.subTest(encoding=encoding):
                self.new_scratch()
                self.scratch.write("t.csv", utf16(text, encoding))
                result = self.run_darvelo("--json", "--code-page=utf-16", "t.csv")
                doc = json.loads(result.stdout)
                self.assertEqual((result.status, doc["suggestion"]), (9, ["--quotes"]))

    def test_the_hint_on_a_terminal(self):
        skip_under_wrapper("a POSIX terminal")
        line = b"darvelo: --auto may read this table: it starts with a UTF-16 byte order mark\r\n"
        for encoding in MARK:
            with self.subTest(encoding=encoding):
                status, shown, _ = self.hint_of({"t.csv": utf16(table("\t"), encoding)}, "t.csv")
                self.assertEqual((status, shown), (0, line))


class FullDiskAndBreaks(Utf16Case):
    """A full disk while the run writes the transcoding, and a break while it reads the
    UTF-16 table or its transcoding: the file that holds the transcoding never shows in
    the folder, and neither leaves one behind."""

    def test_a_full_disk_stops_before_any_output(self):
        data = utf16(table("\t"), "UTF-16LE")
        self.scratch.write("t.csv", data)
        result = self.run_darvelo("--json", "--code-page=utf-16", "--sep=tab", "t.csv",
                                  env=fault_env(write="(deleted):100"))
        doc = json.loads(result.stdout)
        self.assertEqual((result.status, doc["error"]["hint"], doc["header"]),
                         (61, "the disk is full: no room in this folder for the UTF-8 "
                          "transcoding of DARVELO.INP", None))
        self.assertEqual(self.scratch.names(), [WORK_INPUT, "t.csv"])

    def test_a_break_leaves_no_temporary_file(self):
        if FAULT_SHIM_MISSING:
            self.skipTest(FAULT_SHIM_MISSING)
        data = utf16(table(";", [ROWS[0]] + [ROWS[1]] * 40_000), "UTF-16LE")
        # The transcoding reads DARVELO.INP; the passes read a file that has no name.
        for slowed, shown_before, names in [
                ("DARVELO.INP", b"Datei: t.csv\r\n", ["DARVELO.INP", "t.csv"]),
                ("(deleted)", b"Heads: 6 \r\n", ["DARVELO.INP", "DARVELO.OUT", "DARVELO.STA",
                                                 "darvelo.lis", "t.csv"])]:
            with self.subTest(slowed=slowed):
                self.new_scratch()
                self.scratch.write("t.csv", data)
                env = fault_env(slow=f"{slowed}:{len(data) // 4}")
                process = subprocess.Popen([BINARY, "--code-page=utf-16", "t.csv"],
                                           cwd=self.scratch.folder, env=env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE,
                                           preexec_fn=default_break_signals)
                self.addCleanup(process.kill)
                shown = wait_for_line(process.stdout, shown_before)
                # The staging's temporary file may still be on its way out.
                deadline = time.monotonic() + WAIT
                while sorted(self.scratch.names()) != sorted(names):
                    self.assertLess(time.monotonic(), deadline, self.scratch.names())
                    time.sleep(0.01)
                time.sleep(0.3)
                self.assertEqual(sorted(self.scratch.names()), sorted(names))
                process.send_signal(signal.SIGINT)
                out, err = process.communicate(timeout=WAIT)
                result = Result(subprocess.CompletedProcess([], process.returncode, shown + out,
                                                            err), self.scratch.folder)
                self.assertEqual(result.status, 130)
                self.assertTrue(result.console.endswith(b"*Unterbrochen*"), result.console)
                self.assertEqual(sorted(self.scratch.names()), sorted(names))
                self.assertEqual((self.scratch.folder / WORK_INPUT).read_bytes(), data)


if __name__ == "__main__":
    unittest.main()
