"""The install rules and the Debian package: what they put where, the installed program
run end to end, the manual page as man shows it, and an install and a purge by dpkg in
a scratch root (never in the system's own)."""

import gzip
import os
import re
import shutil
import subprocess
import unittest
from pathlib import Path

from harness import E2ETestCase, Result
from test_run_road import KUNDEN, kunden_run

BUILD = os.environ.get("DARVELO_BUILD_DIR", "")
FOLDER = os.environ.get("DARVELO_PACKAGE_FOLDER", "")
VERSION = os.environ.get("DARVELO_VERSION", "")
PROGRAM = "usr/bin/darvelo"
MANUAL = "usr/share/man/man1/darvelo.1.gz"
COPYRIGHT = "usr/share/doc/darvelo/copyright"
CHANGELOG = "usr/share/doc/darvelo/changelog.gz"


def command(*args, cwd=None, env=None) -> subprocess.CompletedProcess:
    return subprocess.run([str(arg) for arg in args], cwd=cwd, env=env, capture_output=True,
                          timeout=120, check=True)


def control_fields(package: Path) -> dict:
    text = command("dpkg-deb", "--field", package).stdout.decode()
    return dict(re.findall(r"^(\S+): (.*)$", text, re.MULTILINE))


class InstalledFiles(E2ETestCase):
    """Checks on the program and the manual page wherever they were installed."""

    def assertChecksTheKundenTable(self, program: Path):
        work = self.scratch.folder / "work"
        work.mkdir()
        (work / "kunden.csv").write_bytes(KUNDEN)
        completed = subprocess.run([program, "kunden.csv"], cwd=work, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=120)
        expected = kunden_run(b"kunden.csv")
        self.assertRun(Result(completed, work), 0, expected.console,
                       {"DARVELO.INP": KUNDEN, **expected.files},
                       names=["kunden.csv", "DARVELO.INP", *expected.files])

    def assertShowsTheManualPage(self, *man_args, manuals: Path):
        """man with these arguments shows the whole page, without a formatter warning."""
        if shutil.which("man") is None:
            self.skipTest("no man command on this system")
        env = dict(os.environ, MANPATH=str(manuals), MANWIDTH="80", MANROFFOPT="-ww")
        shown = command("man", *man_args, env=env)
        self.assertEqual(shown.stderr, b"")
        page = shown.stdout.decode()
        self.assertIn("darvelo - check the header line of a semicolon-separated table", page)
        sections = re.findall(r"^([A-Z][A-Z ]+)$", page, re.MULTILINE)
        self.assertEqual(sections, ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES",
                                    "CONSOLE", "JSON OUTPUT", "HTML PAGE", "EXPECTED HEADER", "A SET OF TABLES",
                                    "EXIT STATUS", "LIMITS", "EXAMPLES"])


@unittest.skipUnless(BUILD, "no build to install: run through ctest")
class InstallRules(InstalledFiles):
    def test_install_puts_the_program_its_manual_page_and_documents_under_the_prefix(self):
        prefix = self.scratch.folder / "prefix"
        command("cmake", "--install", BUILD, "--prefix", prefix)
        files = sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*") if p.is_file())
        self.assertEqual(files, ["bin/darvelo", *(name.removeprefix("usr/") for name in
                                                  (CHANGELOG, COPYRIGHT, MANUAL))])
        self.assertChecksTheKundenTable(prefix / "bin/darvelo")
        self.assertShowsTheManualPage("-l", prefix / MANUAL.removeprefix("usr/"),
                                      manuals=prefix / "share/man")


@unittest.skipUnless(FOLDER and shutil.which("dpkg-deb"),
                     "no Debian package to check: run through ctest on a system with dpkg")
class DebianPackage(InstalledFiles):
    @classmethod
    def setUpClass(cls):
        cls.architecture = command("dpkg", "--print-architecture").stdout.decode().strip()
        cls.package = Path(FOLDER) / f"darvelo_{VERSION}_{cls.architecture}.deb"

    def unpacked(self) -> Path:
        root = self.scratch.folder / "root"
        command("dpkg-deb", "-x", self.package, root)
        return root

    def test_control_fields(self):
        fields = control_fields(self.package)
        self.assertEqual({key: fields.get(key) for key in
                          ("Package", "Version", "Architecture", "Section", "Priority")},
                         {"Package": "darvelo", "Version": VERSION,
                          "Architecture": self.architecture, "Section": "utils",
                          "Priority": "optional"})
        self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        self.assertEqual(fields["Description"],
                         "check the header line of a semicolon-separated table")
        self.assertEqual(fields["Homepage"], "https://darvelo.invalid/")
        self.assertEqual(command("dpkg-deb", "--info", self.package).stderr, b"")

    def test_dependencies_are_met_on_this_system(self):
        depends = control_fields(self.package).get("Depends", "")
        self.assertRegex(depends, r"\blibc6 \(>= ")
        for dependency in depends.split(", "):
            with self.subTest(dependency=dependency):
                name, relation, version = re.fullmatch(r"(\S+)(?: \((\S+) (\S+)\))?",
                                                       dependency).groups()
                installed = command("dpkg-query", "-W", "-f=${Version}", name).stdout.decode()
                if relation:
                    command("dpkg", "--compare-versions", installed, relation, version)

    def test_contents_are_the_program_its_manual_page_and_documents(self):
        listing = command("dpkg-deb", "--contents", self.package).stdout.decode().splitlines()
        files = sorted((line.split()[0], line.split()[1], line.split()[-1]) for line in listing
                       if not line.startswith("d"))
        self.assertEqual(files, [("-rw-r--r--", "root/root", "./" + CHANGELOG),
                                 ("-rw-r--r--", "root/root", "./" + COPYRIGHT),
                                 ("-rw-r--r--", "root/root", "./" + MANUAL),
                                 ("-rwxr-xr-x", "root/root", "./" + PROGRAM)])

    def test_changelog_names_this_version_and_lintian_finds_no_error(self):
        root = self.unpacked()
        newest = gzip.decompress((root / CHANGELOG).read_bytes()).decode().splitlines()[0]
        self.assertEqual(newest, f"darvelo ({VERSION}) unstable; urgency=medium")
        self.assertIn("Upstream-Name: darvelo", (root / COPYRIGHT).read_text())
        if shutil.which("lintian") is None:
            self.skipTest("no lintian on this system; tools/needs.sh installs it")
        checked = subprocess.run(["lintian", "--allow-root", "--fail-on", "error",
                                  self.package], capture_output=True, timeout=300)
        self.assertEqual(checked.returncode, 0, checked.stdout.decode())
        self.assertNotIn(b"E: ", checked.stdout)

    def test_unpacked_program_checks_the_kunden_table(self):
        self.assertChecksTheKundenTable(self.unpacked() / PROGRAM)

    def test_man_finds_and_shows_the_manual_page(self):
        manuals = self.unpacked() / "usr/share/man"
        if shutil.which("man") is not None:
            self.assertEqual(command("man", "-w", "darvelo", env=dict(
                os.environ, MANPATH=str(manuals))).stdout.decode().strip(),
                str(manuals / "man1/darvelo.1.gz"))
        self.assertShowsTheManualPage("darvelo", manuals=manuals)

    def test_dpkg_installs_and_purges_it_without_a_trace(self):
        if os.geteuid() != 0:
            self.skipTest("dpkg installs only as root, even into a scratch root")
        root = self.scratch.folder / "root"
        database = root / "var/lib/dpkg"
        for folder in ("info", "updates"):
            (database / folder).mkdir(parents=True)
        for name in ("status", "available"):
            (database / name).touch()
        dpkg = ["dpkg", f"--root={root}", f"--log={self.scratch.folder / 'dpkg.log'}"]
        # The scratch root knows no other package; the dependencies are checked above.
        command(*dpkg, "--force-depends", "--install", self.package)
        self.assertIn(b"Status: install ok installed", command(*dpkg, "--status", "darvelo").stdout)
        self.assertTrue((root / PROGRAM).is_file())
        self.assertTrue((root / MANUAL).is_file())
        command(*dpkg, "--purge", "darvelo")
        self.assertEqual(sorted(p.name for p in root.iterdir()), ["var"])
        self.assertEqual([p.name for p in (database / "info").glob("darvelo*")], [])
        self.assertEqual((database / "status").read_bytes(), b"")


if __name__ == "__main__":
    unittest.main()
