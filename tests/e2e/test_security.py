"""What a run may touch: it starts no other program, makes its temporary file
exclusively without following a planted link, and writes only the four fixed names of
the current folder, never through a link to somewhere else."""

import os
import re
import shutil
import subprocess
import unittest
from pathlib import Path

from harness import (BANNER, BINARY, OUTPUT_NAMES, WRAPPER, E2ETestCase, console_start, failure,
                     heads_line, skip_under_wrapper)
from test_run_road import KUNDEN, kunden_run

SOURCES = Path(__file__).resolve().parents[2] / "src"
FIXED_NAMES = ["DARVELO.INP", *OUTPUT_NAMES]
TEMPORARY = re.compile(r"\.darvelo-\d+-\d+\.tmp")
# The C library's ways of starting a program.
STARTERS = ("execve", "execv", "execvp", "execvpe", "execl", "execlp", "execle", "execveat",
            "fexecve", "system", "popen", "posix_spawn", "posix_spawnp", "fork", "vfork", "_Fork")
# The same for a Windows program: the system's calls and those of its C library.
WINDOWS_STARTERS = ("CreateProcessA", "CreateProcessW", "CreateProcessAsUserW", "WinExec",
                    "ShellExecuteA", "ShellExecuteW", "ShellExecuteExA", "ShellExecuteExW",
                    "system", "_wsystem", "_popen", "_wpopen", "_spawnv", "_spawnvp", "_wspawnv",
                    "_wspawnvp", "_execv", "_execvp", "_wexecv", "_wexecvp")
VICTIM = b"not for darvelo\r\n"


def traced(command, cwd, calls: str):
    """Run `command` under strace, following threads; return its status and the trace
    lines of `calls`."""
    skip_under_wrapper("tracing the system calls")
    trace = Path(cwd) / "trace"
    # The leak check of the sanitizer build refuses to run under a tracer.
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    completed = subprocess.run(["strace", "-f", "-qq", "-s", "4096", "-o", str(trace),
                                "-e", f"trace={calls}", *command], cwd=cwd, env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    lines = trace.read_text(errors="replace").splitlines()
    trace.unlink()
    return completed.returncode, lines


class NoOtherProgram(E2ETestCase):
    def test_sources_and_binary_name_no_way_to_start_a_program(self):
        call = re.compile(r"\b(%s)\s*\(" % "|".join(STARTERS))
        for source in sorted(SOURCES.rglob("*.[ch]*")):
            with self.subTest(source=source.name):
                self.assertEqual(call.findall(source.read_text(errors="replace")), [])
        if WRAPPER:
            self.assertWindowsImportsStartNothing()
            return
        if shutil.which("nm") is None:
            self.skipTest("nm is missing: the binary's imports are not checked")
        imports = subprocess.run(["nm", "-D", "--undefined-only", BINARY], capture_output=True,
                                 check=True, timeout=60).stdout.decode()
        names = {line.split()[-1].split("@")[0] for line in imports.splitlines() if line.strip()}
        self.assertEqual(sorted(names & set(STARTERS)), [])

    def assertWindowsImportsStartNothing(self):
        objdump = shutil.which("x86_64-w64-mingw32-objdump")
        if objdump is None:
            self.skipTest("the mingw-w64 objdump is missing: the imports are not checked")
        table = subprocess.run([objdump, "-p", BINARY], capture_output=True, check=True,
                               timeout=60).stdout.decode()
        names = set(re.findall(r"^\t[0-9a-f]+\s+\d+\s+(\w+)$", table, re.MULTILINE))
        self.assertIn("CreateFileW", names)
        self.assertEqual(sorted(names & set(WINDOWS_STARTERS)), [])

    def test_a_staged_run_executes_nothing_but_itself(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is missing: the run's system calls are not traced")
        self.scratch.write("kunden.csv", KUNDEN)
        status, lines = traced([BINARY, "kunden.csv"], self.scratch.folder,
                               "execve,execveat,fork,vfork,clone,clone3")
        self.assertEqual(status, 0)
        starts = [line for line in lines if "execve" in line]
        self.assertEqual(len(starts), 1, starts)
        self.assertIn(BINARY, starts[0])
        # Threads of the scan and of the background close are no programs.
        for line in lines:
            # The call by its name: a checkout's path may hold the word too.
            if re.search(r"\bclone3?\(", line):
                self.assertIn("CLONE_THREAD", line)
            self.assertNotIn("fork(", line)


class WhatARunWrites(E2ETestCase):
    def test_files_changed_are_the_fixed_names_and_the_temporary_file(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is missing: the run's system calls are not traced")
        folder = self.scratch.folder / "work"
        self.scratch.write("work/kunden.csv", KUNDEN)
        self.scratch.write("outside.csv", KUNDEN)
        for argument, status in (["kunden.csv", 0], ["../outside.csv", 0], ["fehlt.csv", 53]):
            with self.subTest(argument=argument):
                before = {p: p.read_bytes() for p in self.scratch.folder.rglob("*") if p.is_file()}
                code, lines = traced([BINARY, argument], folder,
                                  "openat,open,creat,rename,renameat,renameat2,link,linkat,"
                                  "symlink,symlinkat,unlink,unlinkat,mkdir,mkdirat,truncate")
                changed = set()
                for line in lines:
                    call, arguments = re.match(r"(?:\d+\s+)?(\w+)\((.*)", line).groups()
                    if call in ("openat", "open") and not any(
                            flag in arguments for flag in ("O_WRONLY", "O_RDWR", "O_CREAT")):
                        continue
                    changed.update(re.findall(r'"([^"]*)"', arguments.rsplit(") =", 1)[0]))
                self.assertEqual(code, status)
                temporary = {name for name in changed if TEMPORARY.fullmatch(name)}
                self.assertEqual(sorted(changed - temporary),
                                 sorted(FIXED_NAMES if status == 0 else []))
                self.assertLessEqual(len(temporary), 1)
                after = {p for p in self.scratch.folder.rglob("*") if p.is_file()}
                self.assertEqual(sorted(p.name for p in after - set(before)),
                                 sorted(name for name in FIXED_NAMES
                                        if not (folder / name) in before))
                for path, content in before.items():
                    if path.parent != folder or path.name not in FIXED_NAMES:
                        self.assertEqual(path.read_bytes(), content, path)

    def test_temporary_file_is_made_exclusively_and_never_through_a_link(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is missing: the run's system calls are not traced")
        self.scratch.write("kunden.csv", KUNDEN)
        _, lines = traced([BINARY, "kunden.csv"], self.scratch.folder, "openat,open")
        made = [line for line in lines if TEMPORARY.search(line)]
        self.assertEqual(len(made), 1, made)
        for flag in ("O_CREAT", "O_EXCL", "O_NOFOLLOW"):
            self.assertIn(flag, made[0])

    def test_planted_links_at_the_temporary_names_are_left_alone(self):
        # In a fresh process namespace the run is process 1, so its temporary names
        # are known in advance.
        skip_under_wrapper("foreseeing the temporary names in a process namespace")
        if shutil.which("unshare") is None:
            self.skipTest("unshare is missing: the temporary names cannot be foreseen")
        self.scratch.write("victim", VICTIM)
        folder = self.scratch.folder / "work"
        self.scratch.write("work/kunden.csv", KUNDEN)
        planted = {f".darvelo-1-{k}.tmp": target
                   for k, target in enumerate(["../victim", "../made-through-a-link", "kunden.csv"])}
        for name, target in planted.items():
            os.symlink(target, folder / name)
        completed = subprocess.run(["unshare", "--pid", "--fork", BINARY, "kunden.csv"],
                                   cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                                   timeout=120)
        if completed.returncode != 0 and b"unshare" in completed.stderr:
            self.skipTest("unshare refuses a process namespace here")
        self.assertEqual((completed.returncode, completed.stderr), (0, b""))
        self.assertEqual(completed.stdout, kunden_run(b"kunden.csv").console)
        self.assertEqual((self.scratch.folder / "victim").read_bytes(), VICTIM)
        self.assertFalse((self.scratch.folder / "made-through-a-link").exists())
        self.assertEqual((folder / "kunden.csv").read_bytes(), KUNDEN)
        for name, target in planted.items():
            self.assertEqual(os.readlink(folder / name), target)
        self.assertEqual((folder / "DARVELO.INP").read_bytes(), KUNDEN)

    def test_links_planted_at_the_fixed_names_are_not_written_through(self):
        table = b"Name;Ort\r\n1;2\r\n"
        for name in FIXED_NAMES:
            for target in ("../victim", "../nowhere"):
                with self.subTest(link=name, target=target):
                    self.new_scratch()
                    self.scratch.write("victim", VICTIM)
                    folder = self.scratch.folder / "work"
                    self.scratch.write("work/table.csv", table)
                    os.symlink(target, folder / name)
                    result = self.run_darvelo("table.csv", cwd=folder)
                    self.assertEqual(self.scratch.names(), ["victim", "work"])
                    self.assertEqual((self.scratch.folder / "victim").read_bytes(), VICTIM)
                    if name == "DARVELO.INP":
                        # The staged copy takes the place of the link.
                        self.assertEqual(result.status, 0)
                        self.assertFalse((folder / name).is_symlink())
                        self.assertEqual((folder / name).read_bytes(), table)
                        continue
                    heads = heads_line(2) if name == "darvelo.lis" else b""
                    self.assertEqual(result.console,
                                     console_start(b"table.csv") + heads + failure(75))
                    self.assertEqual(result.status, 75)
                    self.assertEqual(os.readlink(folder / name), target)

    def test_a_link_pointing_nowhere_is_the_output_even_beside_a_case_twin(self):
        # Windows names are case-blind: no twin can stand beside a name there.
        skip_under_wrapper("case twins")
        table = b"Name;Ort\r\n1;2\r\n"
        for name in OUTPUT_NAMES:
            twin = name.swapcase()
            with self.subTest(link=name, twin=twin):
                self.new_scratch()
                self.scratch.write(twin, VICTIM)
                self.scratch.write("DARVELO.INP", table)
                os.symlink("nowhere", self.scratch.folder / name)
                result = self.run_darvelo()
                heads = heads_line(2) if name == "darvelo.lis" else b""
                self.assertEqual(result.console, BANNER + heads + failure(75))
                self.assertEqual(result.status, 75)
                self.assertEqual((self.scratch.folder / twin).read_bytes(), VICTIM)
                self.assertEqual(os.readlink(self.scratch.folder / name), "nowhere")
                self.assertFalse((self.scratch.folder / "nowhere").exists())
        # Without staging, a work input file that points nowhere is missing.
        self.new_scratch()
        os.symlink("nowhere", self.scratch.folder / "DARVELO.INP")
        self.assertEqual(self.run_darvelo().status, 53)

    def test_output_files_that_another_name_shares_are_not_cut(self):
        table = b"Name;Ort\r\n1;2\r\n"
        for name in OUTPUT_NAMES:
            with self.subTest(link=name):
                self.new_scratch()
                victim = self.scratch.write("victim", VICTIM)
                folder = self.scratch.folder / "work"
                self.scratch.write("work/table.csv", table)
                os.link(victim, folder / name)
                result = self.run_darvelo("table.csv", cwd=folder)
                heads = heads_line(2) if name == "darvelo.lis" else b""
                self.assertEqual(result.console, console_start(b"table.csv") + heads + failure(75))
                self.assertEqual(result.status, 75)
                self.assertEqual(victim.read_bytes(), VICTIM)
                self.assertTrue((folder / name).samefile(victim))
        # The staged copy takes the place of a shared work input file.
        self.new_scratch()
        victim = self.scratch.write("victim", VICTIM)
        self.scratch.write("work/table.csv", table)
        os.link(victim, self.scratch.folder / "work" / "DARVELO.INP")
        self.assertEqual(self.run_darvelo("table.csv", cwd=self.scratch.folder / "work").status, 0)
        self.assertEqual(victim.read_bytes(), VICTIM)


if __name__ == "__main__":
    unittest.main()
