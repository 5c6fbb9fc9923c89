#include "sets/set_reading.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "console/console.h"
#include "failure/break_request.h"
#include "files/input_file.h"
#include "platform/platform.h"
#include "run/failure_stop.h"
#include "run/table_reading.h"
#include "sets/gathered_documents.h"
#include "sets/set_entry_order.h"
#include "sets/table_paths.h"

namespace darvelo {
namespace {

constexpr auto progressInterval = std::chrono::milliseconds(100);
// Paths found ahead of the workers: enough that none waits for the walk.
constexpr std::size_t waitingPathLimit = 4096;

struct FoundTable {
  std::string path;
  FoundKind kind;
  std::size_t metAt = 0;  // its place in the walk
};

// The paths between the walk and the workers: the walk pushes, each worker pops the
// next, and a closed queue gives no more once it is empty. A walk far ahead of the
// workers waits while the limit of paths wait, so that a list of millions of paths is
// never held whole.
class PathQueue {
 public:
  // REQUIRES: nothing pushed yet. 0: no limit.
  void limitTo(std::size_t capacity) { capacity_ = capacity; }

  // A path pushed into a closed queue is dropped.
  void push(FoundTable table) {
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock,
                 [&] { return closed_ || capacity_ == 0 || waiting_.size() < capacity_; });
      if (closed_) return;
      waiting_.push_back(std::move(table));
    }
    ready_.notify_one();
  }
  bool pop(FoundTable& table) {
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
      if (waiting_.empty()) return false;
      table = std::move(waiting_.front());
      waiting_.pop_front();
    }
    room_.notify_one();
    return true;
  }
  // No more paths come; with `dropping`, those still waiting are dropped (a break).
  void close(bool dropping) {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
      if (dropping) waiting_.clear();
    }
    ready_.notify_all();
    room_.notify_all();
  }

 private:
  std::size_t capacity_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<FoundTable> waiting_;
  bool closed_ = false;
};

SetTable setTableOf(std::string path, TableReading reading) {
  SetTable table;
  table.source = std::move(path);
  table.status = reading.status;
  table.failure = std::move(reading.failure);
  table.reading = std::move(reading.record);
  // What serves the single run's files alone is dropped: a set holds many tables.
  RunRecord& record = table.reading;
  record.file = std::string();
  record.source.reset();
  record.started.reset();
  record.ended.reset();
  record.alphabetical.reset();
  // The columns hold the names once the scan is done.
  if (record.columns) record.header.reset();
  if (record.header) record.header->shrink_to_fit();
  if (record.findings) record.findings->shrink_to_fit();
  table.bytes = reading.bytes;
  return table;
}

// One worker: reads the tables it pops until the queue is closed and empty, or a
// break; keeps what it read for the merge.
class SetWorker {
 public:
  SetWorker(PathQueue& queue, const RunOptions& options, std::atomic<std::size_t>& done,
            std::atomic<std::uint64_t>& bytes)
      : queue_(queue), options_(options), done_(done), bytes_(bytes) {}

  void work() {
    KeptInputBuffers buffers;  // this thread's, for its tables one after another
    readTables();
    // After a break the walk must not wait for room that no worker makes.
    if (breakPending()) queue_.close(true);
  }
  std::vector<SetTable>& read() { return read_; }
  std::vector<EntryOrigin>& origins() { return origins_; }

 private:
  void readTables() {
    for (FoundTable found; !breakPending() && queue_.pop(found);) {
      if (found.kind != FoundKind::table) {
        if (gather(found)) continue;
        if (TableReading broken = brokenDocumentReading(found.path); broken.failure) {
          keep(std::move(found), std::move(broken));
          continue;
        }
      }
      if (found.kind == FoundKind::walkedDocument) {
        done_.fetch_add(1, std::memory_order_relaxed);
        continue;
      }
      TableReading reading = readTableInPlace(
          found.path, options_, options_.strict ? HintSeeking::sought : HintSeeking::skipped);
      // A reading that a break cut short is no table done.
      if (reading.failure && reading.failure->isBreak) return;
      keep(std::move(found), std::move(reading));
    }
  }

  void keep(FoundTable found, TableReading reading) {
    bytes_.fetch_add(reading.bytes, std::memory_order_relaxed);
    read_.push_back(setTableOf(std::move(found.path), std::move(reading)));
    origins_.push_back({found.metAt, false});
    done_.fetch_add(1, std::memory_order_relaxed);
  }

  // A DARVELO document that is not whole fails as a table would; a reading without a
  // failure for any other file.
  static TableReading brokenDocumentReading(const std::string& path) {
    Console console(ConsoleOutput::hidden);
    RunContext context;
    context.step = RunStep::gathering;
    context.fileName = path;
    context.inputName = path;
    FailureStop stop(console, context, StopTelling::quiet);
    stop.guard([&] { refuseBrokenDocument(path); });
    TableReading reading;
    reading.status = stop.finish();
    if (const FailureDescription* failure = stop.firstFailure()) reading.failure = *failure;
    return reading;
  }

  // Takes the tables of the DARVELO document at the found path; false when it holds none.
  bool gather(const FoundTable& found) {
    std::optional<std::vector<SetTable>> tables = gatheredTables(found.path);
    if (!tables) return false;
    std::move(tables->begin(), tables->end(), std::back_inserter(read_));
    origins_.resize(read_.size(), {found.metAt, true});
    done_.fetch_add(1, std::memory_order_relaxed);
    return true;
  }

  PathQueue& queue_;
  const RunOptions& options_;
  std::atomic<std::size_t>& done_;
  std::atomic<std::uint64_t>& bytes_;
  std::vector<SetTable> read_;
  std::vector<EntryOrigin> origins_;  // of read_'s entries
};

// The workers' summaries in the order of orderSetEntries; each worker's are freed as
// they are taken.
std::vector<SetTable> merged(std::vector<SetWorker>& workers) {
  std::size_t count = 0;
  for (SetWorker& worker : workers) count += worker.read().size();
  std::vector<SetTable> tables;
  std::vector<EntryOrigin> origins;
  tables.reserve(count);
  origins.reserve(count);
  for (SetWorker& worker : workers) {
    std::move(worker.read().begin(), worker.read().end(), std::back_inserter(tables));
    origins.insert(origins.end(), worker.origins().begin(), worker.origins().end());
    std::vector<SetTable>().swap(worker.read());
    std::vector<EntryOrigin>().swap(worker.origins());
  }
  orderSetEntries(tables, origins);
  return tables;
}

}  // namespace

// Calls `progress` about ten times a second on a thread of its own until stopped, so
// that it goes on while the walk waits for the path list.
class ProgressTeller {
 public:
  explicit ProgressTeller(const std::function<void()>& tell) {
    try {
      thread_ = platform::threadWithoutBreaks([this, tell] {
        std::unique_lock lock(mutex_);
        while (!stopped_.wait_for(lock, progressInterval, [&] { return stopping_; })) tell();
      });
    } catch (const std::system_error&) {
      // Without a thread of its own the progress is told at the end alone.
    }
  }
  ~ProgressTeller() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread thread_;
};

SetReading readSetTables(const std::vector<std::string>& arguments, const RunOptions& options,
                         const std::function<void(const SetProgress&)>& progress) {
  PathQueue queue;
  std::atomic<std::size_t> found{0};
  std::atomic<std::size_t> done{0};
  std::atomic<std::uint64_t> bytes{0};
  const auto tell = [&] {
    progress({found.load(std::memory_order_relaxed), done.load(std::memory_order_relaxed),
              bytes.load(std::memory_order_relaxed)});
  };
  const unsigned count = std::max(1u, platform::usableProcessorCount());
  std::vector<SetWorker> workers;
  workers.reserve(count);
  for (unsigned k = 0; k < count; ++k) workers.emplace_back(queue, options, done, bytes);
  std::vector<std::thread> threads;
  try {
    for (SetWorker& worker : workers) {
      threads.push_back(platform::threadWithoutBreaks([&worker] { worker.work(); }));
    }
  } catch (const std::system_error&) {
    // Fewer threads than processors still read every table; none, and this one does.
  }
  // Without workers of their own the paths wait for this thread, all of them.
  queue.limitTo(threads.empty() ? 0 : waitingPathLimit);
  {
    const ProgressTeller teller(tell);
    findTablePaths(arguments, [&](const std::string& path, FoundKind kind) {
      if (breakPending()) return false;
      queue.push({path, kind, found.fetch_add(1, std::memory_order_relaxed)});
      return true;
    });
    queue.close(breakPending());
    if (threads.empty()) workers.front().work();
    for (std::thread& thread : threads) thread.join();
  }
  tell();
  SetReading reading;
  reading.broken = breakPending();
  reading.tables = merged(workers);
  return reading;
}

}  // namespace darvelo
