#include "dux/file_system.h"

#include <gtest/gtest.h>

namespace dux {
namespace {

TEST(FileSystem, IncludeTrailingDelimiterKeepsThePathsOwnKind) {
  const struct {
    const char16_t* folder;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\P", u"C:\\P\\"},     {u"C:\\P\\", u"C:\\P\\"}, {u"/tmp/p", u"/tmp/p/"}, {u"/tmp/p/", u"/tmp/p/"},
      {u"C:/P\\x", u"C:/P\\x\\"}, {u"p", u"p\\"},           {u"p\\", u"p\\"},        {u"", u"\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(IncludeTrailingDelimiter(c.folder), c.expected) << ToUtf8(c.folder);
}

}  // namespace
}  // namespace dux
