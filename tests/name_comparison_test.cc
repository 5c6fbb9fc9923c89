#include "run/name_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "files/work_files.h"
#include "test_support.h"
#include "text/text_rules.h"

namespace darvelo {

void PrintTo(const NameFinding& f, std::ostream* out) {
  *out << "{" << f.first << ", " << f.second << ", " << findingKindWord(f.kind) << "}";
}

namespace {

using test::codeRaisedBy;
using test::nothingRaised;

// The letter product in plain single precision, rescaled by 2^-64 whenever it grows
// past 2^64: scaling by a power of two leaves every rounding as it was, so this is
// float arithmetic without its overflow.
struct ScaledProduct {
  // The product stands for value times 2^exponent, and the exponent grows in steps of 64 only. It
  // starts at 1, so an empty name has the product 1.
  float value = 1;
  long exponent = 0;
  bool operator==(const ScaledProduct& other) const {
    // A zero may have picked up an exponent before the factor 0 came, so exponents count only for
    // other values. +0 and -0 compare equal here, which makes "`qq" and "` \xC2" the same product.
    return value == other.value && (value == 0 || exponent == other.exponent);
  }
};

// Expects the name already lower-cased: 'a' counts 1, 'z' 26, the grave accent 0 and a blank -64.
// The unsigned loop variable makes bytes above 127 count 32 to 159 instead of going negative.
ScaledProduct scaledProduct(std::string_view loweredName) {
  ScaledProduct product;
  for (unsigned char c : loweredName) {
    product.value *= static_cast<float>(static_cast<int>(c) - 96);
    // One rescaling per step is enough: the value was below 2^64 and a factor is at most 159 in
    // size, so it stays below 2^72, far from the float limit. Factors other than 0 are whole
    // numbers, so nothing shrinks below 1 and no bits are lost to underflow.
    if (std::fabs(product.value) >= 0x1p64f) {
      product.value *= 0x1p-64f;
      product.exponent += 64;
    }
  }
  return product;
}

// Also pins the form of LetterProduct: a significand of size 1 up to 2 with a matching exponent.
// For "aff" the product 36 is 0.5625 * 2^6 by frexp, so the significand must be 1.125 and the
// exponent 5.
bool sameProduct(const LetterProduct& product, const ScaledProduct& expected) {
  // Zero has no such normal form, so it is settled before frexp: both sides must be zero, whatever
  // their exponents or signs.
  if (expected.value == 0 || product.significand == 0) {
    return expected.value == 0 && product.significand == 0;
  }
  int shift = 0;
  const float fraction = std::frexp(expected.value, &shift);
  return product.significand == 2 * fraction && product.exponent == expected.exponent + shift - 1;
}

std::uint32_t byteSum(std::string_view name) {
  std::uint32_t sum = 0;
  // Taken as unsigned, as a signed char would subtract for bytes above 127.
  for (unsigned char c : name) sum += c;
  return sum;
}

// The names go in as they stand, without lower-casing. "aff" and "bbi" share the sum 301 and the
// product 36 without being anagrams; "^ b" and "pp" share 224 and 256 although their lengths
// differ, so a signature alone does not make a finding.
TEST(NameSignature, SumAndProductExamples) {
  // 26^28 is about 2^131.6, past the largest float, so this name shows that a product beyond
  // single precision neither raises an error nor breaks equality.
  const std::string z28(28, 'z');
  const struct {
    std::string a, b;
    bool sameSignature;
  } cases[] = {
      {"", "", true},
      {"ab", "ba", true},
      {"aff", "bbi", true},
      {"wxyzwxyz", "zyxwzyxw", false},
      {"`qq", "` \xC2", true},
      {"a`b", "b`a", true},
      {"^ b", "pp", true},
      {z28, z28, true},
      {"\x84pfel", "\x8Epfel", false},
  };
  for (const auto& c : cases) {
    NameSignature a, b;
    // An assertion rather than an expectation, because the checks after it would otherwise read a
    // signature that was not computed.
    ASSERT_EQ(codeRaisedBy([&] { a = computeSignature(c.a); }), nothingRaised) << c.a;
    ASSERT_EQ(codeRaisedBy([&] { b = computeSignature(c.b); }), nothingRaised) << c.b;
    EXPECT_EQ(a == b, c.sameSignature) << "'" << c.a << "' vs '" << c.b << "'";
    EXPECT_EQ(a.letterSum, byteSum(c.a)) << c.a;
    EXPECT_TRUE(sameProduct(a.letterProduct, scaledProduct(c.a))) << c.a;
  }
  const NameSignature empty = computeSignature("");
  EXPECT_EQ(empty.letterSum, 0u);
  EXPECT_EQ(
      std::ldexp(empty.letterProduct.significand, static_cast<int>(empty.letterProduct.exponent)),
      1);
  const NameSignature aff = computeSignature("aff");
  EXPECT_EQ(aff.letterSum, 301u);
  EXPECT_EQ(std::ldexp(aff.letterProduct.significand, static_cast<int>(aff.letterProduct.exponent)),
            36);
  // The step-by-step products of the two anagrams differ in single precision.
  EXPECT_EQ(scaledProduct("wxyzwxyz").value, 128737435648.0f);
  // The exact product is 128737440000, which lies between these two neighbouring floats, 8192
  // apart. The order of the letters decides which one the rounding ends on, so these anagrams get
  // different signatures.
  EXPECT_EQ(scaledProduct("zyxwzyxw").value, 128737443840.0f);
  // The grave accent pair has the products +0 and -0 in single precision.
  EXPECT_FALSE(std::signbit(scaledProduct("`qq").value));
  EXPECT_TRUE(std::signbit(scaledProduct("` \xC2").value));
}

// Names of letters mostly, with blanks, digits, the grave accent and bytes above 127:
// every product that stays finite in single precision is that value bit for bit, and
// every other one is what float arithmetic without overflow gives.
TEST(NameSignature, ProductIsSinglePrecisionStepByStep) {
  std::mt19937 random(20070803);
  // The grave accent makes products zero, the bytes below it give negative factors, and those
  // above 127 give large ones.
  const std::string_view rare = " 09-._`{~\x84\x8E\x9A\xE1\xFF";
  // Count how many names fall on each side of the float range, so that the bounds at the end can
  // prove that both were tried.
  int finite = 0, beyondFloat = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string name(random() % 41, ' ');
    for (char& byte : name) {
      byte =
          random() % 8 == 0 ? rare[random() % rare.size()] : static_cast<char>('a' + random() % 26);
    }
    const NameSignature signature = computeSignature(name);
    ASSERT_EQ(signature.letterSum, byteSum(name)) << name;
    ASSERT_TRUE(sameProduct(signature.letterProduct, scaledProduct(name))) << name;
    float plain = 1;
    for (unsigned char c : name) plain *= static_cast<float>(static_cast<int>(c) - 96);
    // Catches NaN as well as infinity: a grave accent after an overflow multiplies infinity by 0.
    // Such names were already checked against scaledProduct above.
    if (!std::isfinite(plain)) {
      ++beyondFloat;
      continue;
    }
    ++finite;
    const LetterProduct& product = signature.letterProduct;
    // A double holds every finite float exactly, so this comparison adds no rounding of its own.
    ASSERT_EQ(
        std::ldexp(static_cast<double>(product.significand), static_cast<int>(product.exponent)),
        static_cast<double>(plain))
        << name;
  }
  EXPECT_GT(finite, 5000);
  EXPECT_GT(beyondFloat, 1000);
}

// The findings of a header given without its unused entry 0, as the comparison
// hands them on.
std::vector<NameFinding> findingsOf(const std::vector<std::string>& names) {
  // The filler makes an index in the vector equal to the column number, so the first name is
  // column 1 in the findings.
  std::vector<std::string> headerNames{""};
  headerNames.insert(headerNames.end(), names.begin(), names.end());
  std::vector<NameFinding> findings;
  const std::uint64_t count =
      compareHeaderNames(headerNames, [&](const NameFinding& f) { findings.push_back(f); });
  // The returned count must match the calls made to the callback, so each use of this helper
  // checks that too.
  EXPECT_EQ(count, findings.size());
  return findings;
}

constexpr FindingKind duplicate = FindingKind::duplicate;
constexpr FindingKind caseOnly = FindingKind::caseOnly;
constexpr FindingKind similar = FindingKind::similar;

TEST(CompareHeaderNames, FindingsOfTheEdgeCases) {
  const std::string z28(28, 'z'), Z28(28, 'Z'), blanks22(22, ' ');
  const struct {
    std::vector<std::string> names;
    std::vector<NameFinding> findings;
  } cases[] = {
      {{"Name"}, {}},
      {{""}, {}},
      {{"Name", "Ort", "NAME"}, {{1, 3, caseOnly}, {1, 3, similar}}},
      // Byte-equal names are duplicates; names that differ in letter case alone are not.
      {{"Ort", "Ort"}, {{1, 2, duplicate}, {1, 2, similar}}},
      {{"", ""}, {{1, 2, duplicate}, {1, 2, similar}}},
      {{"a", "A", "a"},
       {{1, 2, caseOnly},
        {1, 2, similar},
        {1, 3, duplicate},
        {1, 3, similar},
        {2, 3, caseOnly},
        {2, 3, similar}}},
      {{"\x8E", "\x8E"}, {{1, 2, duplicate}, {1, 2, similar}}},
      {{"ab", "ba"}, {{1, 2, similar}}},
      {{"aff", "bbi"}, {{1, 2, similar}}},
      {{"wxyzwxyz", "zyxwzyxw"}, {}},
      {{"^ b", "pp"}, {}},
      {{"ab", "ab ", "AB"}, {{1, 3, caseOnly}, {1, 3, similar}}},
      {{"\x8E"
        "pfel",
        "\x84"
        "pfel"},
       {}},
      {{"`qq", "` \xC2"}, {{1, 2, similar}}},
      {{z28, "Ort"}, {}},
      {{"Ort", z28}, {}},
      {{z28, std::string(1, 'y') + std::string(27, 'z')}, {}},
      {{z28, "Ort", Z28}, {{1, 3, caseOnly}, {1, 3, similar}}},
      {{"Ort", Z28, z28}, {{2, 3, caseOnly}, {2, 3, similar}}},
      {{"a" + blanks22 + "b", "b" + blanks22 + "a"}, {{1, 2, similar}}},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "Q", "q"},
       {{10, 11, caseOnly}, {10, 11, similar}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findingsOf(c.names), c.findings) << ::testing::PrintToString(c.names);
  }
}

// The straightforward procedure: every pair in order, the lower-cased names and the
// signatures computed afresh.
std::vector<NameFinding> findingsOfEveryPair(const std::vector<std::string>& names) {
  std::vector<NameFinding> findings;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      const std::string a = lowerCased(names[i]), b = lowerCased(names[j]);
      const auto first = static_cast<std::uint16_t>(i + 1);
      const auto second = static_cast<std::uint16_t>(j + 1);
      if (a == b) findings.push_back({first, second, names[i] == names[j] ? duplicate : caseOnly});
      const bool sameSignature = byteSum(a) == byteSum(b) && scaledProduct(a) == scaledProduct(b);
      if (a.size() == b.size() && sameSignature) {
        findings.push_back({first, second, similar});
      }
    }
  }
  return findings;
}

// Small headers full of case duplicates, anagrams and look-alike names.
TEST(CompareHeaderNames, FindingsAreThoseOfEveryPairInOrder) {
  std::mt19937 random(3);
  // So few characters that short names collide often; "f" and "i" are there so that pairs like
  // "aff" and "bbi" can turn up.
  const std::string_view bytes = "abAB`fi ";
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> names(1 + random() % 30);
    for (std::string& name : names) name = test::randomName(random, random() % 4, bytes);
    ASSERT_EQ(findingsOf(names), findingsOfEveryPair(names)) << ::testing::PrintToString(names);
  }
}

// A few hundred names as wide headers have them, with every kind of look-alike
// planted among them: identical names, case twins, anagrams, names of equal sum and
// product that are no anagrams, and names holding the grave accent.
std::vector<std::string> lookAlikeNames(std::mt19937& random, std::size_t count) {
  const std::string_view bytes = "abcdefghijklmnopqrstuvwxyzAEIOUZ` 19\x84\x8E";
  const std::string_view planted[] = {"aff", "bbi", "AFF", "ab", "BA", "`qq", "` \xC2"};
  std::vector<std::string> names;
  while (names.size() < count) {
    // A copy, not a reference, since adding to names may move its elements. The first round has
    // nothing to pick from and starts from "aff".
    const std::string earlier =
        names.empty() ? std::string(planted[0]) : names[random() % names.size()];
    // Four of the six outcomes repeat, recase, shuffle or plant a name; the other two fall to the
    // default and add a fresh one.
    switch (random() % 6) {
      case 0: names.push_back(earlier); break;
      case 1: names.push_back(random() % 2 ? upperCased(earlier) : lowerCased(earlier)); break;
      case 2:
        // Standard libraries may shuffle differently from the same seed, so the lists are not
        // fixed everywhere. Tests must derive their expected findings from the list itself.
        names.push_back(earlier);
        std::shuffle(names.back().begin(), names.back().end(), random);
        break;
      case 3: names.emplace_back(planted[random() % std::size(planted)]); break;
      default: names.push_back(test::randomName(random, 1 + random() % 5, bytes));
    }
  }
  return names;
}

TEST(CompareHeaderNames, FindingsOfAFewHundredLookAlikesAreThoseOfEveryPair) {
  std::mt19937 random(16383);
  for (int round = 0; round < 4; ++round) {
    const std::vector<std::string> names = lookAlikeNames(random, 300);
    const std::vector<NameFinding> expected = findingsOfEveryPair(names);
    // Guards the test itself: with hardly any findings, the comparison below would pass while
    // proving little.
    ASSERT_GT(expected.size(), 100u);
    ASSERT_EQ(findingsOf(names), expected);
  }
}

std::string identical(std::string_view a, int i, std::string_view b, int j) {
  return "The Columns " + std::string(a) + " (col. " + std::to_string(i) + ") and " +
         std::string(b) + " (col. " + std::to_string(j) +
         ") are identical, only lower/upper differences";
}

// The wording differs from the line for case twins beyond its ending: "columns" is in small
// letters here. Both texts are compared byte for byte.
std::string similarText(std::string_view a, int i, std::string_view b, int j) {
  return "The columns " + std::string(a) + " (col. " + std::to_string(i) + ") and " +
         std::string(b) + " (col. " + std::to_string(j) + ") seems not too different.";
}

std::string linesOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// What the writer of one comparison wrote: the report section, the console and the
// findings handed on.
struct Comparison {
  int code = nothingRaised;
  // Stays 0 when the writer raises a code, since the assignment is then not reached; handedOn
  // still keeps what was passed on before.
  std::uint64_t findingCount = 0;
  std::string report;
  std::string console;
  std::vector<NameFinding> handedOn;
};

// The writer writes to a real report file and the real console.
class WriteNameComparisonTest : public test::ScratchDirectory {
 protected:
  Comparison write(const std::vector<std::string>& names) {
    std::vector<std::string> headerNames{""};
    headerNames.insert(headerNames.end(), names.begin(), names.end());
    Comparison result;
    Console console;
    ChannelTable channels;
    LineWriter writer(console, channels);
    channels.openOutput(reportChannel, "DARVELO.OUT");
    ::testing::internal::CaptureStdout();
    // Catching the code here lets the flush, the end of the capture and the closing of the report
    // still run, so a test can look at what was written before the failure.
    result.code = codeRaisedBy([&] {
      result.findingCount = writeNameComparison(
          writer, headerNames, [&](const NameFinding& f) { result.handedOn.push_back(f); });
    });
    // Text still held by the console has to reach standard output before the capture ends, or it
    // would be missing from the result.
    console.flush();
    result.console = ::testing::internal::GetCapturedStdout();
    // Closed before the file is read back, so that the report is complete on disk.
    channels.closeChannel(reportChannel);
    result.report = test::readFile("DARVELO.OUT");
    return result;
  }
};

// Both kinds in the report and on the console, column numbers past one digit and
// empty names; the section of a header without findings.
TEST_F(WriteNameComparisonTest, FindingLinesOfBothKinds) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> lines;
  } cases[] = {
      {{"Name", "Ort"}, {}},
      {{"", ""},
       {"The Columns  (col. 1) and  (col. 2) are identical, only lower/upper differences",
        "The columns  (col. 1) and  (col. 2) seems not too different."}},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "Q", "ab", "q", "ba"},
       {"The Columns Q (col. 10) and q (col. 12) are identical, only lower/upper differences",
        "The columns Q (col. 10) and q (col. 12) seems not too different.",
        "The columns ab (col. 11) and ba (col. 13) seems not too different."}},
  };
  for (const auto& c : cases) {
    const Comparison result = write(c.names);
    const std::string findings = linesOf(c.lines);
    const std::string header = ::testing::PrintToString(c.names);
    EXPECT_EQ(result.code, nothingRaised) << header;
    EXPECT_EQ(result.findingCount, c.lines.size()) << header;
    // The heading stands in every report, while "Keine Fehler!" appears only without findings.
    // Neither goes to the console, which gets the finding lines alone.
    EXPECT_EQ(result.report,
              "Fehleranalyse:\r\n" + findings + (c.lines.empty() ? "Keine Fehler!\r\n" : ""))
        << header;
    EXPECT_EQ(result.console, findings) << header;
    EXPECT_EQ(result.handedOn, findingsOf(c.names)) << header;
  }
}

// The failing finding is neither written nor handed on; those before it are both.
TEST_F(WriteNameComparisonTest, FindingTextOverTheTextLimitRaises5BeforeItIsWritten) {
  const std::string name(16380, 'n');
  const Comparison result = write({"Ort", "ORT", name, lowerCased(name), upperCased(name)});
  EXPECT_EQ(result.code, 5);
  const std::string findings =
      linesOf({identical("Ort", 1, "ORT", 2), similarText("Ort", 1, "ORT", 2)});
  // The section just breaks off after the last good line, with no closing text.
  EXPECT_EQ(result.report, "Fehleranalyse:\r\n" + findings);
  EXPECT_EQ(result.console, findings);
  EXPECT_EQ(result.handedOn, (std::vector<NameFinding>{{1, 2, caseOnly}, {1, 2, similar}}));
}

}  // namespace
}  // namespace darvelo
