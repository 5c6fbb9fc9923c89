/*
 * Decides whether a finished check deserves a hint, testing the cheap reasons against one before
 * it reads the table again for a sample.
 */
#include "run/reading_hint.h"

namespace darvelo {

std::optional<DialectHint> readingOptionHint(TableCheck& check, FailureStop& stop) {
  if (check.unreadUtf16Mark()) return utf16Hint();
  // Only a run that read the header line can have read it wrongly.
  const RunOptions& options = check.options();
  if (options.given.any() || options.autoDialect || !check.record().headerCount) {
    return std::nullopt;
  }
  const FailureDescription* failure = stop.firstFailure();
  if (failure && failure->isBreak) return std::nullopt;
  const std::uint64_t stopLine = failure ? failure->place.line : 0;
  if (failure && stopLine == 0) return std::nullopt;
  std::optional<DialectHint> hint;
  stop.attemptQuietly([&] {
    const TableSample sample = check.readInputSample();
    hint = dialectHint(sample.bytes, sample.cut, stopLine);
  });
  return hint;
}

}  // namespace darvelo
