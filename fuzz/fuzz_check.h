// The fuzz targets' assertion: a broken invariant names its line and aborts, which
// libFuzzer records as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <source_location>

namespace darvelo::fuzzing {

inline void check(bool condition, std::source_location site = std::source_location::current()) {
  if (condition) return;
  std::fprintf(stderr, "broken invariant at %s:%u\n", site.file_name(), site.line());
  std::abort();
}

}  // namespace darvelo::fuzzing
