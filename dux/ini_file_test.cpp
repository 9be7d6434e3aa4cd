/*
 * Tests the INI document end to end: parsing text into sections, saving back, key lookup rules,
 * typed reads and writes, hex stream values, encoding detection, change notifications, Assign,
 * Merge and derived overrides. Parse loads from text and Saved writes to a memory stream and
 * decodes it back, so most tests compare whole saved documents or line lists. SectionLines reads a
 * section's lines without creating it.
 */
#include "dux/ini_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "dux/memory_stream.h"

namespace dux {
namespace {

std::unique_ptr<TDUXIniFile> Parse(StringView text) {
  auto ini = std::make_unique<TDUXIniFile>();
  ini->LoadFromText(text);
  return ini;
}

// The document as SaveToStream writes it in UTF-16 LE, without the mark.
String Saved(TDUXIniFile& ini) {
  TDUXMemoryStream stream;
  ini.SaveToStream(stream);
  // The one-argument SaveToStream writes UTF-16 LE with its mark even when the document's Encoding
  // is another, as EncodingsRoundTrip relies on when it calls Saved on a reloaded UTF-8 document.
  EXPECT_EQ(stream.Bytes().substr(0, 2), "\xFF\xFE");
  return DecodeUtf16LE(std::string_view(stream.Bytes()).substr(2));
}

std::vector<String> SectionLines(TDUXIniFile& ini, StringView section) {
  std::vector<String> lines;
  TDUXIniFileSection* s = ini.GetSection(section, false);
  // A missing section yields an empty vector, because the lookup passes false and nothing is
  // created.
  for (int32_t i = 0; s && i < s->Count(); ++i) lines.push_back(s->Strings(i));
  return lines;
}

TEST(IniFile, FormatAsReadAndWritten) {
  struct Case {
    const char16_t* name;
    const char16_t* text;
    const char16_t* saved;
  } cases[] = {
      {u"plain", u"[Main]\r\na=1\r\nA=2", u"[Main]\r\na=1\r\nA=2\r\n\r\n"},
      {u"repeated header joins the first section", u"[Main]\r\na=1\r\n[x]\r\ny=2\r\n[MAIN]\r\nb=3\r\n",
       u"[Main]\r\na=1\r\nb=3\r\n\r\n[x]\r\ny=2\r\n\r\n"},
      {u"lines before the first header are lost", u"x\r\nk=v\r\n[S]\r\n;note\r\n#c=1\r\n",
       u"[S]\r\n;note\r\n#c=1\r\n\r\n"},
      {u"blanks and quotes are kept", u"[S]\r\n  a = \"1\"  \r\n \r\n", u"[S]\r\n  a = \"1\"  \r\n \r\n\r\n"},
      {u"empty lines are dropped", u"[S]\n\r\n\rk=v\r\r\n", u"[S]\r\nk=v\r\n\r\n"},
      {u"LF CR is two breaks", u"[S]\n\rk=v", u"[S]\r\nk=v\r\n\r\n"},
      {u"U+2028 breaks lines", u"[S]\u2028\r\na=1\u2028b=2", u"[S]\r\na=1\r\nb=2\r\n\r\n"},
      {u"empty sections are not written", u"[E]\r\n[S]\r\nk=v\r\n[F]", u"[S]\r\nk=v\r\n\r\n"},
      {u"nothing", u"", u""},
  };
  // The cases show that each saved line ends in CRLF and each section is followed by a blank line.
  // They also show that empty lines are dropped on load, that CR, LF, CRLF and U+2028 all break
  // lines (so LF followed by CR gives two breaks), and that a repeated header, matched ignoring
  // case, appends to the first section.
  for (const Case& c : cases) {
    auto ini = Parse(c.text);
    EXPECT_EQ(Saved(*ini), c.saved) << ToUtf8(c.name);
  }
}

TEST(IniFile, HeaderNameDropsFirstAndLastCharacter) {
  struct Case {
    const char16_t* header;
    const char16_t* name;
  } cases[] = {
      {u"[Main]", u"Main"}, {u"[a]b]", u"a]b"}, {u"[Main] ", u"Main]"}, {u"[", u""},
      {u"[]", u""},         {u"[x", u""},       {u"[ s ]", u" s "},
  };
  // The name is the header minus its first and last character, with no trimming: "[Main] " gives
  // "Main]" and "[x" gives "". The ReadString check shows that lookups find the section by exactly
  // that name.
  for (const Case& c : cases) {
    auto ini = Parse(String(c.header) + u"\r\nk=v");
    ASSERT_EQ(ini->SectionCount(), 1) << ToUtf8(c.header);
    EXPECT_EQ(ini->SectionNames(0), c.name) << ToUtf8(c.header);
    EXPECT_EQ(ini->ReadString(c.name, u"k", u""), u"v") << ToUtf8(c.header);
  }
}

TEST(IniFile, ReadAccessors) {
  auto ini = Parse(
      u"[Main]\r\na=1\r\nA=2\r\nb = 1\r\nempty=\r\neq=x=y\r\n;note\r\n=blank key\r\n"
      u"[Num]\r\nn1=12\r\nn2=-5\r\nn3=$10\r\nn4=abc\r\nn5= 7\r\nn6=7 \r\nn7=2147483648\r\nt=true\r\nb2=2\r\nb0=0\r\n"
      u"[Rect]\r\nr1=1,2,3,4\r\nr2=1,2\r\nr3=a,-2,,4,9\r\nr4=\r\n");
  struct StringCase {
    const char16_t *section, *key, *expected;
  } strings[] = {
      {u"main", u"a", u"1"},     {u"MAIN", u"A", u"1"},        {u"Main", u"b", u"x"},
      {u"Main", u"b ", u" 1"},   {u"Main", u"empty", u""},     {u"Main", u"eq", u"x=y"},
      {u"Main", u";note", u"x"}, {u"Main", u"", u"blank key"}, {u"Missing", u"a", u"x"},
  };
  // Sections and keys match ignoring case, and the first of duplicate keys wins ("a=1" over
  // "A=2"). Nothing is trimmed, so "b" misses "b = 1" while "b " finds " 1". ";note" has no '='
  // and is not a key, and "=blank key" has the empty key.
  for (const StringCase& c : strings)
    EXPECT_EQ(ini->ReadString(c.section, c.key, u"x"), c.expected) << ToUtf8(c.section) << "/" << ToUtf8(c.key);

  struct IntCase {
    const char16_t* key;
    int32_t expected;
  } ints[] = {{u"n1", 12}, {u"n2", -5}, {u"n3", 16}, {u"n4", 99}, {u"n5", 7}, {u"n6", 99}, {u"n7", 99}, {u"none", 99}};
  // "$10" reads as hex 16 and a leading blank is accepted. A trailing blank, text and 2147483648
  // (one past the int32 maximum) all fall back to 99.
  for (const IntCase& c : ints) EXPECT_EQ(ini->ReadInteger(u"Num", c.key, 99), c.expected) << ToUtf8(c.key);

  // "true" is not an integer, so ReadBool returns the default either way; any nonzero integer
  // reads as true.
  EXPECT_FALSE(ini->ReadBool(u"Num", u"t", false));
  EXPECT_TRUE(ini->ReadBool(u"Num", u"t", true));
  EXPECT_TRUE(ini->ReadBool(u"Num", u"b2", false));
  EXPECT_FALSE(ini->ReadBool(u"Num", u"b0", true));
  EXPECT_TRUE(ini->ReadBool(u"Num", u"none", true));

  const TDUXRect def{9, 9, 9, 9};
  EXPECT_EQ(ini->ReadRect(u"Rect", u"r1", def), (TDUXRect{1, 2, 3, 4}));
  EXPECT_EQ(ini->ReadRect(u"Rect", u"r2", def), (TDUXRect{1, 2, 0, 0}));
  // "a,-2,,4,9" splits on commas into 0, -2, 0 and 4: an unparsable or empty part is 0 and the
  // fifth part is ignored.
  EXPECT_EQ(ini->ReadRect(u"Rect", u"r3", def), (TDUXRect{0, -2, 0, 4}));
  EXPECT_EQ(ini->ReadRect(u"Rect", u"r4", def), (TDUXRect{0, 0, 0, 0}));
  EXPECT_EQ(ini->ReadRect(u"Rect", u"none", def), def);

  String value = u"stale";
  EXPECT_FALSE(ini->ReadValue(u"Main", u"none", value));
  // ReadValue clears the output on a miss rather than leaving the caller's old text.
  EXPECT_EQ(value, u"");
  EXPECT_TRUE(ini->ValueExists(u"main", u"EMPTY"));
  EXPECT_FALSE(ini->ValueExists(u"main", u";note"));
  EXPECT_FALSE(ini->SectionExists(u"Missing"));  // reads never create
}

TEST(IniFile, WriteReplacesTheFirstKeyInTheCallersCase) {
  auto ini = Parse(u"[Main]\r\na=1\r\nA=2");
  ini->WriteString(u"MAIN", u"A", u"3");
  // Only the first of the duplicate keys is replaced, and the line takes the caller's spelling
  // "A".
  EXPECT_EQ(SectionLines(*ini, u"main"), (std::vector<String>{u"A=3", u"A=2"}));
  ini->WriteString(u"New", u"k", u"v");
  ini->WriteInteger(u"New", u"n", -42);
  ini->WriteBool(u"New", u"b", true);
  ini->WriteBool(u"New", u"c", false);
  ini->WriteRect(u"New", u"r", TDUXRect{-1, 2, 300, 4});
  EXPECT_EQ(SectionLines(*ini, u"new"), (std::vector<String>{u"k=v", u"n=-42", u"b=1", u"c=0", u"r=-1,2,300,4"}));
  // With a default, equal values delete the key (n, b) and a different value overwrites it (k
  // becomes "6" in place).
  ini->WriteInteger(u"New", u"n", 5, 5);
  ini->WriteBool(u"New", u"b", true, true);
  ini->WriteInteger(u"New", u"k", 6, 5);
  EXPECT_EQ(SectionLines(*ini, u"new"), (std::vector<String>{u"k=6", u"c=0", u"r=-1,2,300,4"}));
}

TEST(IniFile, KeylessLinesAreNeverKeys) {
  auto ini = Parse(u"[S]\r\n;note\r\n[T]\r\nk=v");
  // ";note" has no '=', so the empty key matches nothing and "=v" is appended. In T only "k" is a
  // key, so deleting "" fails.
  ini->WriteString(u"S", u"", u"v");
  EXPECT_FALSE(ini->DeleteKey(u"T", u""));
  EXPECT_EQ(SectionLines(*ini, u"S"), (std::vector<String>{u";note", u"=v"}));
}

TEST(IniFile, HashCollisionsStillCompareNames) {
  ASSERT_EQ(IniNameHash(u"AB"), IniNameHash(u"B2"));  // (0x41 << 4) + 0x42 == (0x42 << 4) + 0x32
  EXPECT_EQ(IniNameHash(u"abc"), 0x4563u);
  EXPECT_EQ(IniNameHash(u"\u0444\u0430\u0439\u043b"), IniNameHash(u"\u0424\u0410\u0419\u041b"));
  // Hundred-unit names exercise the high-nibble folding, and upper-casing keeps both spellings
  // equal.
  EXPECT_EQ(IniNameHash(String(100, u'a')), IniNameHash(String(100, u'A')));
  TDUXIniFile ini;
  // "AB" and "B2" collide in hash both as section names and as keys, yet each write lands in its
  // own section and key because names are compared after the hash.
  ini.WriteString(u"AB", u"AB", u"1");
  ini.WriteString(u"B2", u"B2", u"2");
  ini.WriteString(u"AB", u"B2", u"3");
  EXPECT_EQ(ini.SectionCount(), 2);
  EXPECT_EQ(ini.ReadString(u"ab", u"ab", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"b2", u"b2", u""), u"2");
  EXPECT_EQ(ini.ReadString(u"ab", u"b2", u""), u"3");
}

TEST(IniFile, ReplacedLinesDropTheirCachedKeyHash) {
  auto ini = Parse(u"[S]\r\na=1");
  EXPECT_TRUE(ini->ValueExists(u"S", u"a"));
  // ValueExists cached the hash of "a" in the line's Tag. Without Put's reset, "b" would be
  // compared against that stale hash and missed.
  ini->Sections(0).Put(0, u"b=2");
  EXPECT_EQ(ini->ReadString(u"S", u"b", u""), u"2");
  EXPECT_FALSE(ini->ValueExists(u"S", u"a"));
}

TEST(IniFile, DeleteAndErase) {
  auto ini = Parse(u"[S]\r\nk=1\r\nk=2\r\n[T]\r\nonly=1\r\n[U]\r\nx=1");
  // DeleteKey removes only the first "k". Deleting T's last key leaves T in place as an empty
  // section, which saving then omits.
  EXPECT_TRUE(ini->DeleteKey(u"s", u"K"));
  EXPECT_EQ(SectionLines(*ini, u"S"), (std::vector<String>{u"k=2"}));
  EXPECT_TRUE(ini->DeleteKey(u"T", u"only"));
  EXPECT_FALSE(ini->DeleteKey(u"T", u"only"));
  EXPECT_FALSE(ini->DeleteKey(u"none", u"k"));
  EXPECT_TRUE(ini->SectionExists(u"T"));
  EXPECT_EQ(ini->ReadString(u"U", u"x", u""), u"1");  // U is now the last-found section
  // Erasing the section that was just looked up must not leave later lookups finding it.
  EXPECT_TRUE(ini->EraseSection(u"u"));
  EXPECT_FALSE(ini->EraseSection(u"u"));
  EXPECT_FALSE(ini->SectionExists(u"U"));
  EXPECT_EQ(Saved(*ini), u"[S]\r\nk=2\r\n\r\n");
  EXPECT_FALSE(ini->IsEmpty());
  ini->EraseSection(u"S");
  ini->EraseSection(u"T");
  EXPECT_TRUE(ini->IsEmpty());
}

TEST(IniFile, KeysAndSectionText) {
  auto ini = Parse(u"[S]\r\nb=1\r\n;c\r\n=x\r\na=2\r\nb=3");
  TDUXStringList keys;
  keys.Add(u"kept");
  // ReadKeys appends to the list, keeps duplicates, skips ";c" and the empty key of "=x", and adds
  // nothing for a missing section.
  ini->ReadKeys(u"s", keys);
  ini->ReadKeys(u"none", keys);
  EXPECT_EQ(keys.Text(), u"kept\r\nb\r\na\r\nb\r\n");
  EXPECT_EQ(ini->ReadSectionText(u"S"), u"b=1\r\n;c\r\n=x\r\na=2\r\nb=3\r\n");
  EXPECT_EQ(ini->ReadSectionText(u"none"), u"");
  // WriteSectionText replaces the section's lines and, unlike loading, keeps the empty line.
  // Writing to "New" creates the section.
  ini->WriteSectionText(u"S", u"x=1\r\n\r\ny=2");
  EXPECT_EQ(SectionLines(*ini, u"S"), (std::vector<String>{u"x=1", u"", u"y=2"}));
  EXPECT_EQ(ini->ReadString(u"S", u"y", u""), u"2");
  ini->WriteSectionText(u"New", u"k=v\r\n");
  EXPECT_EQ(ini->ReadString(u"new", u"k", u""), u"v");
}

TEST(IniFile, StreamValuesAsHex) {
  TDUXIniFile ini;
  TDUXMemoryStream source(std::string("\x00\x01\xAB\xFF", 4));
  source.SetPosition(3);
  // The whole stream is encoded from offset 0 regardless of its position 3, which is restored
  // afterwards, and the hex is written in lowercase.
  ini.WriteStream(u"S", u"blob", source);
  EXPECT_EQ(source.Position(), 3);
  EXPECT_EQ(ini.ReadString(u"S", u"blob", u""), u"0001abff");

  TDUXMemoryStream target(std::string("xy"));
  target.SetPosition(2);
  // Decoded bytes are written at the target's position (after "xy"), and the stream is then
  // rewound to 0.
  EXPECT_TRUE(ini.ReadStream(u"S", u"blob", target));
  EXPECT_EQ(target.Bytes(), std::string("xy\x00\x01\xAB\xFF", 6));
  EXPECT_EQ(target.Position(), 0);

  ini.WriteString(u"S", u"upper", u"C0FFEE");
  TDUXMemoryStream upper;
  EXPECT_TRUE(ini.ReadStream(u"S", u"upper", upper));
  EXPECT_EQ(upper.Bytes(), "\xC0\xFF\xEE");

  for (const char16_t* bad : {u"abc", u"0g", u"1 "}) {
    ini.WriteString(u"S", u"bad", bad);
    TDUXMemoryStream stream(std::string("keep-rest"));
    stream.SetPosition(4);
    // Odd length, a non-hex digit or a blank all fail, and the stream is truncated at its position
    // 4, leaving "keep". A missing key leaves the stream untouched.
    EXPECT_FALSE(ini.ReadStream(u"S", u"bad", stream)) << ToUtf8(bad);
    EXPECT_EQ(stream.Bytes(), "keep") << ToUtf8(bad);
  }
  TDUXMemoryStream untouched(std::string("data"));
  EXPECT_FALSE(ini.ReadStream(u"S", u"missing", untouched));
  EXPECT_EQ(untouched.Bytes(), "data");

  TDUXMemoryStream empty;
  // An empty stream encodes to "", which equals the default "", so the key is deleted.
  ini.WriteStream(u"S", u"blob", empty);
  EXPECT_FALSE(ini.ValueExists(u"S", u"blob"));
}

class Loadable : public IDUXStreamLoadable {
 public:
  void LoadFromStream(TDUXStream& stream) override {
    // Throws so that the next test can check that ReadObject turns a failing load into false.
    if (fail) throw EReadError(u"Stream read error");
    bytes = stream.ReadToEnd();
  }
  bool fail = false;
  std::string bytes;
};

TEST(IniFile, ReadObjectHandsOverOnlyGoodNonEmptyData) {
  auto ini = Parse(u"[S]\r\nok=6869\r\nempty=\r\nbad=6\r\n");
  Loadable target;
  EXPECT_TRUE(ini->ReadObject(u"S", u"ok", target));
  EXPECT_EQ(target.bytes, "hi");
  // An empty value decodes to no bytes, "6" has odd length, and the missing key has no value, so
  // none of them reaches LoadFromStream.
  for (const char16_t* key : {u"empty", u"bad", u"missing"}) EXPECT_FALSE(ini->ReadObject(u"S", key, target));
  target.fail = true;
  EXPECT_FALSE(ini->ReadObject(u"S", u"ok", target));
}

TEST(IniFile, LineBreakInAValueBecomesTwoLines) {
  TDUXIniFile ini;
  // The value is stored with its CRLF, so saving writes two lines and reloading turns "two=2" into
  // a key of its own.
  ini.WriteString(u"S", u"k", u"one\r\ntwo=2");
  TDUXMemoryStream stream;
  ini.SaveToStream(stream);
  stream.SetPosition(0);
  TDUXIniFile reloaded;
  reloaded.LoadFromStream(stream);
  EXPECT_EQ(SectionLines(reloaded, u"S"), (std::vector<String>{u"k=one", u"two=2"}));
}

TEST(IniFile, EncodingsRoundTrip) {
  const String text = u"[\u0421\u0435\u043a\u0446\u0438\u044f]\r\nk=\u00e4\u20ac \U0001F600\r\n\r\n";
  struct Case {
    TDUXEncoding encoding;
    std::string mark;
  } cases[] = {
      {TDUXEncoding::Utf8, "\xEF\xBB\xBF"}, {TDUXEncoding::Utf16LE, "\xFF\xFE"}, {TDUXEncoding::Utf16BE, "\xFE\xFF"}};
  // Each encoding writes its mark, reloading detects it from that mark, and the text survives
  // unchanged, including the surrogate pair.
  for (const Case& c : cases) {
    auto ini = Parse(text);
    TDUXMemoryStream stream;
    ini->SaveToStream(stream, c.encoding);
    EXPECT_EQ(stream.Bytes().substr(0, c.mark.size()), c.mark);
    stream.SetPosition(0);
    TDUXIniFile reloaded;
    reloaded.LoadFromStream(stream);
    EXPECT_EQ(reloaded.Encoding(), c.encoding);
    EXPECT_EQ(Saved(reloaded), text);
  }
}

TEST(IniFile, DetectsTheEncodingAndFallsBackToAnsi) {
  struct Case {
    const char* name;
    std::string bytes;
    TDUXEncoding encoding;
    const char16_t* value;
  } cases[] = {
      {"ansi", "[S]\r\nk=\xE4\x80", TDUXEncoding::Ansi, u"\u00e4\u20ac"},
      {"utf-8", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA4", TDUXEncoding::Utf8, u"\u00e4"},
      {"bad utf-8", "\xEF\xBB\xBF[S]\r\nk=\xE4\x80", TDUXEncoding::Ansi, u"\u00e4\u20ac"},
      {"utf-16 odd byte", std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE4\0!", 17), TDUXEncoding::Utf16LE, u"\u00e4"},
      {"utf-16 be", std::string("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0\xE4", 16), TDUXEncoding::Utf16BE, u"\u00e4"},
      {"mark only", "\xFF\xFE", TDUXEncoding::Utf16LE, u"-"},
  };
  // The preset Utf8 is overridden by detection. Without a mark the bytes are read as Ansi, and
  // invalid UTF-8 after a UTF-8 mark also falls back to Ansi. An odd trailing byte in UTF-16 is
  // dropped, and a lone mark yields no sections. Every load leaves the document modified.
  for (const Case& c : cases) {
    TDUXMemoryStream stream(c.bytes);
    TDUXIniFile ini;
    ini.SetEncoding(TDUXEncoding::Utf8);
    ini.LoadFromStream(stream);
    EXPECT_EQ(ini.Encoding(), c.encoding) << c.name;
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"-"), c.value) << c.name;
    EXPECT_TRUE(ini.Modified()) << c.name;
  }
}

TEST(IniFile, LoadsFromTheStreamsPosition) {
  TDUXMemoryStream stream(std::string("junk\xEF\xBB\xBF[S]\nk=\xC3\xA4"));
  // Loading starts at the stream's position, so the mark behind four junk bytes is still found.
  stream.SetPosition(4);
  TDUXIniFile ini;
  ini.LoadFromStream(stream);
  EXPECT_EQ(ini.Encoding(), TDUXEncoding::Utf8);
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"\u00e4");
}

TEST(IniFile, ChangeNotifications) {
  TDUXIniFile ini;
  int calls = 0;
  // Each reported change passes the document itself as sender and sets Modified.
  ini.OnChanged = [&](TDUXIniFile& sender) {
    EXPECT_EQ(&sender, &ini);
    ++calls;
  };
  struct Step {
    const char* name;
    std::function<void()> run;
    int calls;
  } steps[] = {
      {"write", [&] { ini.WriteString(u"S", u"k", u"v"); }, 1},
      {"same value still a write", [&] { ini.WriteString(u"S", u"k", u"v"); }, 1},
      {"delete missing", [&] { ini.DeleteKey(u"S", u"none"); }, 0},
      {"erase missing", [&] { ini.EraseSection(u"none"); }, 0},
      {"read", [&] { ini.ReadString(u"S", u"k", u""); }, 0},
      {"delete", [&] { ini.DeleteKey(u"S", u"k"); }, 1},
      {"empty update", [&] { ini.BeginUpdate(), ini.BeginUpdate(), ini.EndUpdate(), ini.EndUpdate(); }, 1},
      {"batch",
       [&] { ini.BeginUpdate(), ini.WriteString(u"S", u"a", u"1"), ini.WriteInteger(u"S", u"b", 2), ini.EndUpdate(); },
       1},
      {"section edit", [&] { ini.Sections(0).Add(u";direct"); }, 1},
      {"section text", [&] { ini.WriteSectionText(u"S", u"a=1\r\nb=2"); }, 1},
      {"load text", [&] { ini.LoadFromText(u"[A]\r\na=1\r\n[B]\r\nb=2"); }, 1},
      {"assign", [&] { ini.Assign(nullptr); }, 1},
      {"same file name", [&] { ini.SetFileName(u""); }, 0},
      {"file name", [&] { ini.SetFileName(u"x.ini"); }, 1},
      {"file name case", [&] { ini.SetFileName(u"X.INI"); }, 0},
  };
  for (const Step& step : steps) {
    calls = 0;
    // Resetting the counter and Modified before each step makes every expectation cover that step
    // alone.
    ini.SetModified(false);
    step.run();
    EXPECT_EQ(calls, step.calls) << step.name;
    EXPECT_EQ(ini.Modified(), step.calls > 0) << step.name;
  }
}

TEST(IniFile, AssignCopiesAndIgnoresItself) {
  auto source = Parse(u"[S]\r\n;c\r\nk=v\r\n[Empty]\r\n[T]\r\nx=1");
  TDUXIniFile copy;
  copy.WriteString(u"Old", u"k", u"v");
  copy.SetEncoding(TDUXEncoding::Ansi);
  // Assign replaces both the sections (dropping "Old") and the encoding, which becomes the
  // source's UTF-16 LE. Assigning itself changes nothing and nullptr empties the document.
  copy.Assign(source.get());
  EXPECT_EQ(Saved(copy), Saved(*source));
  EXPECT_FALSE(copy.SectionExists(u"Old"));
  EXPECT_EQ(copy.Encoding(), TDUXEncoding::Utf16LE);
  copy.Assign(&copy);
  EXPECT_EQ(Saved(copy), Saved(*source));
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.IsEmpty());
}

TEST(IniFile, MergeCopiesKeysOrWholeSections) {
  const char16_t* target = u"[A]\r\nk=old\r\nonly=here\r\n";
  const char16_t* source = u"[a]\r\n;ignored comment\r\nK=new\r\nadd=1\r\n[B]\r\n;kept comment\r\nb=2\r\n";
  auto src = Parse(source);
  auto keep = Parse(target);
  // Sections match ignoring case. Existing keys are kept unless overwrite is set, in which case
  // they take the source's "K". New keys are appended without the source section's comments, and
  // an unknown section is copied whole. Merging a document into itself adds no section.
  keep->Merge(*src, false);
  EXPECT_EQ(Saved(*keep), u"[A]\r\nk=old\r\nonly=here\r\nadd=1\r\n\r\n[B]\r\n;kept comment\r\nb=2\r\n\r\n");
  auto overwrite = Parse(target);
  overwrite->Merge(*src, true);
  EXPECT_EQ(Saved(*overwrite), u"[A]\r\nK=new\r\nonly=here\r\nadd=1\r\n\r\n[B]\r\n;kept comment\r\nb=2\r\n\r\n");
  overwrite->Merge(*overwrite, true);
  EXPECT_EQ(overwrite->SectionCount(), 2);
}

// A derived document whose own loading must run when it is constructed with a file name.
class TracingIni : public TDUXIniFile {
 public:
  // Virtual calls made inside the base constructor would not reach this class's LoadFromFile, so
  // loading is deferred and run by AfterConstruction once the derived object exists.
  explicit TracingIni(const String& fileName) : TDUXIniFile(DeferLoad{}, fileName, false) { AfterConstruction(); }
  void LoadFromFile(const String& fileName) override {
    loadedFrom = fileName;
    LoadFromText(u"[S]\r\nk=from override");
    SetModified(false);
  }
  bool ReadValue(StringView section, StringView key, String& value) override {
    // The comma expression sets value and then returns true.
    if (key == u"virtual") return value = u"42", true;
    return TDUXIniFile::ReadValue(section, key, value);
  }
  String loadedFrom;
};

TEST(IniFile, DerivedClassesLoadThroughTheirOverrides) {
  TracingIni ini(u"lang.lng");
  EXPECT_EQ(ini.loadedFrom, u"lang.lng");
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"from override");
  // ReadString and ReadInteger both go through the virtual ReadValue, so the override answers for
  // any section.
  EXPECT_EQ(ini.ReadString(u"any", u"virtual", u""), u"42");
  EXPECT_EQ(ini.ReadInteger(u"any", u"virtual", 0), 42);
  EXPECT_FALSE(ini.Modified());
}

TEST(IniFile, UpdateFileWithoutNameOrChange) {
  TDUXIniFile ini;
  ini.WriteString(u"S", u"k", u"v");
  // Without a file name there is nothing to save, so UpdateFile returns false and the document
  // stays modified.
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_TRUE(ini.Modified());
}

}  // namespace
}  // namespace dux
