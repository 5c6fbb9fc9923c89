"""The header check as a plain, slow procedure, to hold the binary's output against.

Each step is done the obvious way: every pair of names compared, the exchange sort
run exactly as written, every line read byte by byte. Only valid for tables that
stop with no failure (no line too long, no value past the last column).
"""

import codecs

CR, LF, NUL, END_OF_DATA = 13, 10, 0, 26
BYTE_ORDER_MARK = b"\xef\xbb\xbf"
LINE_LIMIT = 32_766
SIGNIFICAND_BITS = 24


def read_lines(data: bytes):
    """The lines of a work input file. A byte order mark at the very start is no part
    of it; NUL is dropped, byte 26 ends the file. The header line, read by the CR rules
    (CR LF or CR ends a line, LF alone and LF CR are data), decides: unless that
    reading ends with a line-ending CR within the line limit, an LF among its first
    32,767 kept bytes makes every LF end a line too."""
    if data.startswith(BYTE_ORDER_MARK):
        data = data[len(BYTE_ORDER_MARK):]
    end = data.find(bytes([END_OF_DATA]))
    if end >= 0:
        data = data[:end]
    header, _, ended_by_cr = next_line(data, 0, False)
    within_reach = header[:LINE_LIMIT + 1]
    lf_ends_lines = (not ended_by_cr or len(header) > LINE_LIMIT) and LF in within_reach
    lines, pos = [], 0
    while pos < len(data):
        line, pos, _ = next_line(data, pos, lf_ends_lines)
        lines.append(line)
    return lines


def next_line(data: bytes, pos: int, lf_ends_lines: bool):
    """The line from `pos`, the position after its line end, and whether a CR ended it."""
    line, last_is_lf = bytearray(), False
    while pos < len(data):
        byte = data[pos]
        pos += 1
        if byte == CR and (lf_ends_lines or not last_is_lf):
            if pos < len(data) and data[pos] == LF:
                pos += 1
            return bytes(line), pos, True
        if byte == LF and lf_ends_lines:
            return bytes(line), pos, False
        if byte != NUL:
            line.append(byte)
            last_is_lf = byte == LF
    return bytes(line), pos, False


def fields(line: bytes):
    """Split at every ";", one quote mark off the front, then one off the back, then
    the outer blanks."""
    result = []
    for field in line.split(b";"):
        if field[:1] == b'"':
            field = field[1:]
        if field[-1:] == b'"':
            field = field[:-1]
        result.append(field.strip(b" "))
    return result


def lower_cased(text: bytes) -> bytes:
    return bytes(c + 32 if 65 <= c <= 90 else c for c in text)


def round_to_single(value: int) -> int:
    """The nearest value with a 24-bit significand, ties to even, exponent unbounded.
    Every product is a whole number, so whole-number arithmetic is exact."""
    magnitude = abs(value)
    shift = magnitude.bit_length() - SIGNIFICAND_BITS
    if shift <= 0:
        return value
    kept, rest = divmod(magnitude, 1 << shift)
    half = 1 << (shift - 1)
    if rest > half or (rest == half and kept & 1):
        kept += 1
    return (kept << shift) * (1 if value > 0 else -1)


def letter_product(lowered: bytes) -> int:
    product = 1
    for c in lowered:
        product = round_to_single(product * (c - 96))
    return product


def signature(lowered: bytes):
    return sum(lowered), letter_product(lowered)


def number_text(value: int) -> bytes:
    """The number text of a whole number below 10,000,000."""
    assert 0 <= value < 10_000_000
    return b" %d" % value


def findings(names):
    """Every finding line, in the order of i, then j, kind 1 before kind 2."""
    lowered = [lower_cased(n) for n in names]
    lines = []
    for i in range(len(names) - 1):
        sig_a = signature(lowered[i])
        for j in range(i + 1, len(names)):
            a, b = names[i], names[j]
            cols = (b" (col." + number_text(i + 1) + b") and " + b + b" (col." +
                    number_text(j + 1) + b")")
            if lowered[i] == lowered[j]:
                lines.append(b"The Columns " + a + cols +
                             b" are identical, only lower/upper differences")
            if len(a) == len(b) and signature(lowered[j]) == sig_a:
                lines.append(b"The columns " + a + cols + b" seems not too different.")
    return lines


def exchange_sort(names):
    """For each i, every later entry whose key is smaller changes places with entry i."""
    entries = [(lower_cased(n), n) for n in names]
    for i in range(len(entries) - 1):
        for j in range(i + 1, len(entries)):
            if entries[i][0] > entries[j][0]:
                entries[i], entries[j] = entries[j], entries[i]
    return [name for _, name in entries]


def filled_counts(rows, column_count):
    counts = [0] * column_count
    for row in rows:
        for k, field in enumerate(fields(row)):
            if field:
                counts[k] += 1
    return counts


# The code pages by their names in the result, as Python's codecs read them.
CODECS = {"437": "cp437", "850": "cp850", "1252": "cp1252", "1250": "cp1250",
          "1251": "cp1251", "latin-1": "latin-1", "latin-9": "iso8859-15", "mac": "mac_roman",
          "utf-8": "utf-8"}


def _each_stray_byte_as_1252(error):
    """A byte that 1252 leaves undefined is its C1 control; under utf-8, each byte that
    is no part of a well-formed sequence reads as in 1252."""
    byte = error.object[error.start:error.start + 1]
    return (byte.decode("cp1252", "darvelo-1252"), error.start + 1)


codecs.register_error("darvelo-1252", lambda error: (chr(error.object[error.start]),
                                                     error.start + 1))
codecs.register_error("darvelo-stray", _each_stray_byte_as_1252)


def read_by(data: bytes, page: str) -> str:
    """The bytes read by the code page named `page`."""
    if page == "utf-8":
        return data.decode("utf-8", "darvelo-stray")
    return data.decode(CODECS[page], "darvelo-1252")


def code_page(header: bytes) -> str:
    """utf-8 for valid UTF-8. Else each of 1252, 437, 1250, 1251 and mac counts how well
    its letters make words of one script (see _script_count), 1252 and 1250 on equal
    counts ranked by whether one language's alphabet holds all their Latin letters from
    byte 128 on. The best of 1250, 1251 and mac, the first on a tie, when it ranks above
    1252 and 437; else 1252 when it reads more upper bytes as Latin letters (U+00C0 to
    U+017F but × and ÷) than 437 does, else 437."""
    try:
        header.decode("utf-8")
        return "utf-8"
    except UnicodeDecodeError:
        pass

    def rank(page):
        return (_script_count(header, page), page in ("1252", "1250") and
                _one_language(header, page))
    best, best_rank = "1252", max(rank("1252"), rank("437"))
    for page in ("1250", "1251", "mac"):
        if rank(page) > best_rank:
            best, best_rank = page, rank(page)
    if best != "1252":
        return best

    def letters(page):
        return sum(1 for byte in header if byte >= 0x80 and
                   read_by(bytes([byte]), page) in LATIN_LETTERS)
    return "1252" if letters("1252") > letters("437") else "437"


def _script(character: str):
    point = ord(character)
    if point < 0x80:
        return "latin" if character.isalpha() else None
    if 0xC0 <= point <= 0x24F and character not in "\u00d7\u00f7":
        return "latin"
    if 0x370 <= point <= 0x3FF:
        return "greek"
    if 0x400 <= point <= 0x4FF:
        return "cyrillic"
    return None


def _script_count(header: bytes, page: str) -> int:
    """Each letter from an upper byte counts -1 beside a letter of another script or as
    a capital right after a small letter, else +1 in a word (a run of letters) of two
    letters or more of one script; a Latin word counts only with an ASCII letter."""
    count = 0
    words = [[]]
    for byte in header:
        character = read_by(bytes([byte]), page)
        if _script(character):
            words[-1].append((character, byte >= 0x80))
        elif words[-1]:
            words.append([])
    for word in words:
        scripts = {_script(c) for c, _ in word}
        counts = (len(word) > 1 and len(scripts) == 1 and
                  (scripts != {"latin"} or any(not upper for _, upper in word)))
        for k, (c, upper) in enumerate(word):
            if not upper:
                continue
            beside = [word[m][0] for m in (k - 1, k + 1) if 0 <= m < len(word)]
            clash = (any(_script(b) != _script(c) for b in beside) or
                     (k > 0 and c.isupper() and not word[k - 1][0].isupper()))
            count += -1 if clash else 1 if counts else 0
    return count


ALPHABETS = ["äöüß", "àâæçéèêëîïôœùûüÿ", "áéíñóúü", "áâãàçéêíóôõú", "àèéìíîòóù",
             "áéíóúàèëïöü", "æøåéèêóòô", "åäöé", "åäöšž", "áðéíóúýþæö", "àçéèíïóòúü",
             "äöõüšž", "ąćęłńóśźż", "áčďéěíňóřšťúůýž", "áäčďéíĺľňóôŕšťúýž", "áéíóöőúüű",
             "čšž", "čćđšž", "ăâîşţ", "çë"]


def _one_language(header: bytes, page: str) -> bool:
    letters = {read_by(bytes([byte]), page).lower() for byte in header if byte >= 0x80}
    letters = {c for c in letters if _script(c) == "latin"}
    return bool(letters) and any(letters <= set(alphabet) for alphabet in ALPHABETS)


LATIN_LETTERS = {chr(point) for point in range(0xC0, 0x180)} - {"\u00d7", "\u00f7"}
