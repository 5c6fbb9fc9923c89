/*
 * Checks how a name is resolved against what is really on disk: each component is looked up in
 * turn, and the result is the spelling found there plus whether the last one exists. The fixture
 * fills a scratch directory with entries that differ only in case, and the tests then use relative
 * names, so the working directory must be that scratch directory. Raised codes are captured as
 * numbers, 52 for names too long and 76 for a broken way to the last component.
 */
#include "files/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace darvelo {
namespace {

using test::codeRaisedBy;
using test::nothingRaised;
using test::writeFile;

class FileNamesTest : public test::ScratchDirectory {
 protected:
  // The base set-up has to come first, since the relative names below are created in the directory
  // it provides. Data.csv beside data.csv and Zwei beside zwei need a file system that tells case
  // apart.
  void SetUp() override {
    ScratchDirectory::SetUp();
    // Parents stand before their children, as create_directory makes one level only.
    for (const char* directory : {"daten", "daten/Archiv", "Zwei", "zwei"}) {
      std::filesystem::create_directory(directory);
    }
    for (const char* file : {"kunden.csv", "Data.csv", "data.csv", "ReadMe", "README", "readme.txt",
                             "daten/Kunden.CSV", "daten/Archiv/alt.csv", "zwei/nur-klein.csv",
                             "\x8E"
                             "pfel.csv"}) {
      writeFile(file, "x");
    }
  }
};

// With several case-blind candidates the first in byte order wins: DATA.CSV gives Data.csv, readme
// gives README. The choice is not undone later, so ZWEI settles on Zwei and nur-klein.csv is then
// not found, though zwei holds it. Only ASCII letters fold: byte 84 does not match byte 8E. A
// missing last component keeps its spelling and raises nothing.
TEST_F(FileNamesTest, EachComponentMatchesExactlyElseCaseBlind) {
  const struct {
    std::string_view name;
    std::string_view path;
    bool exists;
  } cases[] = {
      {"kunden.csv", "kunden.csv", true},
      {"KUNDEN.CSV", "kunden.csv", true},
      {"Kunden.csv", "kunden.csv", true},
      {"data.csv", "data.csv", true},
      {"Data.csv", "Data.csv", true},
      {"DATA.CSV", "Data.csv", true},
      {"readme", "README", true},
      {"ReadMe", "ReadMe", true},
      {"daten/kunden.csv", "daten/Kunden.CSV", true},
      {"Daten/Kunden.CSV", "daten/Kunden.CSV", true},
      {"DATEN\\KUNDEN.csv", "daten/Kunden.CSV", true},
      {"daten\\archiv/ALT.csv", "daten/Archiv/alt.csv", true},
      {"daten//archiv\\\\alt.csv", "daten/Archiv/alt.csv", true},
      {"./daten/../KUNDEN.CSV", "./daten/../kunden.csv", true},
      {"DATEN", "daten", true},
      {"zwei/nur-klein.csv", "zwei/nur-klein.csv", true},
      {"ZWEI/nur-klein.csv", "Zwei/nur-klein.csv", false},
      {"\x8E"
       "PFEL.CSV",
       "\x8E"
       "pfel.csv",
       true},
      {"\x84"
       "pfel.csv",
       "\x84"
       "pfel.csv",
       false},
      {"darvelo.out", "darvelo.out", false},
      {"daten/Neu.TXT", "daten/Neu.TXT", false},
      {"DATEN/archiv/Neu", "daten/Archiv/Neu", false},
  };
  for (const auto& c : cases) {
    ResolvedName resolved{};
    ASSERT_EQ(codeRaisedBy([&] { resolved = resolveName(c.name); }), nothingRaised) << c.name;
    EXPECT_EQ(resolved.path, c.path) << c.name;
    EXPECT_EQ(resolved.exists, c.exists) << c.name;
  }
}

// A name as typed: the exact spelling, then the lower-cased one, then case-blind.
TEST_F(FileNamesTest, TypedNamesTryTheirLowerCasedSpellingBeforeCaseBlindMatches) {
  // Pairs in both spellings let the lower-cased try show: LESE.TXT now gives lese.txt, where the
  // first case-blind match is Lese.txt. REAdme has no lower-cased twin and still falls back to
  // README.
  for (const char* file : {"Lese.txt", "lese.txt", "Zwei/Klein.csv", "zwei/klein.csv"}) {
    writeFile(file, "x");
  }
  const struct {
    std::string_view name;
    std::string_view path;
  } cases[] = {
      {"Lese.txt", "Lese.txt"},
      {"LESE.TXT", "lese.txt"},
      {"LESE.txt", "lese.txt"},
      {"DATA.CSV", "data.csv"},
      {"ReadMe", "ReadMe"},
      {"README.TXT", "readme.txt"},
      {"REAdme", "README"},
      {"ZWEI/KLEIN.CSV", "zwei/klein.csv"},
      {"Zwei/KLEIN.csv", "Zwei/Klein.csv"},
  };
  for (const auto& c : cases) {
    ResolvedName resolved{};
    ASSERT_EQ(codeRaisedBy([&] { resolved = resolveName(c.name, NameSpelling::asTyped); }),
              nothingRaised)
        << c.name;
    EXPECT_EQ(resolved.path, c.path) << c.name;
  }
  // The run's own names keep the first case-blind match.
  EXPECT_EQ(resolveName("LESE.TXT").path, "Lese.txt");
}

TEST_F(FileNamesTest, NamesTheSystemRefusesAsTooLongRaise52) {
  // 2100 times "./" makes 4200 characters, past Linux's 4096 for a path although each component is
  // short; 300 letters pass its 255 for one component.
  std::string deepPath;
  for (int k = 0; k < 2100; ++k) deepPath += "./";
  // The third name has its overlong component in the middle, where a merely missing directory
  // would raise 76.
  for (const std::string& name : {std::string(300, 'n'), "daten/" + std::string(300, 'n'),
                                  std::string(300, 'n') + "/kunden.csv", deepPath + "kunden.csv"}) {
    for (const NameSpelling spelling : {NameSpelling::asSpelled, NameSpelling::asTyped}) {
      EXPECT_EQ(codeRaisedBy([&] { resolveName(name, spelling); }), 52) << name.size();
    }
  }
}

TEST_F(FileNamesTest, AbsoluteNamesAreResolvedFromTheRoot) {
  const std::string scratch = directory().string();
  const ResolvedName resolved = resolveName(scratch + "\\DATEN/KUNDEN.CSV");
  EXPECT_EQ(resolved.path, scratch + "/daten/Kunden.CSV");
  EXPECT_TRUE(resolved.exists);
}

// Only the last component may be missing without an error. A file used as a directory counts like
// a missing directory, also when it was reached by a case-blind match.
TEST_F(FileNamesTest, MissingOrNonDirectoryOnTheWayRaises76) {
  for (std::string_view name : {"fehlt/kunden.csv", "fehlt\\kunden.csv", "daten/fehlt/alt.csv",
                                "kunden.csv/x", "daten\\Kunden.CSV\\x", "DATEN/ARCHIV/alt.csv/y"}) {
    EXPECT_EQ(codeRaisedBy([&] { resolveName(name); }), 76) << name;
  }
}

}  // namespace
}  // namespace darvelo
