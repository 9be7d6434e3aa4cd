/*
 * Tests the shortcut action's rules: which targets count as programs, which script entries get a
 * link under each choice and Windows version, the order of the allowed roots, and the summary
 * built from settings loaded into a fake session.
 */
#include "product/action_shortcuts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/setup_summary_builder.h"
#include "core/setup_test_support.h"
#include "dux/ini_file.h"

namespace setup::vorn {
namespace {

using setup::testing::FakeSession;

TEST(TSetupActionShortcuts, OnlyAnExeExtensionMakesAProgram) {
  const struct {
    const char16_t* target;
    bool program;
  } cases[] = {
      {u"$DEST\\VORN.exe", true},
      {u"C:\\Program Files\\VORN\\VORN.EXE", true},
      {u"C:\\My Apps.v2\\Player.Exe", true},
      {u"$DEST\\Readme.txt", false},
      {u"$DEST\\Help.chm", false},
      {u"$DEST\\Home page.url", false},
      {u"$DEST\\VORN.exe.lnk", false},
      {u"C:\\VORN.exe\\Player", false},  // the dot is in a folder's name
      {u"C:\\Tools\\run.exe now", false},
      {u"C:\\Tools\\VORN", false},
      {u"VORN.exe", true},
      {u".exe", true},
      {u"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TSetupActionShortcuts::IsProgramTarget(c.target), c.program) << dux::ToUtf8(c.target);
}

// The sample release's entries: name and target as the install script has them.
struct Entry {
  const char16_t* name;
  const char16_t* target;
};
// Entry 2 targets a text file, so it is dropped on Windows 8 and later; entry 3's lower-case macro
// still matches because IsWanted upper-cases the name.
constexpr Entry kEntries[] = {
    {u"$DESKTOP\\VORN.lnk", u"$DEST\\VORN.exe"},
    {u"$STARTMENU\\VORN\\VORN.lnk", u"$DEST\\VORN.exe"},
    {u"$STARTMENU\\VORN\\Readme.lnk", u"$DEST\\Readme.txt"},
    {u"$startmenu\\VORN\\Uninstall VORN.lnk", u"$DEST\\Uninstall.exe"},
};

// Loads the choices under an "[Integration]" header, fills the roots from them and returns the
// indexes of the wanted entries as digits, e.g. "013" for entries 0, 1 and 3.
std::string Wanted(const char16_t* integration, bool portable, bool windows8OrLater) {
  dux::TDUXIniFile settings;
  settings.LoadFromText(dux::String(u"[Integration]\r\n") + integration);
  dux::TDUXStringList roots;
  TSetupActionShortcuts::FillAllowedRoots(roots, TShortcutChoices::Read(settings, portable));
  std::string wanted;
  for (size_t i = 0; i < std::size(kEntries); ++i) {
    if (TSetupActionShortcuts::IsWanted(kEntries[i].name, kEntries[i].target, roots, windows8OrLater))
      wanted += std::to_string(i);
  }
  return wanted;
}

TEST(TSetupActionShortcuts, TheChoicesAndWindowsDecideWhichEntriesGetALink) {
  const struct {
    const char16_t* integration;
    bool portable;
    bool windows8OrLater;
    const char* wanted;  // indexes into kEntries
  } cases[] = {
      {u"", false, true, "013"},
      {u"", false, false, "0123"},  // Windows 7 links the readme too
      {u"", true, true, ""},        // a portable copy makes none unless asked
      {u"ShortcutDesktop=1\r\n", true, true, "0"},
      {u"ShortcutDesktop=0\r\nShortcutStartMenu=1\r\n", false, true, "13"},
      {u"ShortcutDesktop=0\r\nShortcutStartMenu=1\r\n", false, false, "123"},
      {u"ShortcutDesktop=1\r\nShortcutStartMenu=0\r\n", false, false, "0"},
      {u"ShortcutDesktop=0\r\nShortcutStartMenu=0\r\n", false, true, ""},
      {u"ShortcutDesktop=no\r\nShortcutStartMenu=0\r\n", false, true, "0"},  // not an integer: the default
  };
  // An empty section leaves both defaults, on for an installed copy and off for a portable one, so
  // the first case wants all entries but the readme, entry 2.
  for (const auto& c : cases) {
    EXPECT_EQ(Wanted(c.integration, c.portable, c.windows8OrLater), c.wanted)
        << dux::ToUtf8(c.integration) << (c.portable ? " portable" : "") << (c.windows8OrLater ? " on 8+" : " on 7");
  }
}

TEST(TSetupActionShortcuts, RootsAreTheDesktopThenTheStartMenu) {
  dux::TDUXStringList roots;
  // The leftover root shows that FillAllowedRoots clears the list before adding.
  roots.Add(u"$LEFTOVER");
  TSetupActionShortcuts::FillAllowedRoots(roots, {true, true});
  // Text ends each root with CRLF, as the expected string shows.
  EXPECT_EQ(dux::ToUtf8(roots.Text()), "$DESKTOP\r\n$STARTMENU\r\n");
  TSetupActionShortcuts::FillAllowedRoots(roots, {false, true});
  EXPECT_EQ(dux::ToUtf8(roots.Text()), "$STARTMENU\r\n");
}

// Returns "section/key" for each text, so the expected summaries spell out the keys they use.
struct KeyTexts : ISetupTextSource {
  dux::String GetText(dux::StringView section, dux::StringView key) const override {
    return dux::String(section) + u"/" + dux::String(key);
  }
};

TEST(TSetupActionShortcuts, SummaryListsTheChosenShortcuts) {
  const struct {
    const char16_t* integration;
    bool portable;
    const char16_t* summary;
  } cases[] = {
      {u"", false, u"PageIntegration/LB1:\r\n * PageIntegration/CB1\r\n * PageIntegration/CB2\r\n"},
      {u"ShortcutDesktop=0\r\n", false, u"PageIntegration/LB1:\r\n * PageIntegration/CB2\r\n"},
      {u"", true, u""},
  };
  for (const auto& c : cases) {
    FakeSession session;
    // Each case's lines are loaded under an "[Integration]" header, the section TShortcutChoices
    // reads.
    session.settings.LoadFromText(dux::String(u"[Integration]\r\n") + c.integration);
    // A portable copy with no settings chooses neither shortcut, so its summary is empty.
    session.options = c.portable ? SetupOptionBit(soPortable) : 0;
    const KeyTexts texts;
    TSetupSummaryBuilder builder(texts);
    TSetupActionShortcuts(session).BuildSummary(builder);
    EXPECT_EQ(dux::ToUtf8(builder.ToString()), dux::ToUtf8(c.summary));
  }
}

}  // namespace
}  // namespace setup::vorn
