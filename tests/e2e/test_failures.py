"""Runs that stop with a run-time error: the exact report, the exit status equal to the
code, and what each file holds at the stop."""

import errno
import os
import unittest

import reference
from harness import (BANNER, FAULT_SHIM_MISSING, LIST_HEADING, E2ETestCase, Expected,
                     comparison_section, console_start, crlf_lines, failure, fault_env,
                     heads_line, identical, report_heading, similar, statistics_body,
                     statistics_heading)
from test_run_road import KUNDEN

EARLIER = {name: b"earlier " + name.encode() + b"\r\n"
           for name in ("DARVELO.OUT", "DARVELO.STA", "darvelo.lis")}
ALL_FILES = ["DARVELO.INP", "DARVELO.OUT", "DARVELO.STA", "darvelo.lis"]
LIMIT = 32_766  # the longest line the reader accepts


def headings_only(header_count: int) -> dict:
    """The files of a run stopped during the table scan: every heading line, no more."""
    return {"DARVELO.OUT": report_heading(b"", header_count),
            "DARVELO.STA": statistics_heading(b""),
            "darvelo.lis": LIST_HEADING}


def expected_run(table: bytes) -> Expected:
    lines = reference.read_lines(table)
    names = reference.fields(lines[0])
    return Expected(b"", names, reference.filled_counts(lines[1:], len(names)),
                    reference.findings(names), reference.exchange_sort(names))


class FailureBeforeAnyOutput(E2ETestCase):
    """Failures at the first pass leave every output file as it was."""

    def test_work_input_missing_empty_or_too_long(self):
        cases = [
            (None, 53),
            (b"", 62),
            (b"\x1aName;Ort\r\n1;2\r\n", 62),
            (b"h" * (LIMIT + 1) + b"\r\n1\r\n", 5),
        ]
        for table, code in cases:
            for earlier in (False, True):
                with self.subTest(table=table and table[:20], earlier=earlier):
                    self.new_scratch()
                    if table is not None:
                        self.scratch.write("DARVELO.INP", table)
                    for name, content in EARLIER.items() if earlier else ():
                        self.scratch.write(name, content)
                    files = EARLIER if earlier else dict.fromkeys(EARLIER)
                    result = self.run_darvelo()
                    self.assertRun(result, code, BANNER + failure(code),
                                   {"DARVELO.INP": table, **files},
                                   names=([] if table is None else ["DARVELO.INP"]) +
                                   (list(EARLIER) if earlier else []))

    def test_directory_in_the_place_of_the_work_input(self):
        for args, console in [((), BANNER), (("kunden.csv",), console_start(b"kunden.csv"))]:
            with self.subTest(args=args):
                self.new_scratch()
                (self.scratch.folder / "darvelo.inp").mkdir()
                self.scratch.write("kunden.csv", b"Name;Ort\r\n1;2\r\n")
                for name, content in EARLIER.items():
                    self.scratch.write(name, content)
                result = self.run_darvelo(*args)
                self.assertRun(result, 75, console + failure(75), EARLIER,
                               names=["darvelo.inp", "kunden.csv", *EARLIER])

    def test_longest_lines_are_accepted(self):
        # Header: 32,766 bytes with names of 16,382 and 16,381 bytes, so the list file
        # line of the first is 32,767 bytes; data row: 32,766 bytes and a dropped NUL.
        header = b"x" * 16382 + b";" + b"y" * 16381 + b";z"
        row = b"v" * 16000 + b"\0" + b";" + b"w" * (LIMIT - 16001)
        self.assertEqual((len(header), len(row) - 1), (LIMIT, LIMIT))
        table = header + b"\r\n" + row + b"\r\n"
        self.scratch.write("DARVELO.INP", table)
        expected = expected_run(table)
        self.assertIn(b"x" * 16382 + b": +" + b"x" * 16382 + b"\r\n",
                      expected.files["darvelo.lis"])
        self.assertRun(self.run_darvelo(), 0, expected.console, expected.files,
                       names=ALL_FILES)


class FailureDuringTheTableScan(E2ETestCase):
    """Failures after the heading lines: the files keep every heading line."""

    def test_no_data_row_a_value_past_the_last_column_or_a_long_row(self):
        cases = [
            (b"Name;Vorname\r\n", 2, 62),
            (b"Name;Vorname", 2, 62),
            (b"Name;Vorname\r\n\x1a1;2\r\n", 2, 62),
            (b"\0\0\x1a", 1, 62),
            (b"a;b;c\r\n1;2;3;\r\n1;2;3;;;\r\n1;2;3; ;\"\"\r\n1;2;3;4\r\n5;6;7\r\n", 3, 9),
            (b"a;b;c\r\n;;;;;;x\r\n", 3, 9),
            # A blank outside a quote mark keeps it: the fourth field is not empty.
            (b"a;b;c\r\n1;2;3; \"\"\r\n", 3, 9),
            (b"a\r\n1\r\n" + b"r" * (LIMIT + 1) + b"\r\n", 1, 5),
        ]
        for table, header_count, code in cases:
            with self.subTest(table=table[:30], code=code):
                self.new_scratch()
                self.scratch.write("DARVELO.INP", table)
                result = self.run_darvelo()
                self.assertRun(result, code, BANNER + heads_line(header_count) + failure(code),
                               {"DARVELO.INP": table, **headings_only(header_count)},
                               names=ALL_FILES)

    def test_more_than_16383_header_fields(self):
        table = b";" * 16383 + b"\r\n\r\n"
        self.scratch.write("DARVELO.INP", table)
        files = headings_only(16384)
        files["darvelo.lis"] = None
        result = self.run_darvelo()
        self.assertRun(result, 9, BANNER + heads_line(16384) + failure(9),
                       {"DARVELO.INP": table, **files},
                       names=["DARVELO.INP", "DARVELO.OUT", "DARVELO.STA"])


class FailureOfAnOutputFile(E2ETestCase):
    """An output file that cannot be created stops the run; the ones created before it
    keep what was written to them."""

    def test_directory_in_the_place_of_an_output_file(self):
        table = b"Name;Ort\r\n1;2\r\n"
        heads = heads_line(2)
        # (directory, console after the banner, the files as they end up)
        cases = [
            ("DARVELO.OUT", b"", {"DARVELO.STA": EARLIER["DARVELO.STA"]}),
            ("darvelo.out", b"", {"DARVELO.STA": EARLIER["DARVELO.STA"]}),
            ("DARVELO.STA", b"", {"DARVELO.OUT": b""}),
            ("darvelo.lis", heads, {"DARVELO.OUT": report_heading(b"", 2),
                                    "DARVELO.STA": statistics_heading(b"")}),
            ("DARVELO.LIS", heads, {"DARVELO.OUT": report_heading(b"", 2),
                                    "DARVELO.STA": statistics_heading(b"")}),
        ]
        for directory, console, files in cases:
            with self.subTest(directory=directory):
                self.new_scratch()
                self.scratch.write("DARVELO.INP", table)
                for name, content in EARLIER.items():
                    if name.lower() != directory.lower():
                        self.scratch.write(name, content)
                (self.scratch.folder / directory).mkdir()
                result = self.run_darvelo()
                untouched = {name: content for name, content in EARLIER.items()
                             if name.lower() != directory.lower()}
                self.assertRun(result, 75, BANNER + console + failure(75),
                               {"DARVELO.INP": table, **untouched, **files},
                               names=["DARVELO.INP", directory] + list(untouched))

    def test_folder_missing_when_an_output_file_is_created(self):
        if FAULT_SHIM_MISSING:
            self.skipTest(FAULT_SHIM_MISSING)
        table = b"Name;Ort\r\n1;2\r\n"
        # (the file whose folder is gone, console after the banner, the files made)
        cases = [
            ("DARVELO.OUT", b"", {}),
            ("DARVELO.STA", b"", {"DARVELO.OUT": b""}),
            ("darvelo.lis", heads_line(2), {"DARVELO.OUT": report_heading(b"", 2),
                                            "DARVELO.STA": statistics_heading(b"")}),
        ]
        for missing, console, files in cases:
            with self.subTest(missing=missing):
                self.new_scratch()
                self.scratch.write("DARVELO.INP", table)
                result = self.run_darvelo(env=fault_env(open=f"{missing}:{errno.ENOENT}"))
                self.assertRun(result, 76, BANNER + console + failure(76),
                               {"DARVELO.INP": table, missing: None, **files},
                               names=["DARVELO.INP", *files])

    def test_read_only_files_and_folder(self):
        self.need_unprivileged_user()
        table = b"Name;Ort\r\n1;2\r\n"
        heads = heads_line(2)
        # (the file made read-only, console after the banner, the files as they end up)
        cases = [
            ("DARVELO.INP", b"", {}),
            ("DARVELO.OUT", b"", {}),
            ("DARVELO.STA", b"", {"DARVELO.OUT": b""}),
            ("darvelo.lis", heads, {"DARVELO.OUT": report_heading(b"", 2),
                                    "DARVELO.STA": statistics_heading(b"")}),
        ]
        for locked, console, files in cases:
            with self.subTest(locked=locked):
                folder = self.scratch.folder / locked.lower()
                folder.mkdir()
                folder.chmod(0o777)
                self.scratch.write(f"{folder.name}/DARVELO.INP", table)
                for name, content in EARLIER.items():
                    self.scratch.write(f"{folder.name}/{name}", content).chmod(0o666)
                (folder / locked).chmod(0o200 if locked == "DARVELO.INP" else 0o444)
                result = self.run_darvelo(cwd=folder, unprivileged=True)
                self.assertRun(result, 75, BANNER + console + failure(75),
                               {"DARVELO.INP": table, **EARLIER, **files}, names=ALL_FILES)
        with self.subTest(locked="the folder"):
            folder = self.scratch.folder / "folder"
            folder.mkdir()
            self.scratch.write("folder/DARVELO.INP", table)
            folder.chmod(0o555)
            result = self.run_darvelo(cwd=folder, unprivileged=True)
            self.assertRun(result, 75, BANNER + failure(75),
                           {"DARVELO.INP": table, **dict.fromkeys(EARLIER)},
                           names=["DARVELO.INP"])

    def test_read_only_mount(self):
        # Unlike file modes, a read-only mount stops root as well: a write-protected
        # medium, 70.
        table = b"Name;Ort\r\n1;2\r\n"
        for earlier in (True, False):
            with self.subTest(earlier=earlier):
                self.new_scratch()
                folder = self.scratch.folder / "disk"
                self.scratch.write("disk/DARVELO.INP", table)
                for name, content in EARLIER.items() if earlier else ():
                    self.scratch.write(f"disk/{name}", content)
                self.scratch.mount_read_only(folder)
                result = self.run_darvelo(cwd=folder)
                files = EARLIER if earlier else dict.fromkeys(EARLIER)
                self.assertRun(result, 70, BANNER + failure(70), {"DARVELO.INP": table, **files},
                               names=["DARVELO.INP"] + (list(EARLIER) if earlier else []))


class FailureOfAFullDisk(E2ETestCase):
    def test_full_disk_at_the_last_close_reports_after_the_summary_line(self):
        page = os.sysconf("SC_PAGE_SIZE")
        disk = self.scratch.mount_small_disk("disk", 32 * page)
        names = [b"n%03d" % k + b"q" * (page // 256) for k in range(page // 40)]
        table = b";".join(names) + b"\r\n\r\n"
        (disk / "DARVELO.INP").write_bytes(table)
        expected = expected_run(table)
        # Leave room for the report and the statistics file, none for the list file.
        room = sum(-(-len(expected.files[name]) // page) for name in ("DARVELO.OUT",
                                                                      "DARVELO.STA"))
        filler = os.open(disk / "filler", os.O_WRONLY | os.O_CREAT)
        blocks = 0
        try:
            while os.write(filler, b"f" * page) == page:
                blocks += 1
        except OSError as error:
            self.assertEqual(error.errno, errno.ENOSPC)
        os.ftruncate(filler, (blocks - room) * page)
        os.close(filler)
        result = self.run_darvelo(cwd=disk)
        self.assertRun(result, 61, expected.console + failure(61),
                       {**expected.files, "darvelo.lis": b""}, names=ALL_FILES + ["filler"])


class FaultOfTheFileSystem(E2ETestCase):
    """Each failing file call, played by the fault shim or by a cap on open files, over
    the files of an earlier run: the exact report and status, every other file closed
    with its bytes, the work input file untouched."""

    def expected_files(self):
        run = expected_run(KUNDEN)
        scan = headings_only(4)
        heads = BANNER + heads_line(4)
        return run, scan, heads

    def assertFault(self, result, code, console, files):
        self.assertRun(result, code, console, {"DARVELO.INP": KUNDEN, **EARLIER, **files},
                       names=ALL_FILES)

    def test_faults_of_reads_writes_closes_and_opens(self):
        if FAULT_SHIM_MISSING:
            self.skipTest(FAULT_SHIM_MISSING)
        run, scan, heads = self.expected_files()
        at_end = run.console
        # (faults, code, console before the report, the files that differ from EARLIER)
        cases = [
            (dict(write="DARVELO.STA:30"), 61, heads,
             {**scan, "DARVELO.STA": run.files["DARVELO.STA"][:30]}),
            (dict(write="DARVELO.OUT:0"), 61, at_end, {**run.files, "DARVELO.OUT": b""}),
            (dict(write="darvelo.lis:30"), 61, at_end,
             {**run.files, "darvelo.lis": run.files["darvelo.lis"][:30]}),
            # A device error (EIO) is 57 wherever it comes.
            (dict(write_error="DARVELO.OUT:5"), 57, at_end, {**run.files, "DARVELO.OUT": b""}),
            (dict(write_error="DARVELO.STA:16"), 70, heads, {**scan, "DARVELO.STA": b""}),
            (dict(short="/:7"), 0, at_end, run.files),
            (dict(read="DARVELO.INP:0"), 57, BANNER, {}),
            (dict(read="DARVELO.INP:40"), 57, heads, scan),
            (dict(close="DARVELO.INP"), 57, BANNER, {}),
            (dict(close="DARVELO.STA"), 57, heads,
             {**scan, "DARVELO.STA": run.files["DARVELO.STA"]}),
            (dict(close="DARVELO.OUT"), 57, at_end, run.files),
            (dict(open="DARVELO.INP:24"), 53, BANNER, {}),
            (dict(open="DARVELO.INP:16"), 70, BANNER, {}),
            (dict(open="DARVELO.OUT:30"), 70, BANNER, {}),
            (dict(open="DARVELO.STA:28"), 67, BANNER, {"DARVELO.OUT": b""}),
            (dict(open="darvelo.lis:24"), 67, heads,
             {"DARVELO.OUT": scan["DARVELO.OUT"], "DARVELO.STA": scan["DARVELO.STA"]}),
        ]
        for faults, code, console, files in cases:
            with self.subTest(faults=faults):
                self.new_scratch()
                self.scratch.write("DARVELO.INP", KUNDEN)
                for name, content in EARLIER.items():
                    self.scratch.write(name, content)
                result = self.run_darvelo(env=fault_env(**faults))
                self.assertFault(result, code, console + (failure(code) if code else b""),
                                 files)

    def test_no_free_file_handle(self):
        _, scan, heads = self.expected_files()
        # Standard streams and the folder lock take four handles; the first pass has
        # closed its own.
        cases = [
            (5, 67, BANNER, {"DARVELO.OUT": b""}),
            (6, 67, heads, {"DARVELO.OUT": scan["DARVELO.OUT"],
                            "DARVELO.STA": scan["DARVELO.STA"]}),
            (7, 53, heads, scan),
        ]
        for limit, code, console, files in cases:
            with self.subTest(limit=limit):
                self.new_scratch()
                self.scratch.write("DARVELO.INP", KUNDEN)
                for name, content in EARLIER.items():
                    self.scratch.write(name, content)
                result = self.run_darvelo(file_limit=limit)
                self.assertFault(result, code, console + failure(code), files)


class FailureOfALongText(E2ETestCase):
    """A statistics line, a finding text or a list file line over 32,767 bytes stops
    the run before it is written."""

    def test_list_file_line_over_the_limit(self):
        long_name = b"b" * 16383
        names = [b"a", long_name, b"c"]
        table = b";".join(names) + b"\r\n1;2;3\r\n"
        self.scratch.write("DARVELO.INP", table)
        result = self.run_darvelo()
        self.assertRun(result, 5, BANNER + heads_line(3) + failure(5), {
            "DARVELO.INP": table,
            "DARVELO.OUT": report_heading(b"", 3) + comparison_section([]) + crlf_lines(
                b"", b"Alphabetische Liste:", b"   1 a", b"   2 " + long_name),
            "DARVELO.STA": statistics_heading(b"") + statistics_body(names, [1, 1, 1]),
            "darvelo.lis": LIST_HEADING + crlf_lines(b"a: +a"),
        }, names=ALL_FILES)

    def test_statistics_line_over_the_limit(self):
        # The second name padded to one blank more than the longest name: 32,769 bytes.
        names = [b"a", b"b" * 16384]
        table = b";".join(names) + b"\r\n\r\n"
        self.scratch.write("DARVELO.INP", table)
        result = self.run_darvelo()
        self.assertRun(result, 5, BANNER + heads_line(2) + failure(5), {
            "DARVELO.INP": table,
            "DARVELO.OUT": report_heading(b"", 2),
            "DARVELO.STA": statistics_heading(b"") + b"a" + b" " * 16384 + b"    0\r\n",
            "darvelo.lis": LIST_HEADING,
        }, names=ALL_FILES)

    def test_finding_text_over_the_limit(self):
        # Kind 1 texts are 2L + 79 bytes, kind 2 texts 2L + 60 bytes for names of L
        # bytes in single-digit columns.
        x_findings = [identical(b"x", 1, b"X", 2), similar(b"x", 1, b"X", 2)]
        cases = [
            ([b"x", b"X", b"a" * 16345, b"A" * 16345], x_findings),
            ([b"ab" * 8177, b"ba" * 8177], []),
        ]
        for names, written in cases:
            with self.subTest(length=len(names[-1])):
                self.new_scratch()
                table = b";".join(names) + b"\r\n\r\n"
                self.scratch.write("DARVELO.INP", table)
                result = self.run_darvelo()
                self.assertRun(result, 5, BANNER + heads_line(len(names)) +
                               crlf_lines(*written) + failure(5), {
                                   "DARVELO.INP": table,
                                   "DARVELO.OUT": report_heading(b"", len(names)) +
                                   crlf_lines(b"Fehleranalyse:", *written),
                                   "DARVELO.STA": statistics_heading(b"") +
                                   statistics_body(names, [0] * len(names)),
                                   "darvelo.lis": LIST_HEADING,
                               }, names=ALL_FILES)

    def test_finding_texts_at_the_limit_are_written(self):
        names = [b"a" * 16344, b"A" * 16344, b"ab" * 8176, b"ba" * 8176]
        for pair in (names[:2], names[2:]):
            with self.subTest(length=len(pair[0])):
                self.new_scratch()
                table = b";".join(pair) + b"\r\n\r\n"
                self.scratch.write("DARVELO.INP", table)
                expected = expected_run(table)
                self.assertEqual(max(len(line) for line in expected.console.split(b"\r\n")),
                                 32767 if pair[0] == names[0] else 32764)
                self.assertRun(self.run_darvelo(), 0, expected.console, expected.files,
                               names=ALL_FILES)


if __name__ == "__main__":
    unittest.main()
