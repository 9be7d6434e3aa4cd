/*
 * Unit tests for the text helpers: case-insensitive comparison and upper-casing, Format's
 * placeholder substitution, UTF-8, ANSI and UTF-16 conversion, strict integer parsing and the
 * long-path prefixing of SystemPath. The table-driven cases print their input when they fail.
 */
#include "dux/text.h"

#include <gtest/gtest.h>

#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/format.h"

namespace dux {
namespace {

// The case pairs cover ASCII, Latin, Cyrillic and Greek letters. The "SS" case expects false, so
// SameText compares character by character and does not expand one character into two.
TEST(CaseMap, ComparesBeyondAscii) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Main", "MAIN", true},
      {"\xC3\x84pfel", "\xC3\xA4PFEL", true},                          // Äpfel / äPFEL
      {"\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\xBF\xD0\xA0\xD0\x98", true},  // При / пРИ
      {"\xC3\x9F", "SS", false},
      {"a", "a ", false},
      {"", "", true},
      {"\xCE\xA3", "\xCF\x83", true},  // Σ / σ
      {"\xC3\xBF", "\xC5\xB8", true},  // ÿ / Ÿ
  };
  for (const Case& c : cases) EXPECT_EQ(SameText(S(c.a), S(c.b)), c.same) << c.a << " vs " << c.b;
  EXPECT_EQ(UpperCase(u"abc\u00e4\u044f"), u"ABC\u00c4\u042f");
  EXPECT_LT(CompareText(u"apple", u"Banana"), 0);
  EXPECT_GT(CompareText(u"b", u"A"), 0);
  EXPECT_LT(CompareText(u"ab", u"ABC"), 0);
}

// Whatever Format cannot fill stays as written: a placeholder with no value left, a value of the
// wrong kind for %d, an unknown letter and a lone trailing percent. "%%" becomes a single percent
// sign.
TEST(Format, SubstitutesAndKeepsWhatItCannot) {
  EXPECT_EQ(Format(u"Cannot open %s (%d)", {u"a.txt", 5}), u"Cannot open a.txt (5)");
  EXPECT_EQ(Format(u"100%% done", {}), u"100% done");
  EXPECT_EQ(Format(u"%s and %s", {u"one"}), u"one and %s");
  EXPECT_EQ(Format(u"%d", {u"text"}), u"%d");
  EXPECT_EQ(Format(u"%x %", {1}), u"%x %");
  EXPECT_EQ(Format(u"%d", {-42}), u"-42");
}

TEST(Text, Utf8) {
  EXPECT_EQ(ToUtf8(u"\u00c4\U0001F600"), "\xC3\x84\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8("\xC3\x84\xF0\x9F\x98\x80"), u"\u00c4\U0001F600");
  EXPECT_TRUE(DecodeUtf8Strict("plain").has_value());
  // DecodeUtf8Strict rejects each of these byte strings outright, while FromUtf8 just below
  // replaces the bad byte with U+FFFD and keeps the rest.
  for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xFF", "a\x80"})
    EXPECT_FALSE(DecodeUtf8Strict(bad).has_value()) << bad;
  EXPECT_EQ(FromUtf8("a\xFF"), u"a\ufffd");
}

// The expected ANSI results are those of Windows-1252, with U+044F outside the page and written as
// '?'.
TEST(Text, AnsiAndUtf16) {
  EXPECT_EQ(DecodeAnsi("\x80\xE4\x9F"), u"\u20ac\u00e4\u0178");
  EXPECT_EQ(EncodeAnsi(u"\u20ac\u00e4\u044f"), "\x80\xE4?");
  // Five bytes give two complete units, so the trailing odd byte is dropped.
  EXPECT_EQ(DecodeUtf16LE(std::string("a\0b\0c", 5)), u"ab");
  EXPECT_EQ(DecodeUtf16BE(std::string("\0a\0b", 4)), u"ab");
  EXPECT_EQ(EncodeUtf16LE(u"\u0441"), std::string("\x41\x04", 2));
}

// A leading space and a sign are accepted, but trailing text is not. "$" and "0x" introduce
// hexadecimal. The limits of int32_t are exact, so 2147483648 fails while -2147483648 parses.
TEST(Text, StrToInt) {
  struct Case {
    const char16_t* text;
    std::optional<int32_t> value;
  } cases[] = {
      {u"0", 0},
      {u"-17", -17},
      {u"+5", 5},
      {u" 12", 12},
      {u"12 ", {}},
      {u"", {}},
      {u"-", {}},
      {u"true", {}},
      {u"$FF", 255},
      {u"0x10", 16},
      {u"2147483647", 2147483647},
      {u"2147483648", {}},
      {u"-2147483648", INT32_MIN},
      {u"99999999999999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << ToUtf8(c.text);
}

// A 300-character tail makes a path long enough to be prefixed. Drive paths gain the "\\?\"
// prefix, UNC paths become "\\?\UNC\" plus the server and share, and paths that already carry the
// prefix or are short stay as given.
TEST(FileSystem, SystemPathPrefixesLongPaths) {
  const String longTail(300, u'x');
  EXPECT_EQ(SystemPath(u"C:\\short"), u"C:\\short");
  EXPECT_EQ(SystemPath(u"C:\\" + longTail), u"\\\\?\\C:\\" + longTail);
  EXPECT_EQ(SystemPath(u"\\\\server\\share\\" + longTail), u"\\\\?\\UNC\\server\\share\\" + longTail);
  EXPECT_EQ(SystemPath(u"\\\\?\\C:\\" + longTail), u"\\\\?\\C:\\" + longTail);
}

}  // namespace
}  // namespace dux
