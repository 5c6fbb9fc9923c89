// Micro-benchmarks of the run's inner loops: the line reader, the field splitter, the
// block path by separator and under --quotes, the name comparison and alphabetical
// list of the widest headers, and the widest header held against a reordered copy of
// itself. The name comparison's
// findings go to standard output as in a run, so the benchmark table goes to
// standard error: run it with standard output sent to /dev/null.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_writer.h"
#include "files/channel_table.h"
#include "files/input_file.h"
#include "files/work_files.h"
#include "reference/header_comparison.h"
#include "run/alphabetical_list.h"
#include "run/name_comparison.h"
#include "scan/row_block_scan.h"
#include "text/field_splitter.h"

namespace darvelo {
namespace {

constexpr std::string_view tableName = "BENCH.INP";

// A data row of `fields` fields: words, numbers, quoted and empty fields, cut by
// `separator`; a separator inside a sample becomes ";".
std::string dataRow(std::mt19937& random, int fields, unsigned char separator = defaultSeparator) {
  static const std::string_view samples[] = {"Meier", "12345",      "\"Hans\"",         "",    " ",
                                             "3,75",  "2024-05-17", "Musterstrasse 12", "\"\""};
  const auto cut = static_cast<char>(separator);
  std::string row;
  for (int k = 0; k < fields; ++k) {
    if (k > 0) row += cut;
    std::string sample(samples[random() % std::size(samples)]);
    std::replace(sample.begin(), sample.end(), cut, static_cast<char>(defaultSeparator));
    row += sample;
  }
  return row;
}

// The names of the widest header line of `count` columns: as short as the line's
// 32,766 bytes allow, one byte each at 16,383 columns, so that they must repeat.
std::vector<std::string> widestHeaderNames(int count) {
  std::string heads;
  for (int byte = 33; byte < 256; ++byte) {
    if (byte != ';' && byte != '"') heads += static_cast<char>(byte);
  }
  const std::string_view digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  const int budget = static_cast<int>(maxLineLength) - (count - 1);
  std::vector<std::string> names{""};
  for (int k = 0; k < count; ++k) {
    const int length = budget / count + (k < budget % count ? 1 : 0);
    std::string name(1, heads[static_cast<std::size_t>(k) % heads.size()]);
    for (int rest = k / static_cast<int>(heads.size()); static_cast<int>(name.size()) < length;
         rest /= 36) {
      name.insert(1, 1, digits[static_cast<std::size_t>(rest % 36)]);
    }
    names.push_back(name);
  }
  return names;
}

// Every benchmark works in a scratch directory of its own, as the run works in the
// current directory.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    directory_ = std::filesystem::temp_directory_path() /
                 ("darvelo-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directory(directory_);
    std::filesystem::current_path(directory_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path directory_;
};

void lineReader(benchmark::State& state) {
  ScratchDirectory scratch;
  std::mt19937 random(1);
  std::uint64_t bytes = 0;
  {
    std::ofstream table(std::string(tableName), std::ios::binary);
    while (bytes < (std::uint64_t{64} << 20)) {
      const std::string row = dataRow(random, static_cast<int>(state.range(0))) + "\r\n";
      table << row;
      bytes += row.size();
    }
  }
  std::string line;
  for (auto _ : state) {
    ChannelTable channels;
    channels.openInput(inputChannel, tableName);
    InputFile& input = channels.input(inputChannel);
    do {
      input.readLine(line);
      benchmark::DoNotOptimize(line.data());
    } while (!input.atEndOfFile());
    channels.closeChannel(inputChannel);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(lineReader)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

void fieldSplitter(benchmark::State& state) {
  std::mt19937 random(2);
  std::vector<std::string> rows;
  std::size_t bytes = 0;
  while (bytes < (std::size_t{1} << 20)) {
    rows.push_back(dataRow(random, static_cast<int>(state.range(0))));
    bytes += rows.back().size();
  }
  for (auto _ : state) {
    std::size_t filled = 0;
    for (const std::string& row : rows) {
      FieldSplitter splitter(row, Dialect{});
      for (std::string_view field; splitter.nextField(field);) filled += !field.empty();
    }
    benchmark::DoNotOptimize(filled);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(fieldSplitter)->Arg(20)->Arg(16383);

// 64 MB of CR LF rows of 20 columns in memory, split by `separator`, with the byte
// before the first row and the 64 bytes after the last readable, as the block path
// requires.
class RowsInMemory {
 public:
  explicit RowsInMemory(unsigned char separator) {
    std::mt19937 random(3);
    std::string rows;
    while (rows.size() < (std::size_t{64} << 20)) rows += dataRow(random, 20, separator) + "\r\n";
    bytes_.assign(1 + rows.size() + 64, 'x');
    std::copy(rows.begin(), rows.end(), bytes_.begin() + 1);
  }
  const unsigned char* begin() const { return bytes_.data() + 1; }
  const unsigned char* end() const { return bytes_.data() + bytes_.size() - 64; }
  std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size() - 65); }

 private:
  std::vector<unsigned char> bytes_;
};

// The block path on one thread over those rows, split by the separator given: ";",
// ",", and ":", which the AVX2 byte sets hold apart.
void blockScan(benchmark::State& state) {
  const Dialect dialect{static_cast<unsigned char>(state.range(0))};
  const RowsInMemory rows(dialect.separator);
  std::vector<std::uint64_t> counts(20 + 2);
  for (auto _ : state) {
    const CleanRows counted =
        countCleanRows({rows.begin(), rows.end(), RowEnds::cr}, dialect, {counts, 2});
    benchmark::DoNotOptimize(counted.rows);
  }
  state.SetBytesProcessed(rows.size() * state.iterations());
}
BENCHMARK(blockScan)->Arg(';')->Arg(',')->Arg(':')->Unit(benchmark::kMillisecond);

// The ";" rows under --quotes, by the plain block path that checks their quote marks.
void plainlyQuotedScan(benchmark::State& state) {
  const Dialect dialect{defaultSeparator, true};
  const RowsInMemory rows(dialect.separator);
  std::vector<std::uint64_t> counts(20 + 2);
  for (auto _ : state) {
    const CleanRows counted =
        countPlainlyQuotedRows({rows.begin(), rows.end(), RowEnds::cr}, dialect, {counts, 2});
    if (counted.next != rows.end()) state.SkipWithError("a row left the plain path");
    benchmark::DoNotOptimize(counted.rows);
  }
  state.SetBytesProcessed(rows.size() * state.iterations());
}
BENCHMARK(plainlyQuotedScan)->Unit(benchmark::kMillisecond);

void nameComparison(benchmark::State& state) {
  ScratchDirectory scratch;
  const std::vector<std::string> names = widestHeaderNames(static_cast<int>(state.range(0)));
  Console console;
  std::uint64_t findings = 0;
  for (auto _ : state) {
    ChannelTable channels;
    LineWriter writer(console, channels);
    channels.openOutput(reportChannel, "DARVELO.OUT");
    findings = writeNameComparison(writer, names);
    channels.closeChannel(reportChannel);
    console.flush();
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(nameComparison)->Arg(16383)->Arg(8000)->Unit(benchmark::kMillisecond);

void alphabeticalList(benchmark::State& state) {
  ScratchDirectory scratch;
  const std::vector<std::string> names = widestHeaderNames(static_cast<int>(state.range(0)));
  Console console;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> sorted = names;
    state.ResumeTiming();
    ChannelTable channels;
    LineWriter writer(console, channels);
    channels.openOutput(reportChannel, "DARVELO.OUT");
    channels.openOutput(listChannel, "darvelo.lis");
    sortHeaderNames(sorted);
    writeAlphabeticalList(writer, sorted);
    channels.closeChannel(listChannel);
    channels.closeChannel(reportChannel);
  }
}
BENCHMARK(alphabeticalList)->Arg(16383)->Arg(8000)->Unit(benchmark::kMillisecond);

// The widest header of distinct UTF-8 names against a shuffled copy of itself
// (argument 0: every name pairs as it is) or against one whose names are all spelled
// otherwise, blanks for underscores and upper case (argument 1: every name goes through
// the case and spelling steps).
void headerComparison(benchmark::State& state) {
  static const std::string_view words[] = {"Kunde", "Straße", "Länge", "Größe", "Ort", "E-Mail"};
  std::vector<std::string> reference;
  for (std::size_t k = 0; k < 16383; ++k) {
    reference.push_back(std::string(words[k % std::size(words)]) + "_" + std::to_string(k));
  }
  std::vector<std::string> header = reference;
  std::shuffle(header.begin(), header.end(), std::mt19937(16383));
  if (state.range(0) == 1) {
    for (std::string& name : header) {
      std::replace(name.begin(), name.end(), '_', ' ');
      std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      });
    }
  }
  std::size_t changes = 0;
  for (auto _ : state) changes = compareHeaders(reference, header).size();
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(headerComparison)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace darvelo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::ConsoleReporter table;
  table.SetOutputStream(&std::cerr);
  table.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
