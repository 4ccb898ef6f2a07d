// The owner of worker threads waits for finished work but never without bound for stuck work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/log.h"
#include "platform/services/background_workers.h"

namespace dm {
namespace {

using namespace std::chrono_literals;

// A gate a worker waits at until the test opens it; shared so that a worker left behind keeps it alive.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;

  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    opened.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return open; });
  }
};

TEST(BackgroundWorkersTest, WorkThatEndsSoonIsWaitedForAtDestruction) {
  auto finished = std::make_shared<std::atomic<bool>>(false);
  ScopedLogCapture log;
  {
    BackgroundWorkers workers(10s);
    workers.Start([finished] {
      std::this_thread::sleep_for(100ms);
      finished->store(true);
    });
  }
  EXPECT_TRUE(finished->load());
  EXPECT_FALSE(log.Contains("still running"));
}

TEST(BackgroundWorkersTest, StuckWorkIsLeftBehindAfterTheShutdownWait) {
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  ScopedLogCapture log;
  // The destruction runs on a thread of its own, so that a wait without bound shows up as a failure
  // here instead of a test that never ends.
  auto destroyed = std::async(std::launch::async, [gate, finished] {
    BackgroundWorkers workers(200ms);
    workers.Start([gate, finished] {
      gate->Wait();  // stands for an open() on a FIFO or a transfer that never returns
      finished->store(true);
    });
  });
  const bool returned = destroyed.wait_for(60s) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the owner waited on stuck work without bound";
  EXPECT_FALSE(finished->load());
  gate->Open();
  destroyed.wait();
  EXPECT_TRUE(log.Contains("still running at shutdown"));
}

TEST(BackgroundWorkersTest, RunningCountsWorkUntilItEnds) {
  auto gate = std::make_shared<Gate>();
  BackgroundWorkers workers(10s);
  EXPECT_TRUE(workers.WaitIdle(0ms));
  workers.Start([gate] { gate->Wait(); });
  workers.Start([gate] { gate->Wait(); });
  EXPECT_EQ(workers.Running(), 2);
  EXPECT_FALSE(workers.WaitIdle(50ms));
  gate->Open();
  EXPECT_TRUE(workers.WaitIdle(30s));
  EXPECT_EQ(workers.Running(), 0);
}

TEST(BackgroundWorkersTest, AThrowingWorkStillCountsAsEnded) {
  BackgroundWorkers workers(10s);
  workers.Start([] { throw std::runtime_error("boom"); });
  EXPECT_TRUE(workers.WaitIdle(30s));
  EXPECT_EQ(workers.Running(), 0);
}

}  // namespace
}  // namespace dm
