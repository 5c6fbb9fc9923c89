#include "documents/page_file.h"

#include <gtest/gtest.h>

#include <string>

namespace darvelo {
namespace {

// The page may not take the place of one of the run's four files in the current
// folder, in any letter case and however the folder is spelled; elsewhere it may.
TEST(PageFile, UsageErrorForTheRunsOwnFiles) {
  const struct {
    std::string_view file;
    std::string_view named;  // empty: no usage error
  } cases[] = {
      {"DARVELO.OUT", "DARVELO.OUT"},
      {"darvelo.out", "DARVELO.OUT"},
      {"Darvelo.Inp", "DARVELO.INP"},
      {"./darvelo.sta", "DARVELO.STA"},
      {".\\DARVELO.LIS", "darvelo.lis"},
      {"././/darvelo.lis", "darvelo.lis"},
      {"page.html", ""},
      {"sub/DARVELO.OUT", ""},
      {"DARVELO.OUT.html", ""},
      {"../DARVELO.OUT", ""},
      {"DARVELO.OUT/x", ""},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> error = pageFileUsageError(c.file);
    if (c.named.empty()) {
      EXPECT_EQ(error, std::nullopt) << c.file;
    } else {
      EXPECT_EQ(error, "darvelo: --html=FILE names " + std::string(c.named) +
                           ", one of the run's own files; name the page otherwise")
          << c.file;
    }
  }
}

}  // namespace
}  // namespace darvelo
