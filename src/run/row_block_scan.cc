/*
 * Finds the first byte of a stretch of rows that needs the exact reader, and counts the filled
 * fields of the rows ahead of it, both from bit masks of whole blocks. The two scans are templates
 * over a byte classifier, which the public functions pick per call. countCleanRows relies on the
 * other two having gone first: findIrregularByte rules out NUL, byte 26 and lone LFs, and
 * findLastCr gives the row end to stop at. Blocks are loaded whole, so bytes beyond the range are
 * read and their bits dropped.
 */
#include "run/row_block_scan.h"

#include <string_view>

#include "run/field_splitter.h"
#include "textio/input_file.h"
#include "textio/run_time_error.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace darvelo {
namespace {

constexpr unsigned char cr = 13, lf = 10, nul = 0;

// Each byte classifier gives bit masks, bit i for byte i: `separatorsAndCrs` over 64
// bytes, `irregular` (NUL, byte 26, an LF whose byte before is no CR) over 32.
struct PlainBytes {
  static std::uint64_t separatorsAndCrs(const unsigned char* bytes) {
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; ++i) {
      bits |= std::uint64_t{bytes[i] == fieldSeparator || bytes[i] == cr} << i;
    }
    return bits;
  }
  static std::uint32_t irregular(const unsigned char* bytes) {
    std::uint32_t bits = 0;
    for (unsigned i = 0; i < 32; ++i) {
      const unsigned char b = bytes[i];
      // The index is made signed so that byte 0 looks at index -1, the byte before the block; a CR
      // LF pair split between two blocks is then still seen as a pair.
      const bool loneLf = b == lf && bytes[static_cast<int>(i) - 1] != cr;
      bits |= std::uint32_t{b == nul || b == endOfDataByte || loneLf} << i;
    }
    return bits;
  }
};

#if defined(__x86_64__)
struct Sse2Bytes {
  static std::uint32_t matches(__m128i v, __m128i a, __m128i b) {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b))));
  }
  static std::uint64_t separatorsAndCrs(const unsigned char* bytes) {
    const __m128i separator = _mm_set1_epi8(fieldSeparator);
    const __m128i carriageReturn = _mm_set1_epi8(static_cast<char>(cr));
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
      bits |= std::uint64_t{matches(v, separator, carriageReturn)} << (16 * i);
    }
    return bits;
  }
  static std::uint32_t irregular16(const unsigned char* bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes - 1));
    const __m128i loneLf = _mm_andnot_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8(cr)),
                                            _mm_cmpeq_epi8(v, _mm_set1_epi8(lf)));
    const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8(endOfDataByte)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(stop, loneLf)));
  }
  static std::uint32_t irregular(const unsigned char* bytes) {
    // The second half takes its bytes before from byte 15 on, so a CR LF pair split between the
    // halves is seen.
    return irregular16(bytes) | irregular16(bytes + 16) << 16;
  }
};

struct Avx2Bytes {
  [[gnu::target("avx2")]] static std::uint32_t matches(__m256i v, __m256i a, __m256i b) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, a), _mm256_cmpeq_epi8(v, b))));
  }
  [[gnu::target("avx2")]] static std::uint64_t separatorsAndCrs(const unsigned char* bytes) {
    const __m256i separator = _mm256_set1_epi8(fieldSeparator);
    const __m256i carriageReturn = _mm256_set1_epi8(static_cast<char>(cr));
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    // The low half is unsigned and leaves bits 32 to 63 zero; the high half is widened first,
    // since a 32-bit value cannot be shifted by 32.
    return matches(low, separator, carriageReturn) |
           std::uint64_t{matches(high, separator, carriageReturn)} << 32;
  }
  [[gnu::target("avx2")]] static std::uint32_t irregular(const unsigned char* bytes) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes - 1));
    const __m256i loneLf = _mm256_andnot_si256(_mm256_cmpeq_epi8(before, _mm256_set1_epi8(cr)),
                                               _mm256_cmpeq_epi8(v, _mm256_set1_epi8(lf)));
    const __m256i stop = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()),
                                         _mm256_cmpeq_epi8(v, _mm256_set1_epi8(endOfDataByte)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(stop, loneLf)));
  }
};
#endif

// The byte before `from` must be readable too: the vector classifiers load from one byte ahead of
// each block.
template <typename Bytes>
const unsigned char* findIrregularWith(const unsigned char* from, const unsigned char* to) {
  // The byte before a line's first byte is no part of it: a first LF is data.
  if (from < to && *from == lf) return from;
  for (const unsigned char* block = from; block < to; block += 32) {
    if (const std::uint32_t bits = Bytes::irregular(block)) {
      const unsigned char* hit = block + __builtin_ctz(bits);
      // The last block can reach past `to`: with 40 bytes to check, a first hit at byte 50 counts
      // as none.
      return hit < to ? hit : to;
    }
  }
  return to;
}

// The last entry of `counts` must be 0 on entry, as any other value there raises 9 at the first
// row end of allowed length. Entry 0 is not touched, since columns start at 1. The row start, the
// field start and k outlive a block, so a row or a field may run over block borders.
template <typename Bytes>
const unsigned char* countRowsWith(const unsigned char* lineStart, const unsigned char* lastCr,
                                   const unsigned char* stopAt, std::span<std::uint64_t> counts) {
  std::uint64_t* const count = counts.data();
  const std::size_t pastLastColumn = counts.size() - 1;
  const unsigned char* fieldStart = lineStart;
  std::size_t k = 1;
  for (const unsigned char* block = lineStart; block <= lastCr; block += 64) {
    std::uint64_t cuts = Bytes::separatorsAndCrs(block);
    const auto left = static_cast<std::size_t>(lastCr - block);
    // Keeps the bits up to `lastCr` itself: a `left` of 3 gives 16 - 1, bits 0 to 3. At 63 the
    // shift yields 0, and 0 - 1 keeps all 64 bits.
    if (left < 64) cuts &= (std::uint64_t{2} << left) - 1;
    while (cuts != 0) {
      const unsigned char* cut = block + __builtin_ctzll(cuts);
      cuts &= cuts - 1;
      const std::string_view field(reinterpret_cast<const char*>(fieldStart),
                                   static_cast<std::size_t>(cut - fieldStart));
      // With 3 columns `counts` has 5 entries: fields 1 to 3 go to their own, field 4 and later
      // ones to entry 4.
      count[k < pastLastColumn ? k : pastLastColumn] += !isEmptyField(field);
      ++k;
      if (*cut == fieldSeparator) {
        fieldStart = cut + 1;
        continue;
      }
      // The length leaves out the CR and is tested first, so a row that is both too long and too
      // wide raises 5.
      if (static_cast<std::size_t>(cut - lineStart) > maxLineLength) throw RunTimeError(5);
      if (count[pastLastColumn] != 0) throw RunTimeError(9);
      // With the CR at offset 9 and an LF at 10 the next row starts at 11, without the LF at 10.
      // The LF is no cut, so the mask stays as it is.
      lineStart = cut + 1 + (cut[1] == lf);
      fieldStart = lineStart;
      k = 1;
      // Tested only at a row end, so a row that starts before `stopAt` is counted whole even when
      // it ends after it.
      if (lineStart >= stopAt) return lineStart;
    }
  }
  return lineStart;
}

#if defined(__x86_64__)
// The templates carry no target of their own; flatten inlines them and the AVX2 helpers here,
// where these instructions are allowed. Call it only when hasAvx2 is true.
[[gnu::target("avx2,bmi"), gnu::flatten]] const unsigned char* findIrregularAvx2(
    const unsigned char* from, const unsigned char* to) {
  return findIrregularWith<Avx2Bytes>(from, to);
}

[[gnu::target("avx2,bmi"), gnu::flatten]] const unsigned char* countRowsAvx2(
    const unsigned char* lineStart, const unsigned char* lastCr, const unsigned char* stopAt,
    std::span<std::uint64_t> counts) {
  return countRowsWith<Avx2Bytes>(lineStart, lastCr, stopAt, counts);
}

// The processor is asked once and the answer kept. BMI is required as well because the two
// functions above are compiled for it.
bool hasAvx2() {
  static const bool present =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi"));
  return present;
}
using BaselineBytes = Sse2Bytes;
#else
using BaselineBytes = PlainBytes;
#endif

}  // namespace

const unsigned char* findIrregularByte(const unsigned char* from, const unsigned char* to,
                                       ByteClassifier classifier) {
#if defined(__x86_64__)
  if (classifier == ByteClassifier::fastest && hasAvx2()) return findIrregularAvx2(from, to);
#endif
  if (classifier == ByteClassifier::plain) return findIrregularWith<PlainBytes>(from, to);
  // Also the way for `fastest` on a processor without AVX2.
  return findIrregularWith<BaselineBytes>(from, to);
}

const unsigned char* findLastCr(const unsigned char* from, const unsigned char* to) {
  while (to != from) {
    if (*--to == cr) return to;
  }
  return nullptr;
}

const unsigned char* countCleanRows(const unsigned char* lineStart, const unsigned char* lastCr,
                                    const unsigned char* stopAt, std::span<std::uint64_t> counts,
                                    ByteClassifier classifier) {
#if defined(__x86_64__)
  if (classifier == ByteClassifier::fastest && hasAvx2()) {
    return countRowsAvx2(lineStart, lastCr, stopAt, counts);
  }
#endif
  if (classifier == ByteClassifier::plain) {
    return countRowsWith<PlainBytes>(lineStart, lastCr, stopAt, counts);
  }
  return countRowsWith<BaselineBytes>(lineStart, lastCr, stopAt, counts);
}

}  // namespace darvelo
