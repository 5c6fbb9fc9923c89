// The block path of the data-row scan: whole rows taken straight from the read
// buffer, the bytes classified 32 or 16 at a time (AVX2 where the processor has it,
// else SSE2, else one by one). The tool's only processor-specific code lives here.
#pragma once

#include <cstdint>
#include <span>

namespace darvelo {

// Which byte classifier a call uses: the fastest this processor has, the one every
// processor of its family has (SSE2 on x86-64), or plain byte-by-byte code. All three
// give the same results; tests compare them.
enum class ByteClassifier { fastest, baseline, plain };

// Return the first byte in [from, to) that only the exact line reader may take: a
// NUL, a byte 26, or an LF that does not directly follow a CR; `to` when there is
// none. REQUIRES: `from` starts a line; the 32 bytes after `to` can be read.
const unsigned char* findIrregularByte(const unsigned char* from, const unsigned char* to,
                                       ByteClassifier classifier = ByteClassifier::fastest);

// Return the last CR in [from, to), or nullptr when there is none.
const unsigned char* findLastCr(const unsigned char* from, const unsigned char* to);

// Counts the rows from `lineStart` to the one that ends with the CR at `lastCr`,
// stopping before the first row that starts at or after `stopAt`, and returns the
// start of the first row not counted. `counts` holds the columns 1 to headerCount
// and one more entry that catches values past the last column. Raises 5 for a row
// over 32,766 bytes, then 9 for a row with a value past the last column.
// REQUIRES: [lineStart, lastCr] holds no byte that findIrregularByte stops at; the
// 64 bytes after `lastCr` can be read.
const unsigned char* countCleanRows(const unsigned char* lineStart, const unsigned char* lastCr,
                                    const unsigned char* stopAt, std::span<std::uint64_t> counts,
                                    ByteClassifier classifier = ByteClassifier::fastest);

}  // namespace darvelo
