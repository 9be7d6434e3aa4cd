// A watchdog for the unit-test programs: a test that hangs ends its program within a bound, naming the
// test and showing where every thread waits, instead of being killed silently by the wrapper's timeout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

namespace vorn::test {

class TestWatchdog {
 public:
  // `perTest`: how long one test may run. `deadline`: the wall-clock time (seconds since the epoch; 0 for
  // none) by which the program must have ended, whatever test runs then.
  TestWatchdog(std::chrono::seconds perTest, std::time_t deadline);
  ~TestWatchdog();
  TestWatchdog(const TestWatchdog&) = delete;
  TestWatchdog& operator=(const TestWatchdog&) = delete;

  void TestStarted(const std::string& name);
  void TestEnded();

 private:
  void Watch();
  [[noreturn]] void Expire(const std::string& name, long long ranSeconds, const char* why);

  const std::chrono::seconds perTest_;
  const std::time_t deadline_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::string running_;  // empty between tests
  std::chrono::steady_clock::time_point startedAt_;
  bool stopping_ = false;
  std::thread thread_;
};

// Where every thread of this process but the caller stands, one frame a line; empty where that cannot be
// read. Platform part (thread_stacks_win.cpp, thread_stacks_posix.cpp).
std::string OtherThreadsStacks();

// Ends the process at once with `code`: no destructors, no exit handlers, no waiting for a lock.
[[noreturn]] void EndProcessNow(int code);

}  // namespace vorn::test
