/*
 * Tests of macro expansion and path cleaning. They use a fake macro source whose fixed values let
 * each expected string be traced by hand. The ExpandMacros cases check the replacement order and
 * that a value is fetched only when its token occurs. The MakeValidPath cases cover each kind of
 * root, component cleaning and the length cut. The ExpandPath cases check that a separator written
 * after a folder macro collapses, and that a backslash before n stays a separator.
 */
#include "core/setup_macros.h"

#include <gtest/gtest.h>

#include "core/setup_errors.h"

namespace setup {
namespace {

using dux::S;

struct FakeMacros : ISetupMacroSource {
  String dest = u"C:\\Apps\\";
  String temp = u"C:\\Temp\\";
  String home = u"https://vorn.example/";
  String name = u"VORN";
  String version = u"5.40, 2024-01-31";
  String desktop = u"C:\\Users\\Public\\Desktop\\";
  String programs = u"C:\\ProgramData\\Start Menu\\Programs\\";
  String programFiles = u"C:\\Program Files\\";
  // Counts calls to GetProductName, so a test can prove the name was never fetched when $NAME is
  // absent; it is mutable because the getter is const.
  mutable int nameCalls = 0;

  String GetDestPath() const override { return dest; }
  String GetTempFolder() const override { return temp; }
  String GetHomePage() const override { return home; }
  String GetProductName() const override {
    ++nameCalls;
    // An empty name stands for a script that names no product, the failure the interface describes
    // for this getter.
    if (name.empty()) throw EInstallerGeneralError(u"Setup has wrong config");
    return name;
  }
  String GetFullVersion() const override { return version; }
  String GetDesktopFolder() const override { return desktop; }
  String GetProgramsFolder() const override { return programs; }
  String GetProgramFilesFolder() const override { return programFiles; }
};

TEST(ExpandMacros, ReplacesEveryTokenInOrder) {
  FakeMacros m;
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"$DEST$NAME.exe", u"C:\\Apps\\VORN.exe"},
      {u"$DESTINATION", u"C:\\Apps\\INATION"},
      {u"$TEMP|$LINK|$VERSION", u"C:\\Temp\\|https://vorn.example/|5.40, 2024-01-31"},
      {u"$DESKTOP$NAME.lnk", u"C:\\Users\\Public\\Desktop\\VORN.lnk"},
      {u"$STARTMENU$NAME\\", u"C:\\ProgramData\\Start Menu\\Programs\\VORN\\"},
      {u"$PROGRAMS", u"C:\\Program Files\\"},
      {u"line\\nnext", u"line\r\nnext"},
      {u"$NAME and $NAME", u"VORN and VORN"},
      {u"$dest $Name", u"$dest $Name"},  // tokens are case-sensitive
      {u"$NAM", u"$NAM"},
      {u"", u""},
  };
  // "$DESTINATION" shows that tokens need no end boundary: $DEST matches its first five letters
  // and "INATION" stays. "$NAM" is too short for $NAME and is left whole.
  for (const Case& c : cases) EXPECT_EQ(ExpandMacros(c.text, m), c.expected) << dux::ToUtf8(c.text);
}

TEST(ExpandMacros, LaterStepsSeeEarlierValues) {
  FakeMacros m;
  m.dest = u"D:\\$NAME\\";  // $DEST runs before $NAME
  m.name = u"$DEST";        // but $NAME runs after $DEST, so this stays
  // Trace: "$DEST" becomes "D:\$NAME\", then the $NAME step inserts "$DEST", and no step after it
  // looks for $DEST.
  EXPECT_EQ(ExpandMacros(u"$DEST", m), u"D:\\$DEST\\");
  m.name = u"VORN";
  m.home = u"$VERSION";
  // $LINK runs before $VERSION, so the "$VERSION" that the home page inserts is replaced in turn.
  EXPECT_EQ(ExpandMacros(u"$LINK", m), u"5.40, 2024-01-31");
  // The line-break step runs first, so a value holding backslash-n keeps it.
  m.dest = u"C:\\new\\";
  EXPECT_EQ(ExpandMacros(u"$DEST", m), u"C:\\new\\");
}

TEST(ExpandMacros, AsksForTheProductNameOnlyWhenUsed) {
  FakeMacros m;
  m.name.clear();
  // The doubled backslash stays because ExpandMacros, unlike ExpandPath, does not clean its
  // result.
  EXPECT_EQ(ExpandMacros(u"$DEST\\x", m), u"C:\\Apps\\\\x");
  // Zero calls: ReplaceAll asks for a value only after finding its token, so the empty name cannot
  // throw here.
  EXPECT_EQ(m.nameCalls, 0);
  EXPECT_THROW(ExpandMacros(u"$NAME", m), EInstallerGeneralError);
}

TEST(MakeValidPath, RootsAndComponents) {
  // One character over kMaxPathComponent (260), and exactly at it.
  const String long261(261, u'a');
  const String long260(260, u'a');
  struct Case {
    String path;
    String expected;
  } cases[] = {
      {u"C:\\a<b>\\c.", u"C:\\ab\\c"},
      {u"C:\\Apps\\\\VORN.exe", u"C:\\Apps\\VORN.exe"},
      {u"C:\\Apps\\", u"C:\\Apps\\"},
      {u"C:", u"C:\\"},
      {u"C:\\", u"C:\\"},
      {u"c:relative", u"c:\\relative"},
      {u"C:\\a\\..\\b\\.\\c", u"C:\\a\\b\\c"},
      {u"C:\\..\\..\\Windows", u"C:\\Windows"},
      {u"C:\\ \\x", u"C:\\x"},
      {u"C:\\  lead\\trail . .\\x", u"C:\\lead\\trail\\x"},
      {u"C:\\say \"hi\"", u"C:\\say 'hi'"},
      {u"C:\\a*b?c|d:e/f\tg", u"C:\\abcdefg"},
      {u"\\\\server\\share\\dir\\", u"\\\\server\\share\\dir\\"},
      {u"\\\\server\\share\\..\\x", u"\\\\server\\share\\x"},
      {u"\\\\server", u"\\\\server\\"},
      {u"\\\\?\\C:\\Long\\Path", u"C:\\Long\\Path"},
      {u"\\\\?\\UNC\\server\\share\\f", u"\\\\server\\share\\f"},
      {u"\\\\?\\D:", u"D:\\"},
      {u"relative\\dir\\", u"relative\\dir\\"},
      {u"\\rooted\\x", u"rooted\\x"},
      {u"1:\\x", u"1\\x"},
      {u"", u""},
      {u"\\", u""},
      {u"C:\\" + long261 + u"\\x", u"C:\\" + long260 + u"\\x"},
      {u"C:\\" + long260, u"C:\\" + long260},
      // A cut that ends in a dot or blank loses it, as Windows would.
      {u"C:\\" + String(259, u'a') + u". b", u"C:\\" + String(259, u'a')},
      // A cut never splits a surrogate pair.
      {u"C:\\" + String(259, u'a') + u"\U0001F600", u"C:\\" + String(259, u'a')},
  };
  // Traces: "C:" gives "C:\" because a root is always followed by a backslash. "1:\x" has no drive
  // root, so its colon is removed as a character. "\rooted\x" loses its backslash, since a single
  // backslash is no root. In the surrogate case position 259 holds the high half, so the cut moves
  // back to 259.
  for (const Case& c : cases) EXPECT_EQ(MakeValidPath(c.path), c.expected) << dux::ToUtf8(c.path);
}

TEST(ExpandPath, SeparatorAfterAMacroGivesTheSamePath) {
  FakeMacros m;
  EXPECT_EQ(ExpandPath(u"$DEST\\VORN.exe", m), u"C:\\Apps\\VORN.exe");
  // $DEST's value ends with a backslash, so the written separator makes an empty component, which
  // MakeValidPath drops.
  EXPECT_EQ(ExpandPath(u"$DEST\\VORN.exe", m), ExpandPath(u"$DESTVORN.exe", m));
  EXPECT_EQ(ExpandPath(u"$STARTMENU\\$NAME\\$NAME.lnk", m), u"C:\\ProgramData\\Start Menu\\Programs\\VORN\\VORN.lnk");
  m.dest = u"\\\\nas\\apps\\VORN\\";
  // The network root "\\nas" and the trailing backslash both survive the cleaning.
  EXPECT_EQ(ExpandPath(u"$DEST\\Skins\\", m), u"\\\\nas\\apps\\VORN\\Skins\\");
  // An unset destination leaves a relative path, never a root.
  m.dest.clear();
  // An empty $DEST leaves "\x.dll"; its single leading backslash is no root, and the empty
  // component before it is dropped.
  EXPECT_EQ(ExpandPath(u"$DEST\\x.dll", m), u"x.dll");
}

// Line breaks are for language texts: in a path, "\n" is a separator before a name beginning with "n".
TEST(ExpandPath, ABackslashBeforeNIsASeparator) {
  FakeMacros m;
  const struct {
    const char16_t* path;
    const char16_t* expected;
  } cases[] = {
      {u"$DEST\\nl\\x", u"C:\\Apps\\nl\\x"},
      {u"$DEST\\new.txt", u"C:\\Apps\\new.txt"},
      {u"$DEST\\locale\\nl\\LC_MESSAGES\\vorn.mo", u"C:\\Apps\\locale\\nl\\LC_MESSAGES\\vorn.mo"},
      {u"\\\\server\\n\\x", u"\\\\server\\n\\x"},
      {u"C:\\n", u"C:\\n"},
  };
  // ExpandPath skips the line-break step, so every backslash-n here stays a separator before a
  // name.
  for (const auto& c : cases) EXPECT_EQ(ExpandPath(c.path, m), c.expected) << dux::ToUtf8(c.path);
  // Texts keep the rule.
  EXPECT_EQ(ExpandMacros(u"$DEST\\new", m), u"C:\\Apps\\\r\new");
}

}  // namespace
}  // namespace setup
