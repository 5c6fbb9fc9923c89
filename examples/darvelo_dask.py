"""Checks a set of tables on a Dask cluster: the tables are cut into shards, one task
per shard runs darvelo --each --json over it on whichever worker takes it, and the
shards' documents land in OUT as shard-0001.json, shard-0002.json, ... One
darvelo --each --json OUT then gathers them into the document of the whole set.

    python3 darvelo_dask.py SCHEDULER OUT SHARDS PATH...

SCHEDULER is the scheduler's address (tcp://host:8786) or the file its
--scheduler-file wrote; SHARDS the number of tasks; PATH the tables and folders, as
darvelo --each takes them. Each worker needs darvelo (DARVELO names it, else the one
on the PATH) and the tables at the same paths, as on a shared file system. Exits with
the highest status of the shards' runs (0, or 1 when a table failed).
"""

import os
import subprocess
import sys
from pathlib import Path

from distributed import Client

TABLE_ENDINGS = {".csv", ".tsv", ".tab", ".psv", ".txt"}


def tables_of(path: str):
    """The tables of a path as darvelo --each finds them: a file as it is; a folder's
    files with a table's ending in any letter case, walked in byte order of the names,
    links to files followed and links to folders not."""
    if not os.path.isdir(path):
        yield path
        return
    with os.scandir(path) as scan:
        entries = sorted(scan, key=lambda entry: os.fsencode(entry.name))
    for entry in entries:
        if entry.is_dir(follow_symlinks=False):
            yield from tables_of(entry.path)
        elif entry.is_file() and os.path.splitext(entry.name)[1].lower() in TABLE_ENDINGS:
            yield entry.path


def check_shard(darvelo: str, tables: list) -> tuple:
    """Runs on a worker: darvelo --each --json over the shard's tables, handed over as
    a path list on standard input. Returns the exit status and the document."""
    paths = b"".join(os.fsencode(table) + b"\n" for table in tables)
    done = subprocess.run([darvelo, "--each", "--json", "-"], input=paths,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode not in (0, 1):
        raise RuntimeError("darvelo ended with %d: %s" % (done.returncode, done.stderr.decode()))
    return done.returncode, done.stdout


def main():
    scheduler, out, shards, *paths = sys.argv[1:]
    tables = [table for path in paths for table in tables_of(path)]
    count = max(1, min(int(shards), len(tables)))
    size = -(-len(tables) // count)
    darvelo = os.environ.get("DARVELO", "darvelo")
    client = Client(scheduler_file=scheduler) if os.path.isfile(scheduler) else Client(scheduler)
    try:
        futures = [client.submit(check_shard, darvelo, tables[k:k + size], pure=False)
                   for k in range(0, len(tables), size)]
        Path(out).mkdir(parents=True, exist_ok=True)
        status = 0
        for number, future in enumerate(futures, 1):
            shard_status, document = future.result()
            Path(out, "shard-%04d.json" % number).write_bytes(document)
            status = max(status, shard_status)
    finally:
        client.close()
    sys.exit(status)


if __name__ == "__main__":
    main()
