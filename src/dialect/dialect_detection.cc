#include "dialect/dialect_detection.h"

namespace darvelo {

DetectedDialect detectDialect(std::string_view, const Dialect& given, const DialectParts&) {
  return {given, {}};
}

}  // namespace darvelo
