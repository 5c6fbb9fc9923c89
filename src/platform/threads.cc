// The worker threads of both platforms, started through threadWithoutBreaks.
#include "platform/platform.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace darvelo::platform {

// Starts one thread per index and returns only after joining every one, so the tasks may hold
// references to this call's locals. Meanwhile the calling thread runs waiting about once a
// millisecond. An index whose thread cannot start runs on the calling thread instead, so the count
// still reaches zero.
void runThreads(unsigned count, const std::function<void(unsigned)>& work,
                const std::function<void()>& waiting) {
  std::atomic<unsigned> running{count};
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    const auto task = [&work, &running, i] {
      work(i);
      running.fetch_sub(1, std::memory_order_release);
    };
    try {
      threads.push_back(threadWithoutBreaks(task));
    } catch (const std::system_error&) {
      task();
    }
  }
  while (running.load(std::memory_order_acquire) != 0) {
    waiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace darvelo::platform
