// The byte classifiers of the block path: bit masks of a block's bytes, bit i for
// byte i, by plain code, by SSE2 or by AVX2, and which of them this processor has. With
// the block path's counters, the tool's only processor-specific code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "text/field_splitter.h"
#include "text/line_rules.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace darvelo {

// Which byte classifier a call uses: the fastest this processor has, the one every
// processor of its family has (SSE2 on x86-64), or plain byte-by-byte code. All three
// give the same results; tests compare them.
enum class ByteClassifier { fastest, baseline, plain };

// Which bytes end the rows of a stretch of clean rows: CR, with the LF after it (the CR
// rules); CR or LF (the LF rules); LF alone (the LF rules on a stretch without a CR,
// the fastest way).
enum class RowEnds { cr, crOrLf, lf };

// Each byte classifier gives bit masks, bit i for byte i: `equalTo` and `separators`
// (the separator given, set once for a scan) over 64 bytes; `irregular` over 32: NUL,
// byte 26, and by the row ends an LF whose byte before is no CR (RowEnds::cr) or a CR
// (RowEnds::lf).
class PlainBytes {
 public:
  explicit PlainBytes(unsigned char separator) : separator_(separator) {}
  unsigned char separator() const { return separator_; }
  std::uint64_t separators(const unsigned char* bytes) const { return equalTo(bytes, separator_); }
  static std::uint64_t equalTo(const unsigned char* bytes, unsigned char wanted) {
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; ++i) bits |= std::uint64_t{bytes[i] == wanted} << i;
    return bits;
  }
  template <RowEnds ends>
  static std::uint32_t irregular(const unsigned char* bytes) {
    std::uint32_t bits = 0;
    for (unsigned i = 0; i < 32; ++i) {
      const unsigned char b = bytes[i];
      const bool loneLf =
          ends == RowEnds::cr && b == lfByte && bytes[static_cast<int>(i) - 1] != crByte;
      const bool anyCr = ends == RowEnds::lf && b == crByte;
      bits |= std::uint32_t{b == nulByte || b == endOfDataByte || loneLf || anyCr} << i;
    }
    return bits;
  }

 private:
  unsigned char separator_;
};

#if defined(__x86_64__)
class Sse2Bytes {
 public:
  explicit Sse2Bytes(unsigned char separator)
      : separator_(separator), separators_(_mm_set1_epi8(static_cast<char>(separator))) {}
  unsigned char separator() const { return separator_; }
  std::uint64_t separators(const unsigned char* bytes) const { return equalTo(bytes, separators_); }
  static std::uint64_t equalTo(const unsigned char* bytes, unsigned char wanted) {
    return equalTo(bytes, _mm_set1_epi8(static_cast<char>(wanted)));
  }
  template <RowEnds ends>
  static std::uint32_t irregular16(const unsigned char* bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8(endOfDataByte)));
    if constexpr (ends == RowEnds::crOrLf) {
      return static_cast<std::uint32_t>(_mm_movemask_epi8(stop));
    }
    if constexpr (ends == RowEnds::lf) {
      return static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(crByte)))));
    }
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes - 1));
    const __m128i loneLf = _mm_andnot_si128(_mm_cmpeq_epi8(before, _mm_set1_epi8(crByte)),
                                            _mm_cmpeq_epi8(v, _mm_set1_epi8(lfByte)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(stop, loneLf)));
  }
  template <RowEnds ends>
  static std::uint32_t irregular(const unsigned char* bytes) {
    return irregular16<ends>(bytes) | irregular16<ends>(bytes + 16) << 16;
  }

 private:
  static std::uint32_t equal16(const unsigned char* bytes, __m128i wanted) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)));
  }
  static std::uint32_t equal32(const unsigned char* bytes, __m128i wanted) {
    return equal16(bytes, wanted) | equal16(bytes + 16, wanted) << 16;
  }
  static std::uint64_t equalTo(const unsigned char* bytes, __m128i wanted) {
    return equal32(bytes, wanted) | std::uint64_t{equal32(bytes + 32, wanted)} << 32;
  }

  unsigned char separator_;
  __m128i separators_;
};

class Avx2Bytes {
 public:
  [[gnu::target("avx2")]] explicit Avx2Bytes(unsigned char separator)
      : separator_(separator), separators_(_mm256_set1_epi8(static_cast<char>(separator))) {}
  unsigned char separator() const { return separator_; }
  [[gnu::target("avx2")]] std::uint64_t separators(const unsigned char* bytes) const {
    return equalTo(bytes, separators_);
  }
  [[gnu::target("avx2")]] static std::uint64_t equalTo(const unsigned char* bytes,
                                                       unsigned char wanted) {
    return equalTo(bytes, _mm256_set1_epi8(static_cast<char>(wanted)));
  }
  template <RowEnds ends>
  [[gnu::target("avx2")]] static std::uint32_t irregular(const unsigned char* bytes) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i stop = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()),
                                         _mm256_cmpeq_epi8(v, _mm256_set1_epi8(endOfDataByte)));
    if constexpr (ends == RowEnds::crOrLf) {
      return static_cast<std::uint32_t>(_mm256_movemask_epi8(stop));
    }
    if constexpr (ends == RowEnds::lf) {
      return static_cast<std::uint32_t>(_mm256_movemask_epi8(
          _mm256_or_si256(stop, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(crByte)))));
    }
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes - 1));
    const __m256i loneLf = _mm256_andnot_si256(_mm256_cmpeq_epi8(before, _mm256_set1_epi8(crByte)),
                                               _mm256_cmpeq_epi8(v, _mm256_set1_epi8(lfByte)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(stop, loneLf)));
  }

 private:
  [[gnu::target("avx2")]] static std::uint32_t equal32(const unsigned char* bytes, __m256i wanted) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, wanted)));
  }
  [[gnu::target("avx2")]] static std::uint64_t equalTo(const unsigned char* bytes, __m256i wanted) {
    return equal32(bytes, wanted) | std::uint64_t{equal32(bytes + 32, wanted)} << 32;
  }

  unsigned char separator_;
  __m256i separators_;
};

// One pass of compares over the 32 bytes at `at`, of rows whose ends are CRs or LFs
// alone: the cuts, the line ends, the bytes that are no stop (see the block path's
// classify), the bytes findIrregularByte stops at but for the row length and a
// first LF, and for the check of quoted values the quote marks and the escape bytes
// right before one.
struct Avx2Half {
  __m256i cuts;
  __m256i lineEnds;
  __m256i noStops;
  __m256i irregular;
  __m256i quotes;
  __m256i escapesBeforeQuotes;
};

[[gnu::target("avx2")]] inline __m256i equalBytes(__m256i bytes, unsigned char wanted) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(wanted)));
}

[[gnu::target("avx2")]] inline __m256i load32(const unsigned char* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

// A set of bytes, no two of them with the same low four bits, looked up in one
// shuffle: entry n of the table is the member whose low four bits are n, else 0x80,
// which no byte that picks entry n equals (a byte from 0x80 up picks a zero).
[[gnu::target("avx2")]] inline __m256i byteSet(std::initializer_list<unsigned char> members) {
  alignas(16) unsigned char entries[16];
  std::fill(std::begin(entries), std::end(entries), 0x80);
  for (const unsigned char member : members) entries[member & 15] = member;
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(entries)));
}

[[gnu::target("avx2")]] inline __m256i inSet(__m256i bytes, __m256i set) {
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(set, bytes), bytes);
}

// Whether the separator fits the byte sets below beside CR and LF: below 0x80, and
// with low four bits of its own.
constexpr bool fitsByteSets(unsigned char separator) {
  return separator < 0x80 && (separator & 15) != (crByte & 15) && (separator & 15) != (lfByte & 15);
}

// The byte sets of rows whose ends are CRs or LFs alone, made once for a scan, each
// looked up for 32 bytes at once, and the quote mark and escape byte (0 for none: a
// NUL is irregular anyway) compared to. With `separatorInSets` (the separator
// fitsByteSets) the separator is one of their members, else it is compared apart: one
// compare more for the cuts and for each neighbour of a quote mark. A blank separator
// is a cut, never a blank around a value.
template <RowEnds ends, bool separatorInSets>
class Avx2Sets {
 public:
  static constexpr unsigned char lineEnd = ends == RowEnds::cr ? crByte : lfByte;
  [[gnu::target("avx2")]] Avx2Sets(unsigned char separator, unsigned char mark,
                                   unsigned char escape)
      : quoteMark_(mark),
        quotes_(_mm256_set1_epi8(static_cast<char>(mark))),
        escapes_(_mm256_set1_epi8(static_cast<char>(escape))),
        separator_(_mm256_set1_epi8(static_cast<char>(separator))),
        cuts_(separatorInSets ? byteSet({lineEnd, separator}) : byteSet({lineEnd})),
        // By the CR rules the LF of a line end too: it never stands next to a quote
        // mark but after a line end's CR.
        nextToQuotes_(ends != RowEnds::cr ? cuts_
                      : separatorInSets   ? byteSet({crByte, lfByte, separator})
                                          : byteSet({crByte, lfByte})),
        unquotedNoStops_(unquotedNoStopsOf(separator)),
        irregular_(ends == RowEnds::cr ? byteSet({nulByte, endOfDataByte})
                                       : byteSet({nulByte, endOfDataByte, crByte})) {}

  // The separators and line ends.
  [[gnu::target("avx2")]] __m256i cuts(__m256i bytes) const {
    return withSeparators(bytes, inSet(bytes, cuts_));
  }
  // The bytes that put a quote mark next to them first or last in its field.
  [[gnu::target("avx2")]] __m256i nextToQuotes(__m256i bytes) const {
    return withSeparators(bytes, inSet(bytes, nextToQuotes_));
  }
  // The bytes that are no stop wherever they stand.
  [[gnu::target("avx2")]] __m256i unquotedNoStops(__m256i bytes) const {
    return inSet(bytes, unquotedNoStops_);
  }
  // The bytes only the exact line reader may take, but for a lone LF by the CR rules.
  [[gnu::target("avx2")]] __m256i irregular(__m256i bytes) const {
    return inSet(bytes, irregular_);
  }
  [[gnu::target("avx2")]] __m256i quotes(__m256i bytes) const {
    return _mm256_cmpeq_epi8(bytes, quotes_);
  }
  [[gnu::target("avx2")]] __m256i escapes(__m256i bytes) const {
    return _mm256_cmpeq_epi8(bytes, escapes_);
  }
  unsigned char quoteMark() const { return quoteMark_; }

 private:
  [[gnu::target("avx2")]] static __m256i unquotedNoStopsOf(unsigned char separator) {
    constexpr auto blankByte = static_cast<unsigned char>(blank);
    if (separator == blankByte) return ends == RowEnds::cr ? byteSet({lfByte}) : byteSet({});
    return ends == RowEnds::cr ? byteSet({blankByte, lfByte}) : byteSet({blankByte});
  }
  [[gnu::target("avx2")]] __m256i withSeparators(__m256i bytes, __m256i found) const {
    if constexpr (separatorInSets) return found;
    return _mm256_or_si256(found, _mm256_cmpeq_epi8(bytes, separator_));
  }

  unsigned char quoteMark_;
  __m256i quotes_;
  __m256i escapes_;
  __m256i separator_;
  __m256i cuts_;
  __m256i nextToQuotes_;
  __m256i unquotedNoStops_;
  __m256i irregular_;
};

template <RowEnds ends, bool separatorInSets>
[[gnu::target("avx2")]] Avx2Half classifyHalf(const unsigned char* at,
                                              const Avx2Sets<ends, separatorInSets>& sets) {
  const __m256i bytes = load32(at), before = load32(at - 1), after = load32(at + 1);
  // A quote mark next to a cut (or, by the CR rules, after the LF of a line end)
  // stands first or last in its field.
  const __m256i fieldEdges = _mm256_or_si256(sets.nextToQuotes(before), sets.nextToQuotes(after));
  const __m256i quotes = sets.quotes(bytes);
  const __m256i noStops =
      _mm256_or_si256(sets.unquotedNoStops(bytes), _mm256_and_si256(quotes, fieldEdges));
  const __m256i lfs = equalBytes(bytes, lfByte);
  __m256i irregular = sets.irregular(bytes);
  if constexpr (ends == RowEnds::cr) {
    irregular = _mm256_or_si256(irregular, _mm256_andnot_si256(equalBytes(before, crByte), lfs));
  }
  const __m256i escapesBeforeQuotes = _mm256_and_si256(sets.escapes(bytes), sets.quotes(after));
  return {sets.cuts(bytes),   equalBytes(bytes, sets.lineEnd), noStops, irregular, quotes,
          escapesBeforeQuotes};
}

[[gnu::target("avx2")]] inline std::uint64_t bitsOf(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

// Bit i is the parity of the set bits 0 to i, by a carry-less multiply with all ones
// (every processor with AVX2 has one).
[[gnu::target("pclmul")]] inline std::uint64_t carrylessPrefixParity(std::uint64_t bits) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

// Whether the processor has AVX2 (with BMI1, which its callers take along).
bool hasAvx2();
// Whether its bit gather (pext) is fast: present, and not microcoded as on some.
bool gathersBitsFast();

// The classifier every processor of the family has.
using BaselineBytes = Sse2Bytes;
#else
using BaselineBytes = PlainBytes;
#endif

// Bit i is set where byte i directly follows a run of an odd number of escape bytes
// (`escapes`, bit i for byte i): paired from the run's start, its last one stands
// before that byte. `carry`: the byte before the block ends such a run; set to
// whether its last byte does.
inline std::uint64_t escapedBytes(std::uint64_t escapes, bool& carry) {
  constexpr std::uint64_t evenBits = 0x5555555555555555;
  // An escape byte that an escape byte before it stands for starts no pair.
  escapes &= ~std::uint64_t{carry};
  const std::uint64_t followsEscape = escapes << 1 | std::uint64_t{carry};
  const std::uint64_t oddStarts = escapes & ~evenBits & ~followsEscape;
  std::uint64_t evenStartedEnds = 0;
  carry = __builtin_add_overflow(oddStarts, escapes, &evenStartedEnds);
  return (evenBits ^ evenStartedEnds << 1) & followsEscape;
}

}  // namespace darvelo
