"""Runs the real darvelo binary in scratch folders and reads back every output byte.

Shared by the end-to-end tests. Only the clock stamps and the failure location are
masked; everything else is compared byte for byte.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

BINARY = os.environ.get("DARVELO_BINARY", "")
SHARED = Path(os.environ.get("DARVELO_SHARED", Path(__file__).resolve().parents[3] / "shared"))
REAL_TABLES = SHARED / "data" / "real"

OUTPUT_NAMES = ("DARVELO.OUT", "DARVELO.STA", "darvelo.lis")
CRLF = b"\r\n"

BANNER = (b"DARVELO - CSV-table checking.\r\n"
          b"Header line checker by the DARVELO developers, version 1.3 of 2007 Aug 03.\r\n"
          b"https://darvelo.invalid/\r\n")

_STAMP = re.compile(rb"(Beginn|Ende): \d\d-\d\d-\d{4} \d\d:\d\d:\d\d")
_LOCATION = re.compile(rb"an Adresse [0-9A-F]{4}:[0-9A-F]{4}")


def mask(data: bytes) -> bytes:
    """Replace the clock stamps and the failure location by fixed marks."""
    data = _STAMP.sub(rb"\1: MM-DD-YYYY HH:MM:SS", data)
    return _LOCATION.sub(b"an Adresse XXXX:XXXX", data)


def report_line(message: bytes) -> bytes:
    """The masked failure report of a run-time error with this message."""
    return (CRLF + message +
            b" in Zeile Keine Zeilennummer in Modul DARVELO  an Adresse XXXX:XXXX" + CRLF)


class Result:
    def __init__(self, completed, folder: Path):
        self.status = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        self.console = mask(completed.stdout)
        self.folder = folder

    def file(self, name: str):
        """The masked bytes of an output file, or None when it does not exist."""
        path = self.folder / name
        return mask(path.read_bytes()) if path.exists() else None


class Scratch:
    """A scratch folder with files to run darvelo in."""

    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="darvelo-e2e-"))

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def write(self, name: str, data: bytes) -> Path:
        path = self.folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        return path

    def run(self, *args: str, stdin=subprocess.DEVNULL, timeout=120, env=None) -> Result:
        completed = subprocess.run([BINARY, *args], cwd=self.folder, stdin=stdin,
                                   capture_output=True, timeout=timeout, env=env)
        return Result(completed, self.folder)

    def names(self):
        return sorted(p.name for p in self.folder.iterdir())


class E2ETestCase(unittest.TestCase):
    """A test case with a fresh scratch folder per test."""

    maxDiff = None

    def setUp(self):
        if not BINARY:
            self.fail("DARVELO_BINARY names no binary; run the tests through ctest")
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def run_darvelo(self, *args, **kwargs) -> Result:
        return self.scratch.run(*args, **kwargs)


def crlf_lines(*lines: bytes) -> bytes:
    """The lines, each followed by CR LF."""
    return b"".join(line + CRLF for line in lines)
