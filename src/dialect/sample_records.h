// The records of a detection sample read by one dialect as the run would read them:
// without quotes each line split by the field rule (field_splitter.h), with quotes by
// the quoting rules (quoted_record.h) with the dialect's quote mark and escape.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "dialect/sample_lines.h"
#include "text/dialect.h"

namespace darvelo {

// How a value stood in the table: whole in quote marks, closed right before its separator
// or line end; with a quote mark at one end only (or the bytes after its closing quote
// mark), which a reading by the right dialect leaves in no value; or neither.
enum class ValueQuoting : unsigned char { none, whole, stray };

// Gives each record's values, cleaned as the run cleans them, how each was quoted and the
// number of lines the record takes to `takeRecord`, from line `dialect.skip + 1` on; a
// record that runs into the cut end of the sample is left out. Return false when the
// reading fails as the run's would: a quoted value open at the end of the data or
// longer than 32,767 bytes.
using RecordTaker = std::function<void(std::span<const std::string_view> values,
                                       std::span<const ValueQuoting> quoting, std::uint32_t lines)>;
bool readSampleRecords(const SampleLines& sample, const Dialect& dialect,
                       const RecordTaker& takeRecord);

// Return the number of the last value that is not empty, 0 when all are.
std::uint32_t reachOf(std::span<const std::string_view> values);

}  // namespace darvelo
