/*
 * Checks WithoutMnemonics on marked, doubled, trailing, empty and non-ASCII captions.
 */
#include "dux/mnemonic.h"

#include <gtest/gtest.h>

namespace dux {
namespace {

TEST(Mnemonic, CaptionsReadWithoutTheirMarkers) {
  const struct {
    const char16_t* caption;
    const char16_t* reads;
  } cases[] = {
      {u"&Next >", u"Next >"},
      {u"< &Back", u"< Back"},
      {u"Pictures && Videos", u"Pictures & Videos"},
      {u"&&&Save", u"&Save"},
      {u"Trailing&", u"Trailing"},
      {u"", u""},
      {u"\u0414&\u0430\u043b\u0435\u0435", u"\u0414\u0430\u043b\u0435\u0435"},
  };
  // "&&&Save" reads "&Save": the first pair yields '&' and the third marker shows 'S'.
  for (const auto& c : cases) EXPECT_EQ(WithoutMnemonics(c.caption), c.reads) << ToUtf8(c.caption);
}

}  // namespace
}  // namespace dux
