#!/usr/bin/env python3
"""Writes the table that header names are folded by, from Unicode's own data files.

Usage: name_folding_table.py CaseFolding.txt UnicodeData.txt OUTPUT

Each row is {code point, folded, base, marks}: `folded` is the simple case folding
(statuses C and S); `base` is the letter that the folded character is written on, the
first of its full canonical decomposition, folded again, when the rest of it is
combining marks; `marks` tells whether the character is itself such a mark (one that
some decomposition puts after its letter), a space separator, or a letter whose
decomposition carries the diaeresis U+0308. Only characters that differ from
themselves in some way are listed, in the order of their code points.
"""
import sys

DIAERESIS = 0x0308
DROPPED_MARK, BLANK, WITH_DIAERESIS = 1, 2, 4


def read_case_folding(path):
    folding = {}
    for line in open(path, encoding="utf-8"):
        fields = [field.strip() for field in line.split("#", 1)[0].split(";")]
        if len(fields) >= 3 and fields[1] in ("C", "S"):
            folding[int(fields[0], 16)] = int(fields[2], 16)
    return folding


def read_unicode_data(path):
    categories, decompositions = {}, {}
    for line in open(path, encoding="utf-8"):
        fields = line.split(";")
        code = int(fields[0], 16)
        categories[code] = fields[2]
        decomposition = fields[5]
        if decomposition and not decomposition.startswith("<"):
            decompositions[code] = [int(part, 16) for part in decomposition.split()]
    return categories, decompositions


def full_decomposition(code, decompositions):
    if code not in decompositions:
        return [code]
    return [part for step in decompositions[code] for part in full_decomposition(step, decompositions)]


def main():
    case_path, data_path, out_path = sys.argv[1:4]
    folding = read_case_folding(case_path)
    categories, decompositions = read_unicode_data(data_path)
    fold = lambda code: folding.get(code, code)
    is_mark = lambda code: categories.get(code, "Cn").startswith("M")
    dropped = {part for parts in (full_decomposition(c, decompositions) for c in decompositions)
               for part in parts[1:] if is_mark(part)}
    rows = []
    for code in sorted(set(folding) | set(decompositions) | dropped | set(categories)):
        folded = fold(code)
        parts = full_decomposition(folded, decompositions)
        base, flags = folded, 0
        if all(part in dropped for part in parts):
            flags |= DROPPED_MARK
        elif all(part in dropped for part in parts[1:]):
            base = fold(parts[0])
            if DIAERESIS in parts[1:]:
                flags |= WITH_DIAERESIS
        if categories.get(folded) == "Zs":
            flags |= BLANK
        if folded != code or base != folded or flags:
            rows.append((code, folded, base, flags))
    with open(out_path, "w", encoding="ascii") as out:
        out.write("// Written at build time by cmake/name_folding_table.py from Unicode's data files.\n")
        out.write("// {code point, folded, base, marks}, in the order of the code points.\n")
        for row in rows:
            out.write("{0x%X, 0x%X, 0x%X, %d},\n" % row)


if __name__ == "__main__":
    main()
