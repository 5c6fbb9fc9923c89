"""The staging copy of the named table as the work input file: what it replaces, what
it leaves alone, and how a failed copy stops the run with nothing lost."""

import fcntl
import os
import signal
import struct
import subprocess
import time
import unittest

import reference
from harness import (BANNER, FAULT_SHIM_MISSING, BINARY, WRAPPER, E2ETestCase, Expected, Result,
                     console_start, crlf_lines, failure, fault_env, skip_under_wrapper)
from terminal import WAIT, default_break_signals, wait_for_line
from test_run_road import KUNDEN, kunden_run

OLD_INPUT = crlf_lines(b"Alt;Name", b"1;2")
# Output files of an earlier run; a stopped copy must not touch them.
EARLIER = {name: b"earlier " + name.encode() + b"\r\n"
           for name in ("DARVELO.OUT", "DARVELO.STA", "darvelo.lis")}
OUTPUTS = ["DARVELO.OUT", "DARVELO.STA", "darvelo.lis"]
# A table large enough for the parallel copy (32 MB) and the parallel scan, whose
# counts are its block's times the repeats.
BLOCK_NAMES = [b"Nr", b"Wert", b"Text"]
BLOCK = crlf_lines(b"1;;x", b";2; ", b'7;"";abc', b";;")
BLOCK_REPEATS = 1_500_000
LARGE_TABLE = crlf_lines(b";".join(BLOCK_NAMES)) + BLOCK * BLOCK_REPEATS


def large_table_run(argument: bytes, table: bytes = LARGE_TABLE) -> Expected:
    """The expected run on a table of BLOCK_NAMES whose data rows are BLOCK repeated."""
    rows = table.split(b"\r\n", 1)[1]
    repeats, rest = divmod(len(rows), len(BLOCK))
    assert rest == 0 and rows == BLOCK * repeats
    counts = [n * repeats for n in reference.filled_counts(reference.read_lines(BLOCK), 3)]
    return Expected(argument, BLOCK_NAMES, counts, reference.findings(BLOCK_NAMES),
                    reference.exchange_sort(BLOCK_NAMES))


def shares_all_blocks(path) -> bool:
    """Whether every extent of the file is shared with another file (FIEMAP)."""
    fiemap, shared, extent_size, most = 0xC020660B, 0x2000, 56, 64
    request = bytearray(struct.pack("=QQIIII", 0, 2**64 - 1, 0, 0, most, 0) +
                        bytes(extent_size * most))
    with open(path, "rb") as file:
        fcntl.ioctl(file, fiemap, request)
    mapped = struct.unpack_from("=I", request, 20)[0]
    flags = [struct.unpack_from("=I", request, 32 + extent_size * i + 40)[0]
             for i in range(mapped)]
    return mapped > 0 and all(flag & shared for flag in flags)


class StagingCopy(E2ETestCase):
    def test_copy_keeps_the_spelling_of_a_present_work_input(self):
        for present in ["darvelo.inp", "Darvelo.Inp", "DARVELO.INP"]:
            with self.subTest(present=present):
                self.new_scratch()
                self.scratch.write(present, OLD_INPUT)
                self.scratch.write("kunden.csv", KUNDEN)
                expected = kunden_run(b"kunden.csv")
                result = self.run_darvelo("kunden.csv")
                self.assertRun(result, 0, expected.console, {present: KUNDEN, **expected.files},
                               names=[present, "kunden.csv", *OUTPUTS])

    def test_argument_naming_the_work_input_itself_copies_nothing(self):
        # (argument, the files to set up: name -> bytes, or the target of a link)
        cases = [
            ("darvelo.inp", {"DARVELO.INP": KUNDEN}),
            ("./Darvelo.INP", {"DARVELO.INP": KUNDEN}),
            ("link.csv", {"DARVELO.INP": KUNDEN, "link.csv": "DARVELO.INP"}),
            ("kunden.csv", {"kunden.csv": KUNDEN, "DARVELO.INP": "kunden.csv"}),
        ]
        for argument, files in cases:
            with self.subTest(argument=argument):
                self.new_scratch()
                for name, content in files.items():
                    if isinstance(content, str):
                        os.symlink(content, self.scratch.folder / name)
                    else:
                        self.scratch.write(name, content)
                before = os.lstat(self.scratch.folder / "DARVELO.INP")
                expected = kunden_run(argument.lower().encode())
                result = self.run_darvelo(argument)
                self.assertRun(result, 0, expected.console, expected.files,
                               names=[*files, *OUTPUTS])
                after = os.lstat(self.scratch.folder / "DARVELO.INP")
                self.assertEqual((after.st_ino, after.st_mode, after.st_mtime_ns),
                                 (before.st_ino, before.st_mode, before.st_mtime_ns))

    def assertCopyStops(self, result, argument: bytes, code: int, folder_names, present: bool):
        """The run stopped right after the "Datei: " line; the work input file and the
        output files are as they were, and no temporary file is left."""
        files = dict(EARLIER) if present else dict.fromkeys(OUTPUTS)
        files["DARVELO.INP"] = OLD_INPUT if present else None
        self.assertRun(result, code, console_start(argument) + failure(code), files,
                       names=folder_names + (["DARVELO.INP", *OUTPUTS] if present else []))

    def plant_earlier_run(self, folder=None):
        self.scratch.write(os.path.join(folder or "", "DARVELO.INP"), OLD_INPUT)
        for name, content in EARLIER.items():
            self.scratch.write(os.path.join(folder or "", name), content)

    def test_failed_copy_stops_the_run_and_touches_nothing(self):
        cases = [
            ("fehlt.csv", 53),
            ("Nirgends/fehlt.csv", 76),
            ("kunden.csv/fehlt.csv", 76),
            ("ordner", 75),
            ("ORDNER\\", 75),
        ]
        for argument, code in cases:
            for present in (True, False):
                with self.subTest(argument=argument, present=present):
                    self.new_scratch()
                    self.scratch.write("kunden.csv", KUNDEN)
                    (self.scratch.folder / "Ordner").mkdir()
                    if present:
                        self.plant_earlier_run()
                    result = self.run_darvelo(argument)
                    self.assertCopyStops(result, argument.lower().encode(), code,
                                         ["Ordner", "kunden.csv"], present)

    def test_unreadable_source_or_unwritable_folder_stops_with_75(self):
        self.need_unprivileged_user()
        for blocked in ("source", "folder"):
            with self.subTest(blocked=blocked):
                folder = self.scratch.folder / blocked
                folder.mkdir(mode=0o777)
                folder.chmod(0o777)
                self.scratch.write(f"{blocked}/kunden.csv", KUNDEN)
                self.plant_earlier_run(blocked)
                if blocked == "source":
                    (folder / "kunden.csv").chmod(0)
                else:
                    folder.chmod(0o555)
                result = self.run_darvelo("kunden.csv", cwd=folder, unprivileged=True)
                self.assertCopyStops(result, b"kunden.csv", 75, ["kunden.csv"], True)

    def test_full_disk_stops_the_copy_with_61(self):
        # A small table is copied as it is read, a large one into reserved blocks.
        for table in (b"a;b\r\n" + b"1234567;1234567\r\n" * 65536, LARGE_TABLE):
            with self.subTest(size=len(table)):
                self.new_scratch()
                disk = self.scratch.mount_small_disk("disk", 256 * 1024)
                self.scratch.write("big.csv", table)
                self.plant_earlier_run("disk")
                result = self.run_darvelo("../BIG.csv", cwd=disk)
                self.assertCopyStops(result, b"../big.csv", 61, [], True)

    def test_faults_of_the_copy(self):
        if FAULT_SHIM_MISSING:
            self.skipTest(FAULT_SHIM_MISSING)
        # The temporary file is the only file whose name ends in ".tmp".
        cases = [
            (dict(copy=".tmp:28"), 61),
            # A device error (EIO) is 57 wherever it comes.
            (dict(copy=".tmp:5"), 57),
            (dict(write=".tmp:10"), 61),
            (dict(write_error=".tmp:5"), 57),
            (dict(write_error=".tmp:16"), 70),
            (dict(read="kunden.csv:10"), 57),
            (dict(read="big.csv:20000000"), 57),
            (dict(close=".tmp"), 57),
            (dict(close="kunden.csv"), 57),
            (dict(open=".darvelo-:24"), 67),
            (dict(open=".darvelo-:13"), 75),
            (dict(open="kunden.csv:24"), 53),
            (dict(open="kunden.csv:16"), 70),
        ]
        for faults, code in cases:
            for present in (True, False):
                with self.subTest(faults=faults, present=present):
                    self.new_scratch()
                    source = "big.csv" if "big.csv" in str(faults) else "kunden.csv"
                    self.scratch.write(source, LARGE_TABLE if source == "big.csv" else KUNDEN)
                    if present:
                        self.plant_earlier_run()
                    result = self.run_darvelo(source, env=fault_env(**faults))
                    self.assertCopyStops(result, source.encode(), code, [source], present)

    def test_short_writes_and_a_copy_through_read_and_write_copy_everything(self):
        if FAULT_SHIM_MISSING:
            self.skipTest(FAULT_SHIM_MISSING)
        for faults in (dict(short=".tmp:3"), dict(copy=".tmp:38")):
            with self.subTest(faults=faults):
                self.new_scratch()
                self.scratch.write("kunden.csv", KUNDEN)
                self.plant_earlier_run()
                expected = kunden_run(b"kunden.csv")
                result = self.run_darvelo("kunden.csv", env=fault_env(**faults))
                self.assertRun(result, 0, expected.console,
                               {"DARVELO.INP": KUNDEN, **expected.files},
                               names=["kunden.csv", "DARVELO.INP", *OUTPUTS])

    def test_no_free_file_handle_for_the_temporary_file(self):
        self.scratch.write("kunden.csv", KUNDEN)
        self.plant_earlier_run()
        # Standard streams, the folder lock and the source take five handles.
        result = self.run_darvelo("kunden.csv", file_limit=5)
        self.assertCopyStops(result, b"kunden.csv", 67, ["kunden.csv"], True)

    def test_break_during_the_copy_removes_the_temporary_file(self):
        if FAULT_SHIM_MISSING:
            self.skipTest(FAULT_SHIM_MISSING)
        # Reads of the source are slowed so that each copy lasts about two seconds: a
        # small table is copied as it is read, a large one by several threads.
        for table, rate in ((b"a;b\r\n" + b"1234567;1234567\r\n" * 500_000, 4_000_000),
                            (LARGE_TABLE, 20_000_000)):
            with self.subTest(size=len(table)):
                self.new_scratch()
                self.scratch.write("big.csv", table)
                self.plant_earlier_run()
                env = fault_env(slow=f"big.csv:{rate}")
                process = subprocess.Popen([BINARY, "big.csv"], cwd=self.scratch.folder, env=env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, preexec_fn=default_break_signals)
                self.addCleanup(process.kill)
                shown = wait_for_line(process.stdout, b"Datei: big.csv\r\n")
                deadline = time.monotonic() + WAIT
                while not any(name.endswith(".tmp") for name in self.scratch.names()):
                    self.assertLess(time.monotonic(), deadline, "no temporary file was made")
                    time.sleep(0.01)
                process.send_signal(signal.SIGTERM)
                out, err = process.communicate(timeout=WAIT)
                completed = subprocess.CompletedProcess([], process.returncode, shown + out, err)
                result = Result(completed, self.scratch.folder)
                files = {"DARVELO.INP": OLD_INPUT, **EARLIER}
                self.assertRun(result, 130, console_start(b"big.csv") + b"*Unterbrochen*", files,
                               names=["big.csv", "DARVELO.INP", *OUTPUTS])

    def test_large_table_is_copied_whole_over_an_old_work_input(self):
        self.scratch.write("big.csv", LARGE_TABLE)
        self.plant_earlier_run()
        expected = large_table_run(b"big.csv")
        result = self.run_darvelo("big.csv")
        self.assertRun(result, 0, expected.console, expected.files,
                       names=["big.csv", "DARVELO.INP", *OUTPUTS])
        self.assertTrue((self.scratch.folder / "DARVELO.INP").read_bytes() == LARGE_TABLE)

    def test_the_name_is_found_as_typed_then_lower_cased_then_case_blind(self):
        # (the tables present, the argument, the table staged)
        cases = [
            (["Kunden.CSV", "kunden.csv", "KUNDEN.CSV"], "Kunden.CSV", "Kunden.CSV"),
            (["Kunden.CSV", "kunden.csv", "KUNDEN.CSV"], "KUNDEN.csv", "kunden.csv"),
            (["Kunden.CSV", "KUNDEN.csv"], "kunden.CSV", "KUNDEN.csv"),
            (["Daten/A.csv", "Daten/a.csv", "daten/A.csv"], "Daten/A.csv", "Daten/A.csv"),
            (["Daten/a.csv", "daten/A.csv"], "DATEN/A.csv", "daten/A.csv"),
        ]
        for tables, argument, staged in cases:
            with self.subTest(argument=argument, tables=tables):
                self.new_scratch()
                for k, table in enumerate(tables):
                    (self.scratch.folder / table).parent.mkdir(exist_ok=True)
                    self.scratch.write(table, crlf_lines(b"Tabelle%d;x" % k, b"1;2"))
                name = b"Tabelle%d" % tables.index(staged)
                expected = Expected(argument.lower().encode(), [name, b"x"], [1, 1], [],
                                    [name, b"x"])
                result = self.run_darvelo(argument)
                self.assertRun(result, 0, expected.console,
                               {"DARVELO.INP": (self.scratch.folder / staged).read_bytes(),
                                **expected.files})

    def test_long_names_are_staged_whole(self):
        # A 240-byte relative path, and a 200-byte argument of two words.
        folders = "/".join(["Ordner" + "o" * 44] * 4)
        cases = [(folders + "/" + "k" * 32 + ".csv",), ("t" * 100, "u" * 95 + ".csv")]
        for words in cases:
            name = " ".join(words)
            with self.subTest(length=len(name)):
                self.new_scratch()
                (self.scratch.folder / name).parent.mkdir(parents=True, exist_ok=True)
                self.scratch.write(name, KUNDEN)
                expected = kunden_run(name.lower().encode())
                result = self.run_darvelo(*words)
                self.assertRun(result, 0, expected.console,
                               {"DARVELO.INP": KUNDEN, **expected.files})
        self.assertEqual([len(" ".join(words)) for words in cases], [240, 200])

    def test_a_name_too_long_for_the_platform_stops_with_52(self):
        # A component of 300 bytes, and a path of 4,300 bytes through existing folders
        # (Windows drops the "." components before it measures a path).
        arguments = ["n" * 296 + ".csv"] + ([] if WRAPPER else ["./" * 2145 + "kunden.csv"])
        for argument in arguments:
            with self.subTest(length=len(argument)):
                self.new_scratch()
                self.scratch.write("kunden.csv", KUNDEN)
                self.plant_earlier_run()
                result = self.run_darvelo(argument)
                self.assertCopyStops(result, argument.lower().encode(), 52, ["kunden.csv"], True)

    def test_an_argument_beyond_the_text_limit_stops_with_5(self):
        skip_under_wrapper("an argument longer than a Windows command line")
        self.plant_earlier_run()
        result = self.run_darvelo("k" * 32_768)
        files = {"DARVELO.INP": OLD_INPUT, **EARLIER}
        self.assertRun(result, 5, BANNER + failure(5), files, names=["DARVELO.INP", *OUTPUTS])



class CloneStaging(E2ETestCase):
    """Where the file system clones files, the staged copy is a clone: made at once,
    yet a file of its own."""

    def setUp(self):
        super().setUp()
        self.disk = self.scratch.mount_clone_disk("xfs")
        (self.disk / "run").mkdir()
        (self.disk / "run" / "DARVELO.INP").write_bytes(OLD_INPUT)
        self.source = self.disk / "source.csv"
        self.source.write_bytes(LARGE_TABLE)

    def test_clone_stays_as_it_was_made_when_the_source_changes_later(self):
        expected = large_table_run(b"../source.csv")
        result = self.run_darvelo("../source.csv", cwd=self.disk / "run")
        self.assertRun(result, 0, expected.console, expected.files)
        staged = self.disk / "run" / "DARVELO.INP"
        self.assertTrue(shares_all_blocks(staged), "the staged file is no clone")
        with open(self.source, "r+b") as source:
            source.write(b"Neu;")
        self.assertTrue(staged.read_bytes() == LARGE_TABLE)
        self.assertEqual(self.scratch.names(self.disk / "run"), ["DARVELO.INP", *OUTPUTS])

    def test_lf_table_with_the_mark_is_read_by_its_line_rules_from_the_source(self):
        table = b"\xef\xbb\xbf" + LARGE_TABLE.replace(b"\r\n", b"\n")
        self.source.write_bytes(table)
        expected = large_table_run(b"../source.csv")
        result = self.run_darvelo("../source.csv", cwd=self.disk / "run")
        self.assertRun(result, 0, expected.console, expected.files)
        self.assertTrue(shares_all_blocks(self.disk / "run" / "DARVELO.INP"), "no clone")
        self.assertTrue((self.disk / "run" / "DARVELO.INP").read_bytes() == table)

    def test_source_changed_during_the_scan_leaves_the_counts_of_the_clone(self):
        # The rows are read from the source while it is unchanged: slowed down here, so
        # that it changes after the clone and before the scan's end.
        if FAULT_SHIM_MISSING:
            self.skipTest(FAULT_SHIM_MISSING)
        env = fault_env(slow=f"source.csv:{len(LARGE_TABLE)}")
        process = subprocess.Popen([BINARY, "../source.csv"], cwd=self.disk / "run", env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(process.kill)
        shown = wait_for_line(process.stdout, b"Heads: 3 \r\n")
        with open(self.source, "r+b") as source:
            source.write(LARGE_TABLE.replace(b"1", b" ").replace(b"abc", b"   "))
        out, err = process.communicate(timeout=WAIT)
        result = Result(subprocess.CompletedProcess([], process.returncode, shown + out, err),
                        self.disk / "run")
        expected = large_table_run(b"../source.csv")
        self.assertRun(result, 0, expected.console, expected.files)


if __name__ == "__main__":
    unittest.main()
