// The main of every unit-test program: GoogleTest's, with a watchdog that ends a hung test (see
// watchdog.h). VORN_TEST_LIMIT sets the seconds one test may run (default 250, under ctest's
// 300 per test case natively; the large zip tests take minutes on a loaded machine); VORN_TEST_DEADLINE, which
// tests/wine/wine-run.sh sets a little before its own timeout, the wall-clock second by which the program
// must have ended.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/unit_main/watchdog.h"

namespace {

long long EnvNumber(const char* name, long long fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  char* end = nullptr;
  const long long number = std::strtoll(value, &end, 10);
  return *end == '\0' && number > 0 ? number : fallback;
}

// Names every skipped test with its reason on a line of its own ("skipped: Suite.Test: reason"), also in
// --gtest_brief mode (the Windows programs' mode, one ctest entry each), where GoogleTest only counts them:
// scripts/test.sh lists them and fails a CI run on one that tests/allowed_skips.txt does not explain.
class SkipListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const ::testing::TestResult& result = *test.result();
    if (!result.Skipped()) return;
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result.GetTestPartResult(i);
      if (part.skipped() && part.message()) reason = part.message();
    }
    for (char& c : reason)
      if (c == '\n') c = ' ';
    std::printf("skipped: %s.%s: %s\n", test.test_suite_name(), test.name(), reason.c_str());
    std::fflush(stdout);
  }
};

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
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipListener);
  return RUN_ALL_TESTS();
}
