/*
 * Checks CompareLogical on ordered pairs, and by sorting a list of language file names with it.
 */
#include "dux/logical_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dux {
namespace {

TEST(CompareLogical, DigitsByValueOthersIgnoringCase) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
  } less[] = {
      {u"Lang9.lng", u"Lang10.lng"},
      {u"a2b9", u"a2b10"},
      {u"Deutsch.lng", u"english.lng"},
      {u"x2", u"x0010"},
      {u"abc", u"abcd"},
      {u"", u"a"},
      {u"file99999999999999999999", u"file100000000000000000000"},  // beyond any integer type
      {u"a01", u"a1"},                                              // equal values: tie broken stably
      {u"A", u"a"},
      {u"1", u"a"},
  };
  // Each pair is tested both ways round, so a comparator that gave one sign for both orders would
  // fail.
  for (const Case& c : less) {
    EXPECT_LT(CompareLogical(c.a, c.b), 0) << ToUtf8(c.a) << " < " << ToUtf8(c.b);
    EXPECT_GT(CompareLogical(c.b, c.a), 0) << ToUtf8(c.b) << " > " << ToUtf8(c.a);
  }
  EXPECT_EQ(CompareLogical(u"Same.lng", u"Same.lng"), 0);
}

TEST(CompareLogical, SortsLanguageNames) {
  std::vector<String> names = {u"Lang10.lng", u"russian.lng", u"Lang9.lng", u"English.lng", u"deutsch.lng"};
  // The lambda turns the three-way result into the less-than predicate that std::sort takes.
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareLogical(a, b) < 0; });
  // deutsch before English shows that case is ignored; Lang9 before Lang10 shows that digit runs
  // compare by value.
  EXPECT_EQ(names, (std::vector<String>{u"deutsch.lng", u"English.lng", u"Lang9.lng", u"Lang10.lng", u"russian.lng"}));
}

}  // namespace
}  // namespace dux
