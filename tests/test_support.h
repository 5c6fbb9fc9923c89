// Shared pieces of the unit tests: the code a step raises, a scan's outcome, and a
// scratch directory that a test works in as its current directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "failure/run_time_error.h"
#include "reference_rules.h"
#include "text/dialect.h"

namespace darvelo::test {

inline constexpr int nothingRaised = -1;

// Return the code of the RunTimeError that `step` raises, or nothingRaised.
template <typename Step>
int codeRaisedBy(Step&& step) {
  try {
    step();
  } catch (const RunTimeError& failure) {
    return number(failure.code());
  }
  return nothingRaised;
}

// The code and the place of the RunTimeError that `step` raises; nothingRaised and no
// place when it raises none.
struct Raised {
  int code = nothingRaised;
  TablePlace place;
  bool operator==(const Raised& other) const {
    return code == other.code && place.line == other.place.line &&
           place.column == other.place.column;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Raised& raised) {
  return out << "code " << raised.code << " at line " << raised.place.line << ", column "
             << raised.place.column;
}

template <typename Step>
Raised failureRaisedBy(Step&& step) {
  try {
    step();
  } catch (const RunTimeError& failure) {
    return {number(failure.code()), failure.place()};
  }
  return {};
}

// The failure (code and place), or the counts and the number of data rows.
struct ScanOutcome {
  Raised failure;
  std::vector<std::uint64_t> counts;  // compared only when nothing was raised
  std::uint64_t rows = 0;             // the same
  bool operator==(const ScanOutcome& other) const {
    return failure == other.failure &&
           (failure.code != nothingRaised || (counts == other.counts && rows == other.rows));
  }
};

inline std::ostream& operator<<(std::ostream& out, const ScanOutcome& outcome) {
  out << outcome.failure << ", " << outcome.rows << " rows, counts";
  for (std::size_t k = 1; k < outcome.counts.size(); ++k) out << ' ' << outcome.counts[k];
  return out;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << "cannot write " << path;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each test runs in a fresh empty directory of its own, removed afterwards; the run
// finds its files by name in the current directory.
class ScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    const auto name = "darvelo-unit-" + std::to_string(seed()) + "-" + std::to_string(seed());
    directory_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directory(directory_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }
  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

// The reference's quoting of `dialect`'s bytes.
inline reference::Quoting quotingOf(const Dialect& dialect) {
  return {static_cast<char>(dialect.separator), static_cast<char>(dialect.quoteMark),
          static_cast<char>(dialect.escape)};
}

// A name of `length` bytes drawn from `alphabet`.
inline std::string randomName(std::mt19937& random, std::size_t length, std::string_view alphabet) {
  std::string name(length, ' ');
  for (char& byte : name) byte = alphabet[random() % alphabet.size()];
  return name;
}

}  // namespace darvelo::test
