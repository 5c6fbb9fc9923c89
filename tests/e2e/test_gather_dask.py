"""Beyond one machine: the README's Dask recipe (examples/darvelo_dask.py) on a real
cluster on this machine, a scheduler and two workers on the loopback address, one task
per shard running darvelo --each --json; one darvelo --each --json over the shards'
documents then gives the document that darvelo --each --json gives over all the tables
at once, over the shared real tables and 200 generated ones."""

import json
import os
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

from harness import BINARY, REAL_TABLES, E2ETestCase, skip_under_wrapper

RECIPE = Path(__file__).resolve().parents[2] / "examples" / "darvelo_dask.py"
SCHEDULER = shutil.which("dask-scheduler")
WORKER = shutil.which("dask-worker")


def dask_python():
    """The interpreter Debian's python3-distributed runs under (its scripts name it),
    or None when it is not installed."""
    if not (SCHEDULER and WORKER):
        return None
    line = Path(SCHEDULER).read_bytes().split(b"\n", 1)[0]
    return line[2:].decode().strip() if line.startswith(b"#!") else sys.executable


# The generated tables: one header and its drifts (a rename, a name in other case, a
# column more, a column less), a few rows each, in two folders, so that the set has
# several groups and the walk goes into a subfolder.
HEADER = [b"Kundennummer", b"Name", b"Stra\xc3\x9fe", b"PLZ", b"Ort"]


def generated_table(k: int) -> bytes:
    header = list(HEADER)
    width = len(header)
    if k % 10 == 1:
        header[2] = b"Strasse"
    elif k % 10 == 2:
        header[3] = b"plz"
    elif k % 10 == 3:
        header.append(b"Telefon")
        width += 1
    elif k % 10 == 4:
        header.pop()
        width -= 1
    rows = [b";".join(b"%d" % (k * 7 + r * c) if (r + c) % 4 else b"" for c in range(width))
            for r in range(1, 4 + k % 5)]
    return b"\r\n".join([b";".join(header), *rows]) + b"\r\n"


class Cluster:
    """A Dask scheduler and two worker processes of one thread each, on 127.0.0.1 only;
    stop() ends them."""

    def __init__(self, python: str, folder: Path):
        self.file = folder / "scheduler.json"
        loopback = ["--host", "127.0.0.1", "--no-dashboard"]
        self.processes = [subprocess.Popen(
            [python, SCHEDULER, "--scheduler-file", str(self.file), "--port", "0", *loopback],
            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
        deadline = time.monotonic() + 60
        while not self.file.exists():
            if time.monotonic() > deadline or self.processes[0].poll() is not None:
                self.stop()
                raise RuntimeError("the Dask scheduler did not start")
            time.sleep(0.1)
        self.processes.append(subprocess.Popen(
            [python, WORKER, "--scheduler-file", str(self.file), "--nworkers", "2",
             "--nthreads", "1", "--local-directory", str(folder), *loopback],
            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


class DaskGatheringTest(E2ETestCase):
    def setUp(self):
        skip_under_wrapper("a Dask cluster beside the Windows build")
        self.python = dask_python()
        if not self.python:
            self.skipTest("no python3-distributed here (tools/needs.sh installs it)")
        if not REAL_TABLES.is_dir():
            self.skipTest(f"no shared data folder at {REAL_TABLES} (DARVELO_SHARED)")
        super().setUp()

    def whole_set(self, *paths) -> dict:
        done = subprocess.run([BINARY, "--each", "--json", *map(str, paths)],
                              cwd=self.scratch.folder, stdout=subprocess.PIPE)
        self.assertIn(done.returncode, (0, 1))
        return json.loads(done.stdout)

    def test_shards_on_a_local_cluster_gather_into_the_whole_set(self):
        folder = self.scratch.folder
        generated = folder / "generated"
        for k in range(200):
            part = generated / ("2024" if k < 120 else "2025")
            part.mkdir(parents=True, exist_ok=True)
            (part / ("export-%03d.csv" % k)).write_bytes(generated_table(k))
        whole = self.whole_set(REAL_TABLES, generated)
        self.assertEqual(whole["totals"]["tables"],
                         len(list(REAL_TABLES.glob("*.csv"))) + 200)
        self.assertGreaterEqual(whole["totals"]["headers"], 5)

        cluster = Cluster(self.python, folder)
        try:
            done = subprocess.run([self.python, str(RECIPE), str(cluster.file), "shards", "7",
                                   str(REAL_TABLES), str(generated)],
                                  cwd=folder, env={**os.environ, "DARVELO": BINARY},
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
        finally:
            cluster.stop()
        self.assertIn(done.returncode, (0, 1), done.stderr.decode(errors="replace"))
        self.assertEqual(done.returncode, whole["status"])
        shards = sorted((folder / "shards").iterdir())
        self.assertEqual([shard.name for shard in shards],
                         ["shard-%04d.json" % k for k in range(1, 8)])
        for shard in shards:
            self.assertEqual(json.loads(shard.read_bytes())["kind"], "set")
        self.assertEqual(self.whole_set(folder / "shards"), whole)


if __name__ == "__main__":
    unittest.main()
