/*
 * Tests the summary builder against a map-backed text source, which returns empty text for an
 * unknown section and key. The cases check the blank line between groups, headers that are
 * replaced or dropped, and mnemonic removal from looked-up texts.
 */
#include "core/setup_summary_builder.h"

#include <gtest/gtest.h>

#include <map>

namespace setup {
namespace {

struct FakeTexts : ISetupTextSource {
  std::map<std::pair<dux::String, dux::String>, dux::String> texts;
  dux::String GetText(dux::StringView section, dux::StringView key) const override {
    auto it = texts.find({dux::String(section), dux::String(key)});
    return it == texts.end() ? dux::String() : it->second;
  }
};

TEST(SummaryBuilder, GroupsWithAnEmptyLineBetween) {
  FakeTexts texts;
  TSetupSummaryBuilder b(texts);
  b.AddHeader(u"Destination");
  b.AddItem(u"C:\\Program Files\\VORN\\");
  b.AddItem(u"Backup");
  b.AddHeader(u"Options:");
  b.AddItem(u"Desktop shortcut");
  EXPECT_EQ(b.ToString(),
            u"Destination:\r\n * C:\\Program Files\\VORN\\\r\n * Backup\r\n\r\nOptions:\r\n * Desktop shortcut\r\n");
}

// A header with no item after it never appears, and a later header replaces it. Items added before
// any header stand bare, and a header that follows them still gets the blank separator line.
TEST(SummaryBuilder, HeadersWithoutLines) {
  FakeTexts texts;
  TSetupSummaryBuilder empty(texts);
  empty.AddHeader(u"Nothing");
  EXPECT_EQ(empty.ToString(), u"");

  TSetupSummaryBuilder replaced(texts);
  replaced.AddHeader(u"First");
  replaced.AddHeader(u"Second");
  replaced.AddItem(u"x");
  replaced.AddHeader(u"Trailing");
  EXPECT_EQ(replaced.ToString(), u"Second:\r\n * x\r\n");

  TSetupSummaryBuilder headless(texts);
  headless.AddItem(u"x");
  headless.AddHeader(u"H");
  headless.AddItem(u"y");
  EXPECT_EQ(headless.ToString(), u" * x\r\n\r\nH:\r\n * y\r\n");
}

TEST(SummaryBuilder, LanguageTexts) {
  FakeTexts texts;
  // In the expected output '&&' becomes a single '&' and a lone '&' marker disappears.
  texts.texts[{u"Summary", u"H1"}] = u"&Integration";  // box captions carry their mnemonics
  texts.texts[{u"Summary", u"I1"}] = u"Open .mp3 && .ogg &files";
  TSetupSummaryBuilder b(texts);
  b.AddHeader(u"Summary", u"H1");
  b.AddItem(u"Summary", u"I1");
  EXPECT_EQ(b.ToString(), u"Integration:\r\n * Open .mp3 & .ogg files\r\n");
}

}  // namespace
}  // namespace setup
