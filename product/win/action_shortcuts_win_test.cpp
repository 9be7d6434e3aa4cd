// Shortcuts through the shell's link objects: which are made, where, to what, and which are left alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/setup_test_support.h"
#include "dux/case_map.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "product/action_shortcuts.h"
#include "product/product_test_files.h"

namespace setup::vorn {
namespace {

using dux::win::W;
using setup::testing::FakeResources;
using setup::testing::FakeSession;
using testing::TempTree;

// $DESKTOP and $STARTMENU in the test's own folders.
class LinkResources : public FakeResources {
 public:
  // Folders that stand in for $DESKTOP and $STARTMENU; both are set by LinkSession before any
  // shortcut is expanded.
  dux::String desktop, startMenu;
  // Lets the base class expand every other macro first, then replaces the two folder macros in its
  // result, so a name like "$DESKTOP\VORN.lnk" ends up inside the test's Desktop folder.
  dux::String ExpandMacros(dux::StringView text) override {
    dux::String s = FakeResources::ExpandMacros(text);
    for (const auto& [macro, folder] : {std::pair{u"$DESKTOP", &desktop}, std::pair{u"$STARTMENU", &startMenu}}) {
      // Each search starts again from the beginning of the string, so every occurrence of a macro
      // is replaced, not just the first.
      for (size_t at; (at = s.find(macro)) != dux::String::npos;)
        s.replace(at, std::char_traits<char16_t>::length(macro), *folder);
    }
    return s;
  }
};

// A session installing into "Apps X\VORN\" of the tree, whose script lists the sample's shortcuts and one
// whose folder cannot be made.
struct LinkSession {
  TempTree tree;
  LinkResources resources;
  FakeSession session;

  // Creates VORN.exe and Readme.txt but not Uninstall.exe, so the uninstaller's shortcut has no
  // target. A file named Blocked takes the place of the folder the first shortcut needs.
  LinkSession(const char16_t* integration, int32_t major, int32_t minor) {
    tree.File("Apps X/VORN/VORN.exe");
    tree.File("Apps X/VORN/Readme.txt");
    tree.File("Desktop/Blocked");  // a file where a folder is wanted
    // Links the resources back to the session, the same pointer that is assigned to
    // session.resources further down.
    resources.session = &session;
    resources.desktop = tree.Folder("Desktop");
    resources.startMenu = tree.Folder("Start Menu");
    resources.texts[u"Common/A2"] = u"Creating shortcuts...";
    // The blocked shortcut comes first, so the expectations on the ones after it show that its
    // failure does not stop the rest.
    for (const auto& [name, target] : {std::pair{u"$DESKTOP\\Blocked\\VORN.lnk", u"$DEST\\VORN.exe"},
                                       {u"$DESKTOP\\VORN.lnk", u"$DEST\\VORN.exe"},
                                       {u"$STARTMENU\\VORN\\VORN.lnk", u"$DEST\\VORN.exe"},
                                       {u"$STARTMENU\\VORN\\Readme.lnk", u"$DEST\\Readme.txt"},
                                       {u"$STARTMENU\\VORN\\Uninstall VORN.lnk", u"$DEST\\Uninstall.exe"}}) {
      TSetupScriptFile& entry = resources.script.Shortcuts.Add();
      entry.Name = name;
      entry.Value = target;
    }
    session.resources = &resources;
    session.destPath = tree.Folder("Apps X/VORN");
    session.morePlaces = {resources.desktop, resources.startMenu};
    // `integration` supplies the lines of the [Integration] section. An empty one leaves the
    // defaults; "ShortcutDesktop=0" or "ShortcutStartMenu=0" turns one place off.
    session.settings.LoadFromText(dux::String(u"[Integration]\r\n") + integration);
    // Returns a fixed version, so one machine can play Windows 10, 8 or 7.
    session.system.WindowsMajorVersion = [major] { return major; };
    session.system.WindowsMinorVersion = [minor] { return minor; };
  }

  // The link's target, read through a link object of the test's own; empty when it cannot be read.
  std::string Target(const std::string& link) const {
    dux::String target;
    // A failed read gives an empty string, which the expectations use to mean "no link".
    return TShellLinks().ReadTarget(tree.Path(link), target) ? dux::ToUtf8(target) : std::string();
  }
  std::string Installed(const char* name) const { return dux::ToUtf8(tree.Path(std::string("Apps X/VORN/") + name)); }
};

// The table expects the Readme link only on Windows 7 (6.1) with the Start menu enabled; 6.2 and
// 10.0 expect none.
TEST(TSetupActionShortcutsWin, MakesTheWantedLinksToExistingTargets) {
  const struct {
    const char* what;
    const char16_t* integration;
    int32_t major, minor;
    bool desktop, startMenu, readme;
  } cases[] = {
      {"Windows 10", u"", 10, 0, true, true, false},
      {"Windows 8", u"", 6, 2, true, true, false},
      {"Windows 7", u"", 6, 1, true, true, true},
      {"Start menu only", u"ShortcutDesktop=0\r\n", 10, 0, false, true, false},
      {"desktop only", u"ShortcutStartMenu=0\r\n", 6, 1, true, false, false},
  };
  for (const auto& c : cases) {
    LinkSession s(c.integration, c.major, c.minor);
    TSetupActionShortcuts action(s.session);
    action.Run();

    EXPECT_EQ(s.Target("Desktop/VORN.lnk"), c.desktop ? s.Installed("VORN.exe") : "") << c.what;
    EXPECT_EQ(s.Target("Start Menu/VORN/VORN.lnk"), c.startMenu ? s.Installed("VORN.exe") : "") << c.what;
    EXPECT_EQ(s.Target("Start Menu/VORN/Readme.lnk"), c.readme ? s.Installed("Readme.txt") : "") << c.what;
    EXPECT_FALSE(s.tree.Exists("Start Menu/VORN/Uninstall VORN.lnk")) << c.what;  // no such target
    // Turning the Start menu off must not even create its folder.
    EXPECT_FALSE(s.tree.Exists("Start Menu") && !c.startMenu) << c.what;
    EXPECT_EQ(action.Progress(), 100);
    // Exactly one status text is expected for the whole run, whatever the number of links.
    EXPECT_EQ(s.session.statusTexts, std::vector<dux::String>{u"Creating shortcuts..."});
  }
}

// `data` starts zeroed, so a failed query returns a zero time instead of garbage.
FILETIME LastWrite(const dux::String& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(W(path), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// Opens with FILE_WRITE_ATTRIBUTES only, which is enough for SetFileTime. A failed ASSERT returns
// from this helper, not from the test.
void SetLastWrite(const dux::String& path, const FILETIME& time) {
  dux::win::UniqueHFile file(
      CreateFileW(W(path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file.is_valid());
  ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &time));
}

TEST(TSetupActionShortcutsWin, LeavesACorrectLinkAndRewritesOthers) {
  LinkSession s(u"", 10, 0);
  const TShellLinks links;
  s.tree.Dir("Start Menu/VORN");
  // The correct link differs only in case; the wrong one points at the readme.
  ASSERT_TRUE(links.Save(s.tree.Path("Desktop/VORN.lnk"), s.tree.Path("APPS X/VORN/vorn.EXE")));
  ASSERT_TRUE(links.Save(s.tree.Path("Start Menu/VORN/VORN.lnk"), s.tree.Path("Apps X/VORN/Readme.txt")));
  const FILETIME old{0x12345000, 0x01C00000};  // in 2001
  // Both links get the same old time, so any rewrite shows up as a changed time.
  SetLastWrite(s.tree.Path("Desktop/VORN.lnk"), old);
  SetLastWrite(s.tree.Path("Start Menu/VORN/VORN.lnk"), old);

  TSetupActionShortcuts(s.session).Run();

  const FILETIME kept = LastWrite(s.tree.Path("Desktop/VORN.lnk"));
  EXPECT_EQ(CompareFileTime(&kept, &old), 0) << "the correct link was written again";
  // Compared in upper case because the kept link still holds the case it was saved with.
  EXPECT_EQ(dux::ToUtf8(dux::UpperCase(dux::FromUtf8(s.Target("Desktop/VORN.lnk")))),
            dux::ToUtf8(dux::UpperCase(dux::FromUtf8(s.Installed("VORN.exe")))));
  EXPECT_EQ(s.Target("Start Menu/VORN/VORN.lnk"), s.Installed("VORN.exe"));
  const FILETIME rewritten = LastWrite(s.tree.Path("Start Menu/VORN/VORN.lnk"));
  EXPECT_NE(CompareFileTime(&rewritten, &old), 0);
}

}  // namespace
}  // namespace setup::vorn
