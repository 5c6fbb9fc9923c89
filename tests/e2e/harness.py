"""Runs the real darvelo binary in scratch folders and reads back every output byte.

Shared by the end-to-end tests. Only the clock stamps and the failure location are
masked; everything else is compared byte for byte.

DARVELO_WRAPPER, when set, is a command put in front of every darvelo command line:
Wine runs the Windows build, which must give the same bytes as the native one. The
tests of POSIX facilities (the fault shim, runs as another user) skip under it.
"""

import os
import re
import resource
import shlex
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

BINARY = os.environ.get("DARVELO_BINARY", "")
WRAPPER = shlex.split(os.environ.get("DARVELO_WRAPPER", ""))
FAULT_SHIM = os.environ.get("DARVELO_FAULT_SHIM", "")


def _posix_only(facility: str) -> str:
    return f"{facility} is POSIX only; not under {Path(WRAPPER[0]).name}"


FAULT_SHIM_MISSING = ("" if FAULT_SHIM else _posix_only("the fault shim") if WRAPPER
                      else "DARVELO_FAULT_SHIM names no shim; run the tests through ctest")
SHARED = Path(os.environ.get("DARVELO_SHARED", Path(__file__).resolve().parents[3] / "shared"))
REAL_TABLES = SHARED / "data" / "real"

WORK_INPUT = "DARVELO.INP"
OUTPUT_NAMES = ("DARVELO.OUT", "DARVELO.STA", "darvelo.lis")
CRLF = b"\r\n"
NOBODY = 65534
UNPRIVILEGED = ("setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups")

BANNER = (b"DARVELO - CSV-table checking.\r\n"
          b"Header line checker by the DARVELO developers, version 1.3 of 2007 Aug 03.\r\n"
          b"https://darvelo.invalid/\r\n")

_STAMP = re.compile(rb"(Beginn|Ende): \d\d-\d\d-\d{4} \d\d:\d\d:\d\d")
_PAGE_STAMP = re.compile(rb'(scope="row">(?:Start|End)</th><td>)\d\d-\d\d-\d{4} \d\d:\d\d:\d\d')
_LOCATION = re.compile(rb"an Adresse [0-9A-F]{4}:[0-9A-F]{4}")


def mask(data: bytes) -> bytes:
    """Replace the clock stamps (report and page) and the failure location by fixed marks."""
    data = _STAMP.sub(rb"\1: MM-DD-YYYY HH:MM:SS", data)
    data = _PAGE_STAMP.sub(rb"\1MM-DD-YYYY HH:MM:SS", data)
    return _LOCATION.sub(b"an Adresse XXXX:XXXX", data)


def report_line(message: bytes) -> bytes:
    """The masked failure report of a run-time error with this message."""
    return (CRLF + message +
            b" in Zeile Keine Zeilennummer in Modul DARVELO  an Adresse XXXX:XXXX" + CRLF)


# The messages of the run-time errors a run can meet, in code page 437.
MESSAGES = {
    5: b"Unzul\x84ssiger Funktionsaufruf",
    9: b"Index au\xe1erhalb des Bereichs",
    52: b"Falscher Dateiname oder Dateinummer",
    53: b"Datei nicht gefunden",
    57: b"Ger\x84te-E/A-Fehler",
    61: b"Diskette/Festplatte voll",
    62: b"Eingabe nach Dateiende",
    67: b"Zu viele Dateien",
    70: b"Zugriff nicht gestattet",
    75: b"Pfad-/Datei-Zugriffsfehler",
    76: b"Pfad nicht gefunden",
}


def failure(code: int) -> bytes:
    """The masked failure report of run-time error `code`."""
    return report_line(MESSAGES[code])


def pasted(posix: bytes, cmd: bytes = b"") -> bytes:
    """A word as the line names it to paste: for a POSIX shell, or under Wine for
    cmd.exe (the same where `cmd` is not given)."""
    return (cmd or posix) if WRAPPER else posix


def piped(content: bytes) -> int:
    """The reading end of a pipe that holds `content` and is closed behind it, as a
    shell's <(...) hands a file over; the caller closes it."""
    reading, writing = os.pipe()
    os.write(writing, content)
    os.close(writing)
    return reading


def skip_under_wrapper(facility: str):
    """Skip the running test when darvelo runs under the wrapper, which lacks `facility`."""
    if WRAPPER:
        raise unittest.SkipTest(_posix_only(facility))


def fault_env(**faults) -> dict:
    """The environment for a run through the fault shim (tests/shims/fault_shim.cc):
    each keyword sets DARVELO_FAULT_<KEYWORD>."""
    skip_under_wrapper("the fault shim")
    env = dict(os.environ)
    env["LD_PRELOAD"] = FAULT_SHIM
    # The sanitizer runtime wants to be first; the shim is built without it.
    env["ASAN_OPTIONS"] = "verify_asan_link_order=0"
    env.update({"DARVELO_FAULT_" + key.upper(): str(value) for key, value in faults.items()})
    return env


class Result:
    def __init__(self, completed, folder: Path):
        self.status = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        self.console = None if completed.stdout is None else mask(completed.stdout)
        self.folder = folder

    def file(self, name: str):
        """The masked bytes of an output file, or None when it does not exist."""
        path = self.folder / name
        return mask(path.read_bytes()) if path.exists() else None


def _entries(folder: Path) -> dict:
    """Each entry of the folder with its size and modification time, links not followed."""
    entries = {}
    with os.scandir(folder) as scan:
        for entry in scan:
            status = entry.stat(follow_symlinks=False)
            entries[entry.name] = (status.st_size, status.st_mtime_ns)
    return entries


def _wine_never_started(completed, entries_before: dict, folder: Path) -> bool:
    """True for a start that Wine gave up before darvelo.exe ran. Wine's loader now and
    then exits with status 1 a few milliseconds after its start, silently and before it
    has changed into its prefix or reached the Wine server, so the program was never
    loaded. darvelo itself ends with 1 only under --strict, after a run that wrote its
    files, and every run of it writes to standard output; so a run with status 1 that
    wrote nothing on either stream (standard output unread when it is no pipe) and left
    its folder as it was is taken for that."""
    return (bool(WRAPPER) and completed.returncode == 1 and not completed.stdout and
            completed.stderr == b"" and _entries(folder) == entries_before)


class Scratch:
    """A scratch folder with files to run darvelo in."""

    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="darvelo-e2e-"))
        self.mounts = []

    def close(self):
        for path in self.mounts:
            subprocess.run(["umount", str(path)], capture_output=True, timeout=30)
        shutil.rmtree(self.folder, ignore_errors=True)

    def write(self, name: str, data: bytes) -> Path:
        path = self.folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        return path

    def run(self, *args, cwd=None, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            timeout=120, env=None, unprivileged=False, file_limit=None) -> Result:
        """Run darvelo with these arguments (str or bytes) in the folder, or in `cwd`;
        `unprivileged` runs it as the user nobody, to whom file modes apply;
        `file_limit` caps its open files (standard streams included). A `stdout`
        other than a pipe leaves the result's console None."""
        command = [*WRAPPER, BINARY, *args]
        if unprivileged:
            command = [*UNPRIVILEGED, *command]
        if file_limit:
            skip_under_wrapper("a cap on open files")
        folder = cwd or self.folder

        def limit_files():
            resource.setrlimit(resource.RLIMIT_NOFILE, (file_limit, file_limit))

        for attempt in (1, 2):
            before = _entries(folder) if WRAPPER else None
            try:
                completed = subprocess.run(command, cwd=folder, stdin=stdin, stdout=stdout,
                                           stderr=subprocess.PIPE, timeout=timeout, env=env,
                                           preexec_fn=limit_files if file_limit else None)
            except subprocess.TimeoutExpired:
                # A hang under Wine is tried once more; a hang of darvelo itself comes
                # back on the second try.
                if not WRAPPER or attempt == 2:
                    raise
                continue
            if attempt == 2 or not _wine_never_started(completed, before, folder):
                return Result(completed, folder)

    def names(self, folder=None):
        return sorted(p.name for p in (folder or self.folder).iterdir())

    def mount_small_disk(self, name: str, size: int) -> Path:
        """A tmpfs of `size` bytes in the folder, unmounted by close(); raises
        unittest.SkipTest when this machine does not allow the mount."""
        path = self.folder / name
        path.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs",
                                  str(path)], capture_output=True, timeout=30)
        if mounted.returncode != 0:
            raise unittest.SkipTest("no small disk: this machine refuses a tmpfs mount")
        self.mounts.append(path)
        return path

    def mount_clone_disk(self, name: str) -> Path:
        """An XFS image of 320 MB (sparse) loop-mounted in the folder, a file system that
        clones files; unmounted by close(). Raises unittest.SkipTest when this machine
        cannot make or mount it."""
        skip_under_wrapper("a file system that clones files")
        image, path = self.folder / (name + ".img"), self.folder / name
        path.mkdir()
        with open(image, "wb") as disk:
            disk.truncate(320 << 20)
        for command in (["mkfs.xfs", "-q", "-m", "reflink=1", str(image)],
                        ["mount", "-o", "loop", str(image), str(path)]):
            try:
                made = subprocess.run(command, capture_output=True, timeout=60)
            except FileNotFoundError:
                made = None
            if made is None or made.returncode != 0:
                raise unittest.SkipTest("no loop-mounted XFS image: this machine refuses "
                                        + command[0])
        self.mounts.append(path)
        return path

    def mount_read_only(self, path: Path):
        """Bind `path` over itself read-only, unmounted by close(); raises
        unittest.SkipTest when this machine does not allow the mount."""
        # Wine reports the read-only file system as a denied access.
        skip_under_wrapper("telling a read-only mount from a denied access")
        for options in (["--bind"], ["-o", "remount,bind,ro"]):
            mounted = subprocess.run(["mount", *options, str(path), str(path)],
                                     capture_output=True, timeout=30)
            if mounted.returncode != 0:
                raise unittest.SkipTest("no read-only mount: this machine refuses a bind mount")
            if path not in self.mounts:
                self.mounts.append(path)


class E2ETestCase(unittest.TestCase):
    """A test case with a fresh scratch folder per test."""

    maxDiff = None

    def setUp(self):
        if not BINARY:
            self.fail("DARVELO_BINARY names no binary; run the tests through ctest")
        self.new_scratch()

    def new_scratch(self) -> Scratch:
        """Start over in a fresh scratch folder (for each case of a table)."""
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        return self.scratch

    def run_darvelo(self, *args, **kwargs) -> Result:
        return self.scratch.run(*args, **kwargs)

    def need_unprivileged_user(self):
        """Make the scratch folder usable by nobody, or skip when no such run is possible."""
        skip_under_wrapper("a run as another user")
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("cannot run darvelo as an unprivileged user here")
        self.scratch.folder.chmod(0o777)

    def assertRun(self, result: Result, status: int, console: bytes, files: dict, names=None):
        """Every byte of the console and of `files` (name: masked bytes, or None for a
        file that must not exist), the folder's exact listing, a silent standard
        error and the exit status."""
        self.assertEqual(result.console, console)
        for name, expected in files.items():
            self.assertEqual(result.file(name), expected, name)
        if names is not None:
            self.assertEqual(self.scratch.names(result.folder), sorted(names))
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.status, status)


def crlf_lines(*lines: bytes) -> bytes:
    """The lines, each followed by CR LF."""
    return b"".join(line + CRLF for line in lines)


# The expected bytes of each piece of a run, stamps masked.

def field(value: int, places: int, after: bytes = b"") -> bytes:
    """A number right-aligned in a "#" field, or "%" and all its digits when wider."""
    digits = b"%d" % value
    return (digits.rjust(places) if len(digits) <= places else b"%" + digits) + after


def console_start(argument: bytes = b"") -> bytes:
    """The banner, then the empty line and the "Datei: " line of a staged argument."""
    return BANNER + (CRLF + b"Datei: " + argument + CRLF if argument else b"")


def heads_line(count: int) -> bytes:
    return b"Heads: %d " % count + CRLF


def summary_line(finding_count: int) -> bytes:
    return b" %d Analog(s)." % finding_count + CRLF


def console_lines(*lines: bytes) -> bytes:
    """Lines on the console, where each CR or LF byte of a text becomes CR LF."""
    return b"".join(line.replace(b"\r", b"\n").replace(b"\n", CRLF) + CRLF for line in lines)


def report_heading(argument: bytes, header_count: int) -> bytes:
    return crlf_lines(b"Analyse der Datei " + argument, b"Beginn: MM-DD-YYYY HH:MM:SS", b"",
                      b"Anzahl der beschrifteten Tabellenkoepfe: %d " % header_count, b"")


def comparison_section(findings) -> bytes:
    return crlf_lines(b"Fehleranalyse:", *(findings or [b"Keine Fehler!"]))


def identical(a: bytes, i: int, b: bytes, j: int) -> bytes:
    """The text of a kind 1 finding: names equal once lower-cased."""
    return b"The Columns %s (col. %d) and %s (col. %d) are identical, only lower/upper " \
           b"differences" % (a, i, b, j)


def similar(a: bytes, i: int, b: bytes, j: int) -> bytes:
    """The text of a kind 2 finding: same length, letter sum and letter product."""
    return b"The columns %s (col. %d) and %s (col. %d) seems not too different." % (a, i, b, j)


def list_section(sorted_names) -> bytes:
    return crlf_lines(b"", b"Alphabetische Liste:",
                      *(field(k, 4, b" ") + name for k, name in enumerate(sorted_names, 1)))


REPORT_END = crlf_lines(b"", b"Ende: MM-DD-YYYY HH:MM:SS")
LIST_HEADING = crlf_lines(b"# =====")


def statistics_heading(argument: bytes) -> bytes:
    return crlf_lines(b"Statistik der Datei " + argument, b"")


def statistics_body(names, counts) -> bytes:
    width = max(len(name) for name in names) + 1
    return b"".join(name.ljust(width) + field(count, 5) + CRLF
                    for name, count in zip(names, counts))


def list_lines(sorted_names) -> bytes:
    return crlf_lines(*(name + b": +" + name for name in sorted_names))


class Expected:
    """The console and the three output files of a run that ends normally."""

    def __init__(self, argument: bytes, names, counts, findings, sorted_names):
        self.console = (console_start(argument) + heads_line(len(names)) +
                        console_lines(*findings) + summary_line(len(findings)))
        self.files = {
            "DARVELO.OUT": report_heading(argument, len(names)) + comparison_section(findings) +
                           list_section(sorted_names) + REPORT_END,
            "DARVELO.STA": statistics_heading(argument) + statistics_body(names, counts),
            "darvelo.lis": LIST_HEADING + list_lines(sorted_names),
        }
