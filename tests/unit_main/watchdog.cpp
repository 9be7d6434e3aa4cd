#include "tests/unit_main/watchdog.h"

#include <cstdio>

namespace vorn::test {

namespace {
// Exit code of a program that the watchdog ended.
constexpr int kHungExitCode = 3;
}  // namespace

TestWatchdog::TestWatchdog(std::chrono::seconds perTest, std::time_t deadline)
    : perTest_(perTest), deadline_(deadline), thread_([this] { Watch(); }) {}

TestWatchdog::~TestWatchdog() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TestWatchdog::TestStarted(const std::string& name) {
  {
    std::lock_guard guard(lock_);
    running_ = name;
    startedAt_ = std::chrono::steady_clock::now();
  }
  changed_.notify_all();
}

void TestWatchdog::TestEnded() {
  {
    std::lock_guard guard(lock_);
    running_.clear();
  }
  changed_.notify_all();
}

void TestWatchdog::Watch() {
  std::unique_lock guard(lock_);
  while (!stopping_) {
    const auto now = std::chrono::steady_clock::now();
    // The deadline is wall-clock time; turned into the steady clock's terms each time round.
    auto wake = now + std::chrono::seconds(1);
    const char* why = nullptr;
    if (deadline_ != 0 && std::time(nullptr) >= deadline_) why = "the program's time is up";
    if (!running_.empty()) {
      const auto limit = startedAt_ + perTest_;
      if (now >= limit) why = "it ran longer than its limit";
      if (limit < wake) wake = limit;
    }
    if (why) {
      const auto ran = std::chrono::duration_cast<std::chrono::seconds>(now - startedAt_).count();
      Expire(running_.empty() ? std::string("(between tests)") : running_, running_.empty() ? 0 : ran, why);
    }
    changed_.wait_until(guard, wake);
  }
}

void TestWatchdog::Expire(const std::string& name, long long ranSeconds, const char* why) {
  std::fprintf(stderr, "\nwatchdog: %s has run for %lld s and is ended: %s (limit %lld s per test)\n", name.c_str(),
               ranSeconds, why, static_cast<long long>(perTest_.count()));
  std::fflush(stderr);
  // Reading other threads' stacks could itself block on a lock that a stuck thread holds: a second
  // thread ends the process a little later whatever happens.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(10));
    EndProcessNow(kHungExitCode);
  }).detach();
  const std::string stacks = OtherThreadsStacks();
  if (!stacks.empty()) std::fprintf(stderr, "watchdog: where the threads stand:\n%s", stacks.c_str());
  std::fflush(stderr);
  EndProcessNow(kHungExitCode);
}

}  // namespace vorn::test
