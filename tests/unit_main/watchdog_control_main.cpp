// The watchdog's positive control (expect_watchdog.sh runs it with a limit of a few seconds): the first test
// passes, the second hangs until the watchdog ends the program; the third must never start.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(WatchdogControl, Passes) { SUCCEED(); }

TEST(WatchdogControl, HangsOnPurpose) {
  // Bounded all the same: a watchdog that never fires leaves a program that ends without exit code 3.
  std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(WatchdogControl, NeverStarts) { ADD_FAILURE() << "the watchdog let the program go on after the hung test"; }

}  // namespace
