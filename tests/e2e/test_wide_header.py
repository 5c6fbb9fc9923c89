"""Headers of up to 16,383 columns, end to end: on a thousand columns the whole run
against the plain procedures of reference.py, and at the full width every byte of a
run whose header is as wide and as long as a header can be."""

import random
import unittest

import reference
from harness import E2ETestCase, Expected, identical, similar

MAX_COLUMNS = 16_383
ALL_FILES = ["DARVELO.INP", "DARVELO.OUT", "DARVELO.STA", "darvelo.lis"]


def finding_pairs(names):
    """The pairs (i, j, equal once lower-cased) of the findings of reference.findings,
    in order, taken from the pairs of equal length and signature alone: no other pair
    can give one."""
    lowered = [reference.lower_cased(name) for name in names]
    groups = {}
    for k, name in enumerate(lowered):
        groups.setdefault((len(name), reference.signature(name)), []).append(k)
    pairs = sorted((i, j) for group in groups.values()
                   for at, i in enumerate(group) for j in group[at + 1:])
    return [(i, j, lowered[i] == lowered[j]) for i, j in pairs]


def equal_kind(names, i, j) -> str:
    """The JSON's and the page's kind of two names equal once lower-cased: the same
    bytes, or apart in letter case alone."""
    return "duplicate" if names[i] == names[j] else "case"


def findings_by_signature(names):
    """The finding lines of finding_pairs."""
    lines = []
    for i, j, case_only in finding_pairs(names):
        if case_only:
            lines.append(identical(names[i], i + 1, names[j], j + 1))
        lines.append(similar(names[i], i + 1, names[j], j + 1))
    return lines


def widest_header():
    """16,383 names in ascending order of their keys, as evenly spread as can be over
    the empty name and the 223 one-byte names that stay one byte and differ once
    lower-cased: 32,691 bytes. Letters alternate in case within their run."""
    kept = [bytes([b]) for b in range(1, 256)
            if b not in b"\n\r\x1a \";" and not 65 <= b <= 90]
    values = [b""] + kept
    names = []
    for at, value in enumerate(values):
        copies = MAX_COLUMNS // len(values) + (at < MAX_COLUMNS % len(values))
        names += [value.upper() if k % 2 else value for k in range(copies)]
    return names


class WideHeader(E2ETestCase):
    def assertWideRun(self, names, rows, sorted_names, findings):
        table = b";".join(names) + b"\r\n" + b"\r\n".join(rows) + b"\r\n"
        self.scratch.write("DARVELO.INP", table)
        lines = reference.read_lines(table)
        self.assertEqual(reference.fields(lines[0]), names)
        expected = Expected(b"", names, reference.filled_counts(lines[1:], len(names)),
                            findings, sorted_names)
        self.assertRun(self.run_darvelo(), 0, expected.console,
                       {"DARVELO.INP": table, **expected.files}, names=ALL_FILES)

    def test_thousand_columns_as_the_plain_procedures_give_them(self):
        rng = random.Random(16383)
        names = [bytes(rng.choice(b"aAbB`_\x84") for _ in range(rng.randrange(4)))
                 for _ in range(1000)]
        rows = [b";".join(rng.choice([b"", b"x", b" ", b'""', b" y "])
                          for _ in range(rng.randrange(1, 1005)))
                for _ in range(40)]
        rows = [row for row in rows if not any(reference.fields(row)[1000:])]
        findings = reference.findings(names)
        self.assertEqual(findings_by_signature(names), findings)
        self.assertWideRun(names, rows, reference.exchange_sort(names), findings)

    def test_widest_header_at_the_column_limit(self):
        names = widest_header()
        self.assertEqual((len(names), len(b";".join(names))), (MAX_COLUMNS, 32_691))
        keys = [reference.lower_cased(name) for name in names]
        # Keys already in order: the exchange sort makes no exchange.
        self.assertEqual(keys, sorted(keys))
        # Every column filled, then only the last one and an empty field past it.
        rows = [b";".join([b"v"] * MAX_COLUMNS), b";" * (MAX_COLUMNS - 1) + b"w;", b""]
        findings = findings_by_signature(names)
        self.assertEqual(len(findings), 1_181_870)
        self.assertWideRun(names, rows, names, findings)


if __name__ == "__main__":
    unittest.main()
