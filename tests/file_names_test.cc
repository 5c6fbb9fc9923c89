#include "textio/file_names.h"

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
  void SetUp() override {
    ScratchDirectory::SetUp();
    for (const char* directory : {"daten", "daten/Archiv", "Zwei", "zwei"}) {
      std::filesystem::create_directory(directory);
    }
    for (const char* file : {"kunden.csv", "Data.csv", "data.csv", "ReadMe", "README", "readme.txt",
                             "daten/Kunden.CSV", "daten/Archiv/alt.csv", "zwei/nur-klein.csv",
                             "\x8E" "pfel.csv"}) {
      writeFile(file, "x");
    }
  }
};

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
      {"\x8E" "PFEL.CSV", "\x8E" "pfel.csv", true},
      {"\x84" "pfel.csv", "\x84" "pfel.csv", false},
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

TEST_F(FileNamesTest, AbsoluteNamesAreResolvedFromTheRoot) {
  const std::string scratch = directory().string();
  const ResolvedName resolved = resolveName(scratch + "\\DATEN/KUNDEN.CSV");
  EXPECT_EQ(resolved.path, scratch + "/daten/Kunden.CSV");
  EXPECT_TRUE(resolved.exists);
}

TEST_F(FileNamesTest, MissingOrNonDirectoryOnTheWayRaises76) {
  for (std::string_view name : {"fehlt/kunden.csv", "fehlt\\kunden.csv", "daten/fehlt/alt.csv",
                                "kunden.csv/x", "daten\\Kunden.CSV\\x", "DATEN/ARCHIV/alt.csv/y"}) {
    EXPECT_EQ(codeRaisedBy([&] { resolveName(name); }), 76) << name;
  }
}

}  // namespace
}  // namespace darvelo
