"""Measures the Release darvelo (built by bench/run.sh) and prints one table: its
throughput and the goal ratios against the limits and peers that ../shared/bench/
peers.sh measures on the same table in the same run, the widest headers, the peak
memory of a small and a large table, and the micro-benchmarks.

Every darvelo run is checked: exit status 0 and, for generated tables, the counts
in DARVELO.STA equal to the generator's.
"""

import argparse
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

MB = 1e6


def parse_args():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--top", type=Path, required=True, help="the repository")
    ap.add_argument("--smoke", action="store_true",
                    help="small sizes, one run each, no DuckDB: checks the chain in seconds")
    ap.add_argument("--size", help="main table size, as peers.sh takes it (default 1G)")
    ap.add_argument("--small", help="small table of the memory comparison (default 100M)")
    ap.add_argument("--big", help="large table of the memory comparison (default 4G)")
    ap.add_argument("--widths", help="further column counts at the main size (default 5,200,2000)")
    ap.add_argument("--runs", type=int, help="timed runs per figure (default 5)")
    ap.add_argument("--work", type=Path, help="scratch folder, kept for later runs (default build/bench)")
    ap.add_argument("--no-duckdb", action="store_true", help="do not install DuckDB from npm")
    ap.add_argument("--clone", action="store_true",
                    help="also stage the main table on a loop-mounted XFS image (as root)")
    ap.add_argument("--darvelo", type=Path, help="measure this binary instead of the build")
    a = ap.parse_args()
    smoke = {"size": "8M", "small": "4M", "big": "32M", "widths": "5,200", "runs": 1}
    full = {"size": "1G", "small": "100M", "big": "4G", "widths": "5,200,2000", "runs": 5}
    for key, value in (smoke if a.smoke else full).items():
        if getattr(a, key) is None:
            setattr(a, key, value)
    a.work = (a.work or a.top / "build" / ("bench-smoke" if a.smoke else "bench")).resolve()
    return a


def run_checked(cmd, cwd, stdout=subprocess.DEVNULL):
    done = subprocess.run(cmd, cwd=cwd, stdout=stdout, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit("bench: %s in %s ended with %d: %s" % (" ".join(map(str, cmd)), cwd,
                                                      done.returncode, done.stderr[-300:]))


def timed(cmd, cwd, runs, prepare=None, console="console.txt"):
    """Median wall and CPU seconds (user + system, all threads) of `runs` runs."""
    walls, cpus = [], []
    for _ in range(runs):
        if prepare:
            prepare()
        with open(Path(cwd) / console, "wb") as out:
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.perf_counter()
            run_checked(cmd, cwd, out)
            walls.append(time.perf_counter() - start)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    return statistics.median(walls), statistics.median(cpus)


def timed_in_turns(cmd, cwd, limit, runs):
    """Median wall seconds of `cmd`, and the limit's MB/s, the two taken in turns: on a
    shared machine the speed of a core changes from minute to minute, and a ratio of
    figures taken minutes apart shows that change more than the program's. `limit` is
    (command, table, MB/s measured earlier); without the command, that MB/s is given."""
    command, table, earlier = limit
    if command is None:
        return timed(cmd, cwd, runs)[0], earlier
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(timed(cmd, cwd, 1)[0])
        start = time.perf_counter()
        run_checked(command, cwd)
        theirs.append(time.perf_counter() - start)
    return statistics.median(ours), table.stat().st_size / MB / statistics.median(theirs)


def generate(gen, path, *options):
    """A seeded table with its expected counts beside it, made again only when the
    options change."""
    stamp = path.with_suffix(".options")
    wanted = " ".join(options)
    if path.exists() and stamp.exists() and stamp.read_text() == wanted:
        return
    subprocess.run([sys.executable, gen, str(path), "--seed", "1", "--quiet",
                    "--expect", str(path.with_suffix(".expect")), *options], check=True)
    stamp.write_text(wanted)


def counts_match(folder, expect):
    lines = (folder / "DARVELO.STA").read_bytes().split(b"\r\n")[2:]
    got = [int(line.split(b" ")[-1].lstrip(b"%")) for line in lines if line]
    return got == [int(x) for x in expect.read_text().split()]


def settle_in_cache(path):
    """Drops the file's pages from the page cache and reads it once in order, as a table
    read from disk is: so every timed table sits in the cache in the same form. Parts of
    a table paged out meanwhile (some machines page out what was not used for a while)
    come back in small pages, which every reader, and a mapping most, reads more slowly."""
    with open(path, "rb", buffering=0) as table:
        os.posix_fadvise(table.fileno(), 0, 0, os.POSIX_FADV_DONTNEED)
        while table.read(1 << 24):
            pass


def staged(folder, table):
    """A run folder whose DARVELO.INP is `table` (a hard link: no copy is timed), with
    the table settled in the page cache."""
    folder.mkdir(parents=True, exist_ok=True)
    inp = folder / "DARVELO.INP"
    if not (inp.exists() and os.path.samefile(inp, table)):
        inp.unlink(missing_ok=True)
        os.link(table, inp)
    settle_in_cache(inp)
    return folder


def lf_twin(table):
    """The table with every CR LF turned into LF, made again only when the table is newer;
    written in large blocks, as the generator writes, so that both read alike from the
    page cache."""
    twin = table.with_name(table.stem + ".lf.csv")
    if twin.exists() and twin.stat().st_mtime >= table.stat().st_mtime:
        return twin
    chunk = 1 << 26
    with open(table, "rb") as source, open(twin, "wb") as out:
        carry = b""
        while block := source.read(chunk):
            block = carry + block
            carry = b"\r" if block.endswith(b"\r") else b""
            out.write(block[:len(block) - len(carry)].replace(b"\r\n", b"\n"))
        out.write(carry)
    return twin


def shares_all_blocks(path):
    """Whether every extent of the file is shared with another file (filefrag's flags)."""
    done = subprocess.run(["filefrag", "-v", str(path)], capture_output=True, text=True)
    extents = [line for line in done.stdout.splitlines() if re.match(r"\s*\d+:", line)]
    return done.returncode == 0 and extents and all("shared" in line for line in extents)


def clone_rows(a, darvelo, main_table, expect, table):
    """Goal 4: the staging on a file system that clones, a loop-mounted XFS image."""
    label = "4c with an argument on XFS (clone), over the run without one"
    if os.geteuid() != 0 or shutil.which("mkfs.xfs") is None:
        table.note("%s: skipped, needs root and mkfs.xfs" % label)
        return
    image, mount = a.work / "clone.img", a.work / "clone"
    size = main_table.stat().st_size
    image.unlink(missing_ok=True)
    mount.mkdir(exist_ok=True)
    with open(image, "wb") as disk:
        disk.truncate(3 * size + (1 << 30))
    for command in (["mkfs.xfs", "-q", "-m", "reflink=1", str(image)],
                    ["mount", "-o", "loop", str(image), str(mount)]):
        if subprocess.run(command, capture_output=True).returncode != 0:
            table.note("%s: skipped, %s failed" % (label, command[0]))
            image.unlink(missing_ok=True)
            return
    try:
        source = mount / "table.csv"
        shutil.copyfile(main_table, source)
        present, again = mount / "present", mount / "again"
        present.mkdir()
        again.mkdir()
        os.link(source, present / "DARVELO.INP")
        run_checked([str(darvelo), "../table.csv"], again)
        # Runs of some 50 ms: taken in turns, three times as many, so that a change of
        # the machine's load hits both alike.
        withs, withouts = [], []
        for _ in range(3 * a.runs):
            withs.append(timed([str(darvelo), "../table.csv"], again, 1)[0])
            withouts.append(timed([str(darvelo)], present, 1)[0])
        with_argument, without = statistics.median(withs), statistics.median(withouts)
        ok = counts_match(present, expect) and counts_match(again, expect)
        clone = shares_all_blocks(again / "DARVELO.INP")
        table.row(label + ("" if ok else " (COUNTS DIFFER)"),
                  "%.3f / %.3f s" % (with_argument, without), "<= 1.1",
                  with_argument / without, with_argument / without <= 1.1)
        table.row("  the staged DARVELO.INP shares all its blocks (a clone)",
                  "yes" if clone else "NO", "yes", None, clone)
    finally:
        subprocess.run(["umount", str(mount)], capture_output=True)
        image.unlink(missing_ok=True)


def page_rows(a, darvelo, folder, prepare, table):
    """--html on the widest header: what writing the page adds to the run (the runs with
    and without it taken in turns), and how long headless Chromium takes to open the
    page (the tests' DevTools driver)."""
    plain, paged = [], []
    for _ in range(a.runs):
        plain.append(timed([str(darvelo)], folder, 1, prepare=prepare)[0])
        paged.append(timed([str(darvelo), "--html=page.html"], folder, 1, prepare=prepare)[0])
    page = folder / "page.html"
    added = statistics.median(paged) - statistics.median(plain)
    table.row("4 --html page of 16,383 names (%s bytes): added"
              % format(page.stat().st_size, ","), "%.3f s" % added, "< 0.5 s", None, added < 0.5)
    sys.path.insert(0, str(a.top / "tests" / "e2e"))
    import browser
    if browser.MISSING:
        table.row("  the page opened in headless Chromium", "not measured", "< 3 s", None, None)
        return
    chromium = browser.Browser()
    try:
        seconds = statistics.median(chromium.open(page).seconds for _ in range(a.runs))
    finally:
        chromium.close()
    table.row("  the page opened in headless Chromium", "%.2f s" % seconds, "< 3 s", None,
              seconds < 3)


def duckdb_module(a):
    """The path of @duckdb/node-api as peers.sh installed it; None without it."""
    node_dir = a.work / "peers" / "duckdb-node"
    if not (node_dir / "node_modules" / "@duckdb" / "node-api").exists():
        return None
    return subprocess.run(["node", "-p", "require.resolve('@duckdb/node-api')"], cwd=node_dir,
                          capture_output=True, text=True).stdout.strip()


def duckdb_quoted_mbs(a, table, runs):
    """DuckDB's MB/s on the quoted table, as a user's quoted reading; None without it."""
    module = duckdb_module(a)
    if module is None:
        return None
    # DuckDB reads UTF-8: the table's code page 437 bytes get a transcoded copy.
    utf8 = table.with_name(table.stem + ".utf8.csv")
    if not utf8.exists() or utf8.stat().st_mtime < table.stat().st_mtime:
        with open(table, "rb") as source, open(utf8, "wb") as out:
            subprocess.run(["iconv", "-f", "CP437", "-t", "UTF-8"], stdin=source, stdout=out,
                           check=True)
    script = Path(__file__).resolve().parent / "duckdb_quoted.cjs"
    columns = table.open("rb").readline().count(b";") + 1
    wall, _ = timed(["env", "DDB_NODE=" + module, "node", str(script), str(utf8), str(columns)],
                    table.parent, runs)
    return table.stat().st_size / MB / wall


def dialect_rows(a, gen, darvelo, table):
    """Goal 8: another separator costs nothing, quoted fields keep the fast paths, and so
    do another quote mark and backslash escapes (against the quoted table of "")."""
    folder = a.work / "dialects"
    folder.mkdir(exist_ok=True)
    tables = {"plain": (), "comma": ("--sep", ","), "quoted": ("--quoted",),
              "apostrophe": ("--quoted", "--quote", "'"),
              "escaped": ("--quoted", "--escape", "\\")}
    for name, options in tables.items():
        generate(gen, folder / (name + ".csv"), "--size", a.size, *options)
    # (name, table, the run's option words)
    runs = [("plain", "plain", ()), ("comma", "comma", ("--sep=,",)),
            ("quoted", "quoted", ("--quotes",)), ("plain --quotes", "plain", ("--quotes",)),
            ("apostrophe", "apostrophe", ("--quotes='",)),
            ("escaped", "escaped", ("--escape=\\",)),
            ("plain --auto", "plain", ("--auto",)), ("quoted --auto", "quoted", ("--auto",))]
    folders = {label: staged(folder / ("run-" + label.replace(" ", "")), folder / (name + ".csv"))
               for label, name, _ in runs}
    # The runs in turns, as the speed of a shared machine's core drifts.
    mbs, ok = {}, True
    for cores, pin in (("one", ["taskset", "-c", "0"]), ("all", [])):
        walls = {label: [] for label, _, _ in runs}
        for _ in range(a.runs):
            for label, _, words in runs:
                walls[label].append(timed([*pin, str(darvelo), *words], folders[label], 1)[0])
        for label, name, _ in runs:
            size = (folder / (name + ".csv")).stat().st_size
            mbs[label, cores] = size / MB / statistics.median(walls[label])
    for label, name, _ in runs:
        ok = ok and counts_match(folders[label], folder / (name + ".expect"))
    table.note("counts of the dialect runs equal the generator's: %s" % ("yes" if ok else "NO"))
    for cores in ("one", "all"):
        where = "one core" if cores == "one" else "all cores"
        plain = mbs["plain", cores]
        for label, goal, bound in (("comma", "--sep=, on its ',' twin", 0.95),
                                   ("quoted", "--quotes, every value quoted", 0.5),
                                   ("plain --quotes", "--quotes on the plain table", 0.8)):
            ratio = mbs[label, cores] / plain
            table.row("8 %s, %s" % (goal, where), "%.0f MB/s" % mbs[label, cores],
                      ">= %.2f plain" % bound, ratio, ratio >= bound)
        table.row("  plain table, %s" % where, "%.0f MB/s" % plain)
        quoted = mbs["quoted", cores]
        for label, goal, bound in (("apostrophe", "--quotes=' on the ' twin", 0.95),
                                   ("escaped", "--escape=\\ on the \\\" twin", 0.5)):
            ratio = mbs[label, cores] / quoted
            table.row("8 %s, %s" % (goal, where), "%.0f MB/s" % mbs[label, cores],
                      ">= %.2f quoted" % bound, ratio, ratio >= bound)
        # --auto reads the first 256 KiB once more, then as the words it finds: none on the
        # plain table, --quotes on the quoted one (the counts above check the reading).
        for label, words in (("plain --auto", "plain"), ("quoted --auto", "quoted")):
            ratio = mbs[words, cores] / mbs[label, cores]
            table.row("6 --auto on the %s table over its words, %s" % (words, where),
                      "%.0f MB/s" % mbs[label, cores], "<= 1.05x", ratio, ratio <= 1.05)
    if a.smoke or a.no_duckdb:
        return
    duck = duckdb_quoted_mbs(a, folder / "quoted.csv", a.runs)
    table.row("  DuckDB on the quoted table, all threads",
              "%.0f MB/s" % duck if duck else "not measured", "",
              mbs["quoted", "all"] / duck if duck else None)


# The drifts planted in a set of small tables, by the table's number modulo 20: the
# others keep the generator's header.
DRIFTS = {1: "renamed", 2: "case", 3: "added", 4: "dropped"}


def drifted(data, drift):
    """A table's bytes (CR LF lines, ";" fields) with its header drifted so: its third
    name renamed, its second upper-cased, a column added (empty in every row) or its
    last column dropped."""
    lines = data.split(b"\r\n")
    header = lines[0].split(b";")
    rows = lines[1:]
    if drift == "renamed":
        header[2] += b"_neu"
    elif drift == "case":
        header[1] = header[1].upper()
    elif drift == "added":
        header.append(b"Zusatz")
        rows = [row + b";" if row else row for row in rows]
    elif drift == "dropped":
        header.pop()
        rows = [row.rsplit(b";", 1)[0] if row else row for row in rows]
    return b"\r\n".join([b";".join(header), *rows])


def small_set(gen, folder, count):
    """`count` tables of about 20 KB, UTF-8, drawn from eight generated ones, a fifth of
    them drifted; made again only when the count changes."""
    stamp = folder / "count"
    if stamp.exists() and stamp.read_text() == str(count):
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    bases = []
    for seed in range(1, 9):
        base = folder.parent / ("base%d.csv" % seed)
        subprocess.run([sys.executable, gen, str(base), "--size", "20K", "--seed", str(seed),
                        "--quiet"], check=True)
        bases.append(base.read_bytes().decode("cp437").encode("utf-8"))
        base.unlink()
    for k in range(count):
        data = bases[k % len(bases)]
        drift = DRIFTS.get(k % 20)
        (folder / ("t%06d.csv" % k)).write_bytes(drifted(data, drift) if drift else data)
    stamp.write_text(str(count))
    return folder


def linked_set(source, folder, count):
    """`count` hard links to the tables of `source`, in turn: a large set of small
    tables that takes no more disk."""
    stamp = folder / "count"
    if stamp.exists() and stamp.read_text() == str(count):
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    tables = sorted(source.glob("*.csv"))
    for k in range(count):
        os.link(tables[k % len(tables)], folder / ("t%06d.csv" % k))
    stamp.write_text(str(count))
    return folder


def set_document(folder, name="set.json"):
    return json.loads((folder / name).read_text(encoding="utf-8"))


def xargs_recipe(darvelo, tables):
    """The README's recipe of single runs: one folder per table, the runs in parallel,
    the documents gathered by jq."""
    return ["sh", "-c", 'find "$1" -name "*.csv" -print0 | xargs -0 -P "$(nproc)" -I{} sh -c '
            '\'mkdir -p "checks/${1##*/}" && cd "checks/${1##*/}" && "$0" --json -- "$1" '
            '> result.json\' "$2" {} && jq -s . checks/*/result.json > results.json',
            "sh", str(tables), str(darvelo)]


def set_rows(a, gen, darvelo, table):
    """Goal 10: --each over 10,000 small tables against the README's xargs recipe of
    single runs and against DuckDB reading the same files' headers; 16 large tables
    against the single run's scan rate over the same bytes; the peak memory over
    100,000 small tables."""
    work = a.work / "sets"
    count = 200 if a.smoke else 10000
    tables = small_set(gen, work / "small", count)
    run = work / "run"
    run.mkdir(parents=True, exist_ok=True)
    each = {}
    for label, words in (("words", []), ("auto", ["--auto"])):
        each[label] = timed([str(darvelo), "--each", "--json", *words, str(tables)], run, a.runs,
                            console="set-%s.json" % label)[0]
        totals = set_document(run, "set-%s.json" % label)["totals"]
        ok = totals == {"tables": count, "headers": 1 + len(DRIFTS),
                        "changes": totals["changes"], "failed": 0}
        table.note("%s over %d small tables: %d headers, %d changes%s"
                   % (" ".join(["--each", *words]), count, totals["headers"],
                      totals["changes"], "" if ok else " (WRONG TOTALS)"))

    def clear_checks():
        shutil.rmtree(run / "checks", ignore_errors=True)
    xargs, _ = timed(xargs_recipe(darvelo, tables), run, a.runs, prepare=clear_checks)
    ratio = xargs / each["words"]
    table.row("10 --each, %s small tables, vs the xargs recipe" % format(count, ","),
              "%.3f s" % each["words"], ">= 5x xargs", ratio, ratio >= 5)
    table.row("  the README's xargs recipe, -P %d, with jq -s" % os.cpu_count(), "%.3f s" % xargs)
    table.row("  --each --auto", "%.3f s" % each["auto"], "", xargs / each["auto"])
    module = None if a.smoke or a.no_duckdb else duckdb_module(a)
    if module:
        script = Path(__file__).resolve().parent / "duckdb_headers.cjs"
        duck_command = ["env", "DDB_NODE=" + module, "node", str(script), str(tables)]
        duck, _ = timed(duck_command, run, a.runs)
        duck_mb = peak_rss_mb(duck_command, run)
        for label, goal in (("words", 10), ("auto", 5)):
            ratio = duck / each[label]
            table.row("10 --each%s vs DuckDB's headers (union_by_name)"
                      % (" --auto" if label == "auto" else ""), "%.3f s" % each[label],
                      ">= %dx DuckDB" % goal, ratio, ratio >= goal)
        table.row("  DuckDB DESCRIBE read_csv(*.csv, union_by_name), peak", "%.3f s, %.0f MB"
                  % (duck, duck_mb))
    else:
        table.row("10 --each vs DuckDB's headers (union_by_name)", "not measured", ">= 10x")

    # Large tables: hard links to one generated table, read by the parallel scan, each
    # against the single run over that table with all cores (DARVELO.INP present).
    big_count, big_size = (4, "4M") if a.smoke else (16, "256M")
    big = work / "big"
    big.mkdir(exist_ok=True)
    generate(gen, big / "table.csv", "--size", big_size)
    large = work / "large"
    large.mkdir(exist_ok=True)
    for k in range(big_count):
        link = large / ("t%02d.csv" % k)
        if not link.exists():
            os.link(big / "table.csv", link)
    settle_in_cache(big / "table.csv")
    single = staged(work / "single", big / "table.csv")
    walls = {"each": [], "single": []}
    for _ in range(a.runs):
        walls["each"].append(timed([str(darvelo), "--each", "--json", str(large)], run, 1,
                                   console="large.json")[0])
        walls["single"].append(timed([str(darvelo)], single, 1)[0])
    size = (big / "table.csv").stat().st_size
    each_mbs = big_count * size / MB / statistics.median(walls["each"])
    single_mbs = size / MB / statistics.median(walls["single"])
    ok = all(t["dataRows"] == set_document(run, "large.json")["tables"][0]["dataRows"]
             for t in set_document(run, "large.json")["tables"])
    table.row("10 --each, %d tables of %s%s" % (big_count, big_size, "" if ok else
                                                " (COUNTS DIFFER)"),
              "%.0f MB/s" % each_mbs, ">= 0.8 single", each_mbs / single_mbs,
              ok and each_mbs / single_mbs >= 0.8)
    table.row("  the single run over one of them, all cores", "%.0f MB/s" % single_mbs)

    many_count = 2000 if a.smoke else 100000
    many = linked_set(tables, work / "many", many_count)
    peak = peak_rss_mb([str(darvelo), "--each", "--json", str(many)], run)
    table.row("10 peak memory, --each over %s small tables" % format(many_count, ","),
              "%.0f MB" % peak, "<= 200 MB", None, peak <= 200)


def memory_by_kind_rows(a, darvelo, main_table, table):
    """The peak memory of each kind of run on the main table. The staging copy maps the
    windows of DARVELO.INP it fills, on up to 8 threads: their page-cache pages count as
    resident while they are mapped, though they are the file's and no memory of ours."""
    folder = a.work / "memory-kinds"
    for label, pin in (("all cores", []), ("one core", ["taskset", "-c", "0"])):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
        run = pin + [str(darvelo)]
        fresh = peak_rss_mb(run + [str(main_table)], folder)
        over = peak_rss_mb(run + [str(main_table)], folder)  # the files of the run before
        present = peak_rss_mb(run, folder)
        piped = peak_rss_mb(["sh", "-c", 'cat "$0" | "$@" -', str(main_table), *run], folder)
        table.row("5 peak memory, %s table, %s: fresh folder / over old files / DARVELO.INP "
                  "present / from a pipe" % (a.size, label),
                  "%.1f / %.1f / %.1f / %.1f MB" % (fresh, over, present, piped), "", None)
    shutil.rmtree(folder, ignore_errors=True)


def peak_rss_mb(command, folder):
    done = subprocess.run(["/usr/bin/time", "-v", *command], cwd=folder, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit("bench: darvelo in %s ended with %d" % (folder, done.returncode))
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr).group(1)) / 1024


def peers_rows(a, shared, darvelo):
    """Runs peers.sh on the main table and returns its rows by name."""
    work = a.work / "peers"
    cmd = ["bash", str(shared / "peers.sh"), a.size, "--darvelo", str(darvelo), "--work", str(work),
           "--runs", str(a.runs)]
    if a.smoke:
        cmd += ["--only", "limits,awk,darvelo"]
    elif (work / "duckdb-node" / "node_modules" / "@duckdb" / "node-api").exists():
        cmd += ["--duckdb-node", str(work / "duckdb-node")]
    elif not a.no_duckdb:
        cmd += ["--install-duckdb"]
    log = a.work / "peers.log"
    with open(log, "w") as out:
        if subprocess.run(cmd, stdout=out, stderr=subprocess.STDOUT).returncode != 0:
            sys.exit("bench: peers.sh failed, see %s" % log)
    rows = {}
    for line in open(work / "results.tsv", encoding="utf-8", errors="replace"):
        f = line.rstrip("\n").split("\t")
        if f[0] == "row":
            rows[f[1]] = {"mbs": float(f[3]), "secs": float(f[6]), "verdict": f[7]}
    return rows, work / "fast.csv"


def best(rows, prefix, contains=""):
    found = [r["mbs"] for name, r in rows.items() if name.startswith(prefix) and contains in name]
    return max(found) if found else None


def micro_benchmarks(a, binary):
    out = a.work / "micro.json"
    cmd = [str(binary), "--benchmark_out=%s" % out, "--benchmark_out_format=json"]
    if a.smoke:
        cmd.append("--benchmark_min_time=0.01")
    with open(a.work / "micro.txt", "w") as table:
        subprocess.run(cmd, cwd=a.work, stdout=subprocess.DEVNULL, stderr=table, check=True)
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}
    return {b["name"]: {"cpu": b["cpu_time"] * unit[b["time_unit"]],
                        "mbs": b.get("bytes_per_second", 0) / MB,
                        "findings": b.get("findings")}
            for b in json.load(open(out))["benchmarks"]}


def pipe_rows(a, darvelo, main_table, table):
    """Goal 9: the staging from a pipe (cat T | darvelo -) against cat T | cat > file of
    the same bytes, taken in turns, each in an emptied folder. T is the main table under
    a header of one name and a row of two values, so the run stops with 9 at line 2 as
    soon as it is staged: its time is the staging's."""
    work = a.work / "pipe"
    folder = work / "run"
    folder.mkdir(parents=True, exist_ok=True)
    piped = work / "table.csv"
    if not piped.exists() or piped.stat().st_mtime < main_table.stat().st_mtime:
        with open(main_table, "rb") as source, open(piped, "wb") as out:
            out.write(b"x\r\n1;2\r\n")
            shutil.copyfileobj(source, out, 1 << 24)
    settle_in_cache(piped)
    commands = {"cat": ["sh", "-c", 'cat "$0" | cat > copy.bin', str(piped)],
                "darvelo": ["sh", "-c", 'cat "$0" | "$1" - > console.txt', str(piped),
                            str(darvelo)]}
    walls = {name: [] for name in commands}
    ok = True
    for _ in range(a.runs):
        for name, command in commands.items():
            for old in ("copy.bin", "DARVELO.INP"):
                (folder / old).unlink(missing_ok=True)
            start = time.perf_counter()
            done = subprocess.run(command, cwd=folder, stderr=subprocess.DEVNULL)
            walls[name].append(time.perf_counter() - start)
            ok = ok and done.returncode == (9 if name == "darvelo" else 0)
        ok = ok and (folder / "DARVELO.INP").stat().st_size == piped.stat().st_size
    cat, ours = (statistics.median(walls[name]) for name in ("cat", "darvelo"))
    table.row("9 from a pipe, cat | darvelo - (staging)%s" % ("" if ok else " (WRONG COPY)"),
              "%.3f s" % ours, ">= 0.9 cat>file", cat / ours, ok and cat / ours >= 0.9)
    table.row("  cat | cat > file of the same %.0f MB" % (piped.stat().st_size / MB),
              "%.3f s" % cat)


class Table:
    def __init__(self):
        self.lines = []

    def row(self, figure, value, goal="", ratio=None, met=None):
        ratio_text = "" if ratio is None else "%.2f" % ratio
        met_text = "" if met is None else ("yes" if met else "NO")
        self.lines.append("%-58s %20s %14s %7s %4s" % (figure, value, goal, ratio_text, met_text))

    def note(self, text):
        self.lines.append(text)

    def print(self, heading):
        print(heading)
        head = "%-58s %20s %14s %7s %4s" % ("figure", "value", "goal", "ratio", "met")
        print(head)
        print("-" * len(head))
        for line in self.lines:
            print(line)


def main():
    a = parse_args()
    a.work.mkdir(parents=True, exist_ok=True)
    darvelo = (a.darvelo or a.top / "build" / "release" / "darvelo").resolve()
    micro = a.top / "build" / "release" / "bench" / "darvelo_micro_benchmarks"
    shared = a.top.parent / "shared" / "bench"
    cores = os.cpu_count()
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                  if line.startswith("model name")), "?")
    table = Table()
    size_note = ""
    if not (shared / "gen_table.py").exists() or not (shared / "peers.sh").exists():
        print("bench: no ../shared/bench beside the repository: only the micro-benchmarks run")
    else:
        gen = str(shared / "gen_table.py")
        rows, main_table = peers_rows(a, shared, darvelo)
        expect = main_table.with_suffix(".expect")
        size = main_table.stat().st_size
        size_note = "; main table %.0f MB, 20 columns" % (size / MB)
        lim1 = rows.get("AVX2 one pass (C, 1 thread)", {}).get("mbs")
        limn = best(rows, "AVX2 one pass (C, %d threads)" % cores)
        cp_secs = rows.get("cp (staging copy, new file)", {}).get("secs")
        rm_cp_secs = rows.get("rm old copy + cp (staging over old)", {}).get("secs")

        scan_limit = a.work / "peers" / "scanlimit"
        def limit(threads, earlier, pin=()):
            command = ([*pin, str(scan_limit), "avx2", str(main_table), str(threads)]
                       if scan_limit.exists() else None)
            return command, main_table, earlier
        one_core_limit = limit(1, lim1, ("taskset", "-c", "0"))
        all_core_limit = limit(cores, limn)

        scan = staged(a.work / "scan", main_table)
        one_wall, lim1 = timed_in_turns(["taskset", "-c", "0", str(darvelo)], scan,
                                        one_core_limit, a.runs)
        ok = counts_match(scan, expect)
        all_wall, limn = timed_in_turns([str(darvelo)], scan, all_core_limit, a.runs)
        ok = ok and counts_match(scan, expect)
        fresh = a.work / "fresh"
        def empty_fresh():
            shutil.rmtree(fresh, ignore_errors=True)
            fresh.mkdir()
        source = str(main_table)
        copy_wall, _ = timed([str(darvelo), source], fresh, a.runs, prepare=empty_fresh)
        ok = ok and counts_match(fresh, expect)
        # Every timed run replaces the DARVELO.INP of the run before, as a user's second run.
        again = a.work / "again"
        again.mkdir(exist_ok=True)
        run_checked([str(darvelo), source], again)
        again_wall, _ = timed([str(darvelo), source], again, a.runs)
        ok = ok and counts_match(again, expect)
        table.note("counts of every run equal the generator's: %s" % ("yes" if ok else "NO"))
        one, every = size / MB / one_wall, size / MB / all_wall
        table.row("1 one core (taskset -c 0), DARVELO.INP present", "%.0f MB/s" % one,
                  ">= 0.55 lim1", one / lim1 if lim1 else None, lim1 and one / lim1 >= 0.55)
        table.row("  one-core AVX2 classification limit (lim1), in turns", "%.0f MB/s" % (lim1 or 0))
        table.row("2 all %d cores, DARVELO.INP present" % cores, "%.0f MB/s" % every,
                  ">= 0.75 limN", every / limn if limn else None, limn and every / limn >= 0.75)
        table.row("  all-core AVX2 classification limit (limN), in turns", "%.0f MB/s" % (limn or 0))
        table.row("3 with an argument, fresh folder (staging copy + scan)", "%.3f s" % copy_wall,
                  "<= 1.1 cp", copy_wall / cp_secs if cp_secs else None,
                  cp_secs and copy_wall / cp_secs <= 1.1)
        table.row("  cp of the table into a new file", "%.3f s" % (cp_secs or 0))
        table.row("3 with an argument over an earlier run's files, vs rm + cp",
                  "%.3f s" % again_wall, ">= 1.0 rm+cp",
                  rm_cp_secs / again_wall if rm_cp_secs else None,
                  rm_cp_secs and rm_cp_secs / again_wall >= 1.0)
        table.row("  rm of the old copy + cp (the ratio: its time over ours)",
                  "%.3f s" % (rm_cp_secs or 0))
        if a.clone:
            clone_rows(a, darvelo, main_table, expect, table)
        pipe_rows(a, darvelo, main_table, table)

        # The same rows with LF line ends, read by the LF rules.
        lf_table = lf_twin(main_table)
        lf_scan = staged(a.work / "scan-lf", lf_table)
        lf_one_wall, _ = timed(["taskset", "-c", "0", str(darvelo)], lf_scan, a.runs)
        lf_ok = counts_match(lf_scan, expect)
        lf_all_wall, _ = timed([str(darvelo)], lf_scan, a.runs)
        lf_ok = lf_ok and counts_match(lf_scan, expect)
        lf_size = lf_table.stat().st_size
        lf_one, lf_every = lf_size / MB / lf_one_wall, lf_size / MB / lf_all_wall
        table.row("7 LF twin (%.0f MB), one core%s" % (lf_size / MB, "" if lf_ok else
                                                       " (COUNTS DIFFER)"),
                  "%.0f MB/s" % lf_one, ">= 0.9 of 1", lf_one / one, lf_ok and lf_one / one >= 0.9)
        table.row("  LF twin, all %d cores" % cores, "%.0f MB/s" % lf_every, ">= 0.9 of 2",
                  lf_every / every, lf_ok and lf_every / every >= 0.9)

        for cols, names in ((16383, "16,383 one-byte names"), (8000, "8,000 names of 3-4 bytes")):
            wide = a.work / ("wide%d" % cols)
            wide.mkdir(exist_ok=True)
            generate(gen, wide / "table.csv", "--cols", str(cols), "--rows", "100")
            folder = staged(wide / "run", wide / "table.csv")
            # The old run's hundreds of MB of findings are freed before the clock starts.
            def remove_outputs():
                for name in ("DARVELO.OUT", "DARVELO.STA", "darvelo.lis", "console.txt"):
                    (folder / name).unlink(missing_ok=True)
            wall, cpu = timed([str(darvelo)], folder, a.runs, prepare=remove_outputs)
            findings = int((folder / "console.txt").read_bytes().split(b"\r\n")[-2].split()[0])
            ok = counts_match(folder, wide / "table.expect")
            goal, met = ("< 1 s wall", wall < 1) if cols == 16383 else ("", None)
            table.row("4 whole run, %s, %s findings" % (names, format(findings, ",")),
                      "%.3f s, %.3f s CPU" % (wall, cpu), goal, None, met and ok)
            if cols == 16383:
                page_rows(a, darvelo, folder, remove_outputs, table)

        # Each scanning thread has its read buffer: the all-core peak follows the
        # number of slices a table gets, the one-core peak shows the rest of the run.
        folders = {}
        for label in (a.small, a.big):
            folders[label] = a.work / ("memory-" + label)
            folders[label].mkdir(exist_ok=True)
            generate(gen, folders[label] / "table.csv", "--size", label)
            staged(folders[label] / "run", folders[label] / "table.csv")
        for label, pin in (("all cores", []), ("one core", ["taskset", "-c", "0"])):
            small, big = (peak_rss_mb(pin + [str(darvelo)], folders[which] / "run")
                          for which in (a.small, a.big))
            table.row("5 peak memory, %s vs %s table, %s" % (a.small, a.big, label),
                      "%.1f vs %.1f MB" % (small, big), "+ <= 4 MB", None, big - small <= 4)
        memory_by_kind_rows(a, darvelo, main_table, table)

        duck = best(rows, "duckdb", "%d thr" % cores)
        mawk = best(rows, "mawk")
        table.row("6 all cores vs DuckDB, all %d threads" % cores,
                  "%.0f MB/s" % (duck or 0) if duck else "not measured", ">= 10x",
                  every / duck if duck else None, duck and every / duck >= 10)
        table.row("  all cores vs mawk", "%.0f MB/s" % (mawk or 0) if mawk else "not measured",
                  ">= 30x", every / mawk if mawk else None, mawk and every / mawk >= 30)
        staged_mbs = size / MB / copy_wall
        if duck:
            table.row("  with an argument (copy + scan) vs DuckDB", "%.0f MB/s" % staged_mbs, "",
                      staged_mbs / duck)

        for cols in (int(c) for c in a.widths.split(",") if c):
            folder = a.work / ("width%d" % cols)
            folder.mkdir(exist_ok=True)
            generate(gen, folder / "table.csv", "--size", a.size, "--cols", str(cols))
            run = staged(folder / "run", folder / "table.csv")
            bytes_ = (folder / "table.csv").stat().st_size
            w1, width_lim1 = timed_in_turns(["taskset", "-c", "0", str(darvelo)], run,
                                            one_core_limit, a.runs)
            wn, width_limn = timed_in_turns([str(darvelo)], run, all_core_limit, a.runs)
            ok = counts_match(run, folder / "table.expect")
            one_ratio = bytes_ / MB / w1 / width_lim1 if width_lim1 else None
            table.row("1 %d columns, one core%s" % (cols, "" if ok else " (COUNTS DIFFER)"),
                      "%.0f MB/s" % (bytes_ / MB / w1), ">= 0.45 lim1", one_ratio,
                      one_ratio and one_ratio >= 0.45)
            table.row("  %d columns, all cores" % cols, "%.0f MB/s" % (bytes_ / MB / wn), "",
                      bytes_ / MB / wn / width_limn if width_limn else None)

        dialect_rows(a, gen, darvelo, table)
        set_rows(a, gen, darvelo, table)

    results = micro_benchmarks(a, micro)
    for name, label in (("lineReader/20", "micro: line reader, 20 columns"),
                        ("fieldSplitter/20", "micro: field splitter, 20 columns"),
                        ("fieldSplitter/16383", "micro: field splitter, 16,383 columns")):
        table.row(label, "%.0f MB/s" % results[name]["mbs"])
    # The block path by separator, in memory on one thread: what another separator costs
    # the scan, page-cache effects aside. ":" is held apart from the AVX2 byte sets.
    semicolon, comma, colon = (results["blockScan/%d" % ord(c)]["mbs"] for c in ";,:")
    table.row("7 micro: block scan, ',' over ';' (%.0f MB/s)" % semicolon, "%.0f MB/s" % comma,
              ">= 0.95", comma / semicolon, comma / semicolon >= 0.95)
    table.row("  micro: block scan, ':' over ';'", "%.0f MB/s" % colon, "", colon / semicolon)
    quoted = results["plainlyQuotedScan"]["mbs"]
    table.row("  micro: block scan under --quotes over plain", "%.0f MB/s" % quoted, "",
              quoted / semicolon)
    for cols in (16383, 8000):
        compare = results["nameComparison/%d" % cols]["cpu"]
        sort = results["alphabeticalList/%d" % cols]["cpu"]
        goal, met = ("< 0.3 s CPU", compare + sort < 0.3) if cols == 8000 else ("", None)
        table.row("4 micro: comparison + sorted list, %s columns (CPU)" % format(cols, ","),
                  "%.3f + %.3f s" % (compare, sort), goal, None, met)
    shuffled = results["headerComparison/0"]["cpu"]
    table.row("micro: header comparison, 16,383 names, shuffled copy (CPU)",
              "%.1f ms" % (shuffled * 1e3), "<= 50 ms", None, shuffled <= 0.05)
    respelled = results["headerComparison/1"]["cpu"]
    table.row("  micro: the same, every name respelled (CPU)", "%.1f ms" % (respelled * 1e3))
    table.print("DARVELO benchmark: %d cores (%s)%s; warm page cache; medians of %d runs"
                % (cores, model, size_note, a.runs))
    print()
    accuracy = [sys.executable, str(a.top / "bench" / "dialect_accuracy.py"), "--darvelo",
                str(darvelo)]
    if a.smoke or a.no_duckdb:
        accuracy.append("--no-duckdb")
    elif (a.work / "peers" / "duckdb-node").exists():
        accuracy += ["--duckdb-node", str(a.work / "peers" / "duckdb-node")]
    subprocess.run(accuracy, check=True)


if __name__ == "__main__":
    main()
