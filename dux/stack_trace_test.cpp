#include "dux/stack_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "dux/exception.h"

namespace dux {
namespace {

[[gnu::noinline]] void ThrowReadError() { throw EReadError(u"Stream read error"); }

String FirstFrame(const String& stack) { return stack.substr(0, stack.find(u'\r')); }

TEST(StackTrace, RecordsWhereTheExceptionWasThrownAndKeepsItOnRethrow) {
#ifndef _WIN32
  GTEST_SKIP() << "recorded on Windows only";
#endif
  InstallThrowTracer();
  InstallThrowTracer();  // a second call must not record twice or stop recording
  String first;
  try {
    try {
      ThrowReadError();
    } catch (const EReadError&) {
      first = LastThrowStackText();
      throw;
    }
  } catch (const EReadError&) {
    EXPECT_EQ(LastThrowStackText(), first);
  }
  ASSERT_FALSE(first.empty());
  // Frames name the module and the offset; the run time's own throw frames are left out.
  EXPECT_TRUE(FirstFrame(first).starts_with(u"dux_tests.exe+0x")) << ToUtf8(first);
  EXPECT_GE(std::count(first.begin(), first.end(), u'\n'), 2);

  try {
    throw std::runtime_error("another");
  } catch (const std::exception&) {
    EXPECT_NE(LastThrowStackText(), first);
  }
}

}  // namespace
}  // namespace dux
