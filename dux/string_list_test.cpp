/*
 * Tests TDUXStringList through its public calls: line splitting in SetText, CR LF joining in Text,
 * splitting and lookup of names and values, the capacity growth sequence, edits that keep tags,
 * change notifications and encoding detection in LoadFromStream. CountingList overrides the three
 * hooks to count changes the way a derived list merges them.
 */
#include "dux/string_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "dux/memory_stream.h"

namespace dux {
namespace {

// Copies the texts only, so comparisons ignore tags.
std::vector<String> Lines(const TDUXStringList& list) {
  std::vector<String> lines;
  for (int32_t i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

TEST(StringList, TextWriteSplitsLikeTheFileReader) {
  struct Case {
    const char16_t* text;
    std::vector<String> lines;
  } cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\rb\nc", {u"a", u"b", u"c"}},
      {u"a\n\rb", {u"a", u"", u"b"}},  // LF then CR: two breaks
      {u"a\r\rb", {u"a", u"", u"b"}},
      {u"a\u2028\r\nb", {u"a", u"b"}},  // U+2028 CR LF: one break
      {u"a\u2028b", {u"a", u"b"}},
      {u"a\r\u2028b", {u"a", u"", u"b"}},
      {u"\r\n\r\n", {u"", u""}},
      {u"x\r\n\r\n", {u"x", u""}},
  };
  for (const Case& c : cases) {
    TDUXStringList list;
    // Each case starts from a list holding "old", so an empty expected result also shows that
    // SetText cleared the earlier contents.
    list.Add(u"old");
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << ToUtf8(c.text);
  }
}

TEST(StringList, TextReadEndsEveryLineWithCrLf) {
  TDUXStringList list;
  EXPECT_EQ(list.Text(), u"");
  list.Add(u"a=1");
  list.Add(u"");
  list.Add(u"b");
  EXPECT_EQ(list.Text(), u"a=1\r\n\r\nb\r\n");
}

TEST(StringList, NamesAndValuesSplitAtTheFirstSeparator) {
  TDUXStringList list;
  list.SetText(u"a=1\r\nkey==x=y\r\nnovalue\r\n=empty\r\n a = b ");
  const char16_t* names[] = {u"a", u"key", u"", u"", u" a "};
  const char16_t* values[] = {u"1", u"=x=y", u"", u"empty", u" b "};
  for (int32_t i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Names(i), names[i]) << i;
    EXPECT_EQ(list.ValueFromIndex(i), values[i]) << i;
  }
  list.SetNameValueSeparator(u':');
  list.Add(u"k:v=w");
  EXPECT_EQ(list.Names(5), u"k");
  EXPECT_EQ(list.ValueFromIndex(5), u"v=w");
}

TEST(StringList, ValuesTakesTheLastMatchingLine) {
  TDUXStringList list;
  list.SetText(u"P4=first.exe\r\nCL=%s /S\r\np4=second.exe\r\nP4X=no\r\n\u00c4=umlaut\r\nP1");
  EXPECT_EQ(list.Values(u"P4"), u"second.exe");
  EXPECT_EQ(list.Values(u"cl"), u"%s /S");
  EXPECT_EQ(list.Values(u"\u00e4"), u"umlaut");
  EXPECT_EQ(list.Values(u"P1"), u"");  // no separator: not a value
  EXPECT_EQ(list.Values(u"missing"), u"");
  list.SetCaseInsensitive(false);
  EXPECT_EQ(list.Values(u"P4"), u"first.exe");
  EXPECT_EQ(list.Values(u"cl"), u"");
}

TEST(StringList, CapacityGrowsByFourThenSixteenThenAQuarter) {
  TDUXStringList list;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 120; ++i) {
    if (list.Count() == list.Capacity()) capacities.push_back(list.Capacity());
    list.Add(u"x");
  }
  // Worked: 0, 4, 8 and 12 grow by four (8 is not above 8). 12 to 76 grows by sixteen (64 is not
  // above 64). Then the quarters are truncated: 76 + 19 = 95, 95 + 23 = 118, 118 + 29 = 147.
  EXPECT_EQ(capacities, (std::vector<int32_t>{0, 4, 8, 12, 28, 44, 60, 76, 95, 118}));
  EXPECT_EQ(list.Capacity(), 147);
}

TEST(StringList, EditsKeepTagsWithTheirLinesAndCheckIndexes) {
  TDUXStringList list;
  list.Add(u"b", 2);
  // Index 0 inserts before "b"; the next Insert at 2 equals Count and appends "c".
  list.Insert(0, u"a", 1);
  list.Insert(2, u"c", 3);
  list.Put(1, u"B");
  EXPECT_EQ(Lines(list), (std::vector<String>{u"a", u"B", u"c"}));
  EXPECT_EQ(list.Tags(1), 2);
  list.Delete(0);
  EXPECT_EQ(list.Tags(0), 2);
  EXPECT_THROW(list.Strings(2), EListError);
  // After the delete the list holds two lines, so 3 is beyond Count + 1 and Insert rejects it,
  // where 2 would have appended.
  EXPECT_THROW(list.Insert(3, u"x"), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

class CountingList : public TDUXStringList {
 public:
  // depth counts nested brackets. Changed counts only outside any bracket, and the outermost
  // EndUpdate calls it once for the whole bracket.
  void BeginUpdate() override { ++depth; }
  void EndUpdate() override {
    if (--depth == 0) Changed();
  }
  void Changed() override {
    if (depth == 0) ++changes;
  }
  int depth = 0;
  int changes = 0;
};

TEST(StringList, EveryEditEndsInChangedAndBulkWritesOnce) {
  CountingList list;
  list.Add(u"a");
  list.Insert(0, u"b");
  list.Put(0, u"c");
  list.Delete(0);
  // Add, Insert, Put and Delete count once each. The delete leaves "a" at index 0, which SetTag
  // then uses.
  EXPECT_EQ(list.changes, 4);
  list.SetTag(0, 7);  // bookkeeping, not a change
  EXPECT_EQ(list.changes, 4);
  list.SetText(u"1\r\n2\r\n3");
  // SetText's Clear and three Adds run at depth one and are not counted. Only the closing
  // EndUpdate counts, taking the total from 4 to 5.
  EXPECT_EQ(list.changes, 5);
}

TEST(StringList, LoadFromStreamDetectsTheEncoding) {
  struct Case {
    std::string bytes;
    std::vector<String> lines;
  } cases[] = {
      {"P4=setup.exe\r\nL0=\xE4", {u"P4=setup.exe", u"L0=\u00e4"}},        // ANSI
      {"\xEF\xBB\xBFL0=\xD0\xAF\nx", {u"L0=\u042f", u"x"}},                // UTF-8
      {std::string("\xFF\xFEL\0=\0\x2F\x04\r\0\n\0", 12), {u"L=\u042f"}},  // UTF-16 LE
      {std::string("\xFE\xFF\0L\0=\x04\x2F", 8), {u"L=\u042f"}},           // UTF-16 BE
  };
  // Without a byte-order mark the bytes are read as ANSI. In the UTF-16 LE case the trailing CR LF
  // only ends the line, leaving a single line.
  for (const Case& c : cases) {
    TDUXMemoryStream stream(c.bytes);
    TDUXStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(Lines(list), c.lines);
  }
}

}  // namespace
}  // namespace dux
