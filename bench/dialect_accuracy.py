#!/usr/bin/env python3
"""How often --auto reads a table as its annotated dialect does.

For each folder of the dialect sets (../shared/data/dialects/: tables/ and
annotations.txt) and for all of them together, the share of files where a run given a
detector's words gets the separator right, the header's number of names right, the
whole run right (status, header count, data rows) and the header's names right, each
against the "truth run": DARVELO given the annotated dialect as words, and --skip past a
block of "#" lines at the start when the line after it fits the table (comment_lines),
else past the lines above the first record of the most common number of fields when
shorter records stand above it within the first 20 lines. A table of one column is
right with any separator that keeps it one. Annotations that the tables plainly
contradict are corrected (CORRECTIONS; --as-annotated leaves them as they stand). The
detectors: DARVELO's --auto, and DuckDB's sniffer (sniff_csv) read by DARVELO as words,
when @duckdb/node-api resolves (--duckdb-node DIR or DUCKDB_NODE_DIR).

--set DIR (repeatable) measures the sets in those folders, each in the same form, in place
of the dialect sets: tables no rule was tuned on. --goal exits 1 when --auto falls short of
the goal on any line of the table.
"""
import argparse
import collections
import concurrent.futures
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

GOAL = {"separator": 0.995, "header": 0.99, "run": 0.98, "names": 0.98}
COLUMNS = ("separator", "header", "run", "names")
SEPARATORS = {"comma": ",", "semicolon": ";", "tab": "\t", "vslash": "|", "space": " ",
              "nsign": "#", "colon": ":"}
QUOTES = {"doublequote": '"', "singlequote": "'"}
# Annotations that the tables contradict, with what the table shows: (set, file) -> the
# separator's name. --as-annotated measures against the annotations as they stand.
CORRECTIONS = {
    # Every line holds 7 fields by ";" and LF ends them; by "," 97 % of them are one field.
    ("wrangling", "gsi_adresser_og_elevtall_2010.csv"): "semicolon",
}
PREAMBLE_LINES = 20
COUNTED_RECORDS = 10000
RUN_SECONDS = 120


def separator_word(separator):
    return {"\t": "tab", " ": "space"}.get(separator, separator)


def dialect_words(separator, quote, escape, skip):
    """The option words of a dialect, as a user would type them."""
    words = []
    if separator != ";":
        words.append("--sep=" + separator_word(separator))
    if quote:
        words.append("--quotes" if quote == '"' else "--quotes=" + quote)
        if escape:
            words.append("--escape=" + escape)
    if skip:
        words.append("--skip=%d" % skip)
    return words


def read_annotations(folder, corrected=True):
    """The annotated files present in tables/: (path, encoding, separator, quote, escape),
    with the CORRECTIONS unless `corrected` is false."""
    entries = []
    for line in (folder / "annotations.txt").read_text(encoding="utf-8").splitlines():
        fields = line.split("|")
        if line.startswith("#") or len(fields) < 6 or fields[0] == "file_name":
            continue
        if corrected and (folder.name, fields[0]) in CORRECTIONS:
            fields[2] = CORRECTIONS[(folder.name, fields[0])]
        path = folder / "tables" / fields[0]
        if not path.is_file() or fields[2] not in SEPARATORS:
            continue
        quote = QUOTES.get(fields[3], "")
        escape = "\\" if fields[4] == "backslash" else ""
        entries.append((path, fields[1], SEPARATORS[fields[2]], quote, escape))
    return entries


def field_counts(text, separator, quote, escape, limit=COUNTED_RECORDS):
    """The records of `text` read by the dialect: (first line, fields), up to `limit`."""
    reader = csv.reader(io.StringIO(text, newline=""), delimiter=separator,
                        quotechar=quote or None, escapechar=escape or None,
                        quoting=csv.QUOTE_MINIMAL if quote else csv.QUOTE_NONE, strict=False)
    records = []
    line = 0
    try:
        for record in reader:
            records.append((line + 1, record))
            line = reader.line_num
            if len(records) == limit:
                break
    except csv.Error:
        pass
    return records


def is_name(cell):
    """A cell that holds a letter and is no number."""
    try:
        float(cell.strip().replace(",", "."))
        return False
    except ValueError:
        return any(c.isalpha() for c in cell)


def comment_lines(text, separator, quote, escape):
    """The lines a run of lines that begin with "#" (after blanks; blank lines among them)
    at the table's start stands for, or None: all of them when the record after them has
    the most common number of fields of those of more than one field after them and no
    line of the run has it, or holds names (more than half its filled cells) after a run
    of more than one line; else, when the record after has that number, the lines before
    the last lines of the run that all have it, when some line stays before them."""
    lines = re.split(r"\r\n|\r|\n", text)
    block = hashes = 0
    for k, line in enumerate(lines):
        stripped = line.strip(" ")
        if not stripped:
            continue
        if not stripped.startswith("#"):
            break
        hashes += 1
        block = k + 1
    else:
        return None
    if block == 0 or separator == "#":
        return None
    counts = [len(fields) for _, fields in field_counts("\n".join(lines[:block]), separator,
                                                          quote, escape)]
    after = [fields for _, fields in field_counts("\n".join(lines[block:]), separator, quote,
                                                   escape)]
    tally = collections.Counter(len(fields) for fields in after if len(fields) > 1)
    if not after or not tally:
        return None
    common = max(tally, key=lambda count: (tally[count], count))
    if len(after[0]) != common or len(counts) < block:
        return None
    fitting = block
    while fitting > 0 and counts[fitting - 1] == common:
        fitting -= 1
    filled = [cell for cell in after[0] if cell.strip()]
    names = sum(is_name(cell) for cell in filled)
    if fitting == block or (2 * names > len(filled) and hashes > 1):
        return block
    return fitting if 0 < fitting < block else None


def preamble_lines(path, encoding, separator, quote, escape):
    """The lines of a comment block at the start (comment_lines), else the lines above the
    first record of the most common number of fields, when only shorter records stand
    above it within the first lines; else 0."""
    data = path.read_bytes()
    if encoding == "utf16":
        text = data.decode("utf-16", errors="replace")
    else:
        text = data.decode("latin-1")
    if text.startswith("\ufeff") or text.startswith("\xef\xbb\xbf"):
        text = text[1:] if text.startswith("\ufeff") else text[3:]
    text = text.split("\x1a", 1)[0]
    comments = comment_lines(text, separator, quote, escape)
    if comments is not None:
        return comments
    records = [(first, len(fields)) for first, fields in field_counts(text, separator, quote,
                                                                       escape)]
    if not records:
        return 0
    tally = collections.Counter(count for _, count in records)
    common = max(tally, key=lambda count: (tally[count], count))
    for first_line, count in records:
        if count == common:
            return first_line - 1 if first_line <= PREAMBLE_LINES else 0
        if count > common:
            return 0
    return 0


class Runner:
    """Runs DARVELO with --json in one scratch folder per thread."""

    def __init__(self, darvelo):
        self.darvelo = darvelo
        self.local = threading.local()
        self.folders = []

    def run(self, words, path):
        if not hasattr(self.local, "folder"):
            self.local.folder = tempfile.mkdtemp(prefix="darvelo-accuracy-")
            self.folders.append(self.local.folder)
        try:
            done = subprocess.run([self.darvelo, "--json", *words, "--", str(path)],
                                  cwd=self.local.folder, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            return {"status": "timeout"}
        if done.returncode == 2:
            return {"status": 2, "usage": done.stderr.decode(errors="replace").strip()}
        try:
            return json.loads(done.stdout)
        except ValueError:
            return {"status": done.returncode}

    def remove(self):
        for folder in self.folders:
            subprocess.run(["rm", "-rf", folder], check=False)


def outcome(result):
    return (result.get("status"), result.get("headerCount"), result.get("dataRows"))


def judge(truth, result, separator):
    """Whether `result` got the separator, the header count, the whole run and the header's
    names right."""
    one_column = truth.get("headerCount") == 1 and result.get("headerCount") == 1
    dialect = result.get("dialect") or {}
    separator_right = dialect.get("separator") == separator or one_column
    header_right = truth.get("headerCount") is not None and \
        result.get("headerCount") == truth.get("headerCount")
    names_right = truth.get("header") is not None and result.get("header") == truth.get("header")
    return separator_right, header_right, outcome(result) == outcome(truth), names_right


DUCKDB_SNIFF = r"""
const { DuckDBInstance } = require(process.env.DDB_NODE);
(async () => {
  const inst = await DuckDBInstance.create(':memory:');
  const con = await inst.connect();
  const files = require('fs').readFileSync(0, 'utf8').split('\n').filter((f) => f);
  for (const file of files) {
    let answer = { file };
    try {
      const r = await con.runAndReadAll(
          "SELECT Delimiter, Quote, Escape, SkipRows, HasHeader FROM sniff_csv('" +
          file.replace(/'/g, "''") + "', sample_size = 20480)");
      const row = r.getRowObjects()[0];
      answer = { file, delimiter: row.Delimiter, quote: row.Quote, escape: row.Escape,
                 skip: Number(row.SkipRows), header: row.HasHeader };
    } catch (e) {
      answer.error = String(e);
    }
    process.stdout.write(JSON.stringify(answer) + '\n');
  }
})().catch((e) => { console.error(String(e)); process.exit(1); });
"""


def duckdb_module(folder):
    folder = folder or os.environ.get("DUCKDB_NODE_DIR")
    try:
        done = subprocess.run(["node", "-p", "require.resolve('@duckdb/node-api')"],
                              cwd=folder or None, capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return done.stdout.strip() if done.returncode == 0 else None


def duckdb_words(module, paths):
    """DuckDB's sniffed dialect of each file as DARVELO's words; None where it failed."""
    done = subprocess.run(["node", "-e", DUCKDB_SNIFF], input="\n".join(map(str, paths)),
                          capture_output=True, text=True, env={**os.environ, "DDB_NODE": module},
                          timeout=1800)
    words = {}
    for line in done.stdout.splitlines():
        answer = json.loads(line)
        if "error" in answer:
            words[answer["file"]] = None
            continue
        # A mark that is no one byte ("(empty)", NUL) is none.
        quote = answer["quote"] if len(answer["quote"]) == 1 and answer["quote"] != "\0" else ""
        escape = "\\" if answer["escape"] == "\\" and quote else ""
        delimiter = answer["delimiter"] if len(answer["delimiter"]) == 1 else ","
        words[answer["file"]] = dialect_words(delimiter, quote, escape, answer["skip"])
    return words


def print_table(rows):
    head = ("set", "files", "detection", "separator right", "header count right",
            "whole run right", "names right")
    lines = [head] + rows
    widths = [max(len(str(line[k])) for line in lines) for k in range(len(head))]
    for n, line in enumerate(lines):
        print("  ".join(str(cell).ljust(widths[k]) for k, cell in enumerate(line)).rstrip())
        if n == 0:
            print("  ".join("-" * width for width in widths))


def share(count, total):
    return "%5.1f %%" % (100.0 * count / total) if total else "    -"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--darvelo", required=True, help="the darvelo binary")
    ap.add_argument("--data", default=None, help="the dialect sets (../shared/data/dialects)")
    ap.add_argument("--set", action="append", default=[], metavar="DIR", help="measure the "
                    "set in DIR (tables/ and annotations.txt) in place of the dialect sets; "
                    "repeatable")
    ap.add_argument("--duckdb-node", default=None, help="folder whose node_modules holds "
                    "@duckdb/node-api")
    ap.add_argument("--no-duckdb", action="store_true", help="leave DuckDB's row out")
    ap.add_argument("--goal", action="store_true", help="exit 1 below the goal")
    ap.add_argument("--misses", action="store_true", help="list the files --auto got wrong")
    ap.add_argument("--as-annotated", action="store_true", help="leave the annotations "
                    "uncorrected (CORRECTIONS)")
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    top = Path(__file__).resolve().parent.parent
    data = Path(a.data) if a.data else top.parent / "shared" / "data" / "dialects"
    if a.set:
        folders = [Path(folder) for folder in a.set]
        missing = [str(f) for f in folders if not (f / "annotations.txt").is_file()]
        if missing:
            ap.error("no annotations.txt in %s" % ", ".join(missing))
    else:
        folders = sorted(p for p in data.glob("*") if (p / "annotations.txt").is_file())
    if not folders:
        print("dialect accuracy: skipped, no dialect sets at %s" % data)
        return 0
    entries = [(folder.name, *entry) for folder in folders
               for entry in read_annotations(folder, not a.as_annotated)]
    module = None if a.no_duckdb else duckdb_module(a.duckdb_node)
    sniffed = duckdb_words(module, [e[1] for e in entries]) if module else {}
    runner = Runner(str(Path(a.darvelo).resolve()))

    def check(entry):
        name, path, encoding, separator, quote, escape = entry
        skip = preamble_lines(path, encoding, separator, quote, escape)
        words = dialect_words(separator, quote, escape, skip)
        if encoding == "utf16":
            words.append("--code-page=utf-16")
        truth = runner.run(words, path)
        verdicts = {"auto": judge(truth, runner.run(["--auto"], path), separator)}
        if module:
            duck = sniffed.get(str(path))
            verdicts["duckdb"] = (judge(truth, runner.run(duck, path), separator)
                                  if duck is not None else (False,) * len(COLUMNS))
        return name, path, words, verdicts

    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = list(pool.map(check, entries))
    runner.remove()

    detections = [("auto", "DARVELO --auto")] + ([("duckdb", "DuckDB's sniffer")] if module else [])
    rows, short = [], False
    for set_name in [f.name for f in folders] + ["together"]:
        chosen = [r for r in results if set_name in (r[0], "together")]
        for key, label in detections:
            counts = [sum(r[3][key][k] for r in chosen) for k in range(len(COLUMNS))]
            rows.append((set_name, len(chosen), label, *(share(c, len(chosen)) for c in counts)))
            if key == "auto" and chosen:
                shares = [c / len(chosen) for c in counts]
                short |= any(s < GOAL[g] for s, g in zip(shares, COLUMNS))
    print("Dialect detection against the annotated dialects (goal: separator %g %%, header "
          "count %g %%, whole run %g %%, names %g %%)" % tuple(100 * GOAL[k] for k in COLUMNS))
    print_table(rows)
    if not a.as_annotated:
        print("(annotations corrected: %s)" % ", ".join(
            "%s/%s %s" % (folder, name, separator)
            for (folder, name), separator in sorted(CORRECTIONS.items())))
    if not module and not a.no_duckdb:
        print("(DuckDB's row left out: @duckdb/node-api does not resolve)")
    if a.misses:
        for name, path, words, verdicts in results:
            if not all(verdicts["auto"]):
                print("miss %s/%s truth %s verdict %s" % (name, path.name, " ".join(words),
                                                         verdicts["auto"]))
    return 1 if a.goal and short else 0


if __name__ == "__main__":
    sys.exit(main())
