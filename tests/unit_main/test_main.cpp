// The main of every unit-test program: GoogleTest's, with a watchdog that ends a hung test (see
// watchdog.h). VORN_TEST_LIMIT sets the seconds one test may run (default 250, under ctest's
// 300 per test case natively; the large zip tests take minutes on a loaded machine); VORN_TEST_DEADLINE, which
// tests/wine/wine-run.sh sets a little before its own timeout, the wall-clock second by which the program
// must have ended.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/unit_main/watchdog.h"

namespace {

long long EnvNumber(const char* name, long long fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  char* end = nullptr;
  const long long number = std::strtoll(value, &end, 10);
  return *end == '\0' && number > 0 ? number : fallback;
}

class WatchdogListener : public ::testing::EmptyTestEventListener {
 public:
  explicit WatchdogListener(vorn::test::TestWatchdog& watchdog) : watchdog_(watchdog) {}
  void OnTestStart(const ::testing::TestInfo& test) override {
    watchdog_.TestStarted(std::string(test.test_suite_name()) + "." + test.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override { watchdog_.TestEnded(); }

 private:
  vorn::test::TestWatchdog& watchdog_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vorn::test::TestWatchdog watchdog(std::chrono::seconds(EnvNumber("VORN_TEST_LIMIT", 250)),
                                    static_cast<std::time_t>(EnvNumber("VORN_TEST_DEADLINE", 0)));
  // The listeners' list owns what it is given; it calls it only inside RUN_ALL_TESTS.
  ::testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener(watchdog));
  return RUN_ALL_TESTS();
}
