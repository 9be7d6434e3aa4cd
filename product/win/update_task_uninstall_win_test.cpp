// Undoing the integration: shell-menu libraries, shortcuts, the registration program and the uninstall
// entry (in a redirected registry).
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "core/setup_app_repo.h"
#include "core/setup_process.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "dux/win/registry.h"
#include "dux/win/registry_sandbox.h"
#include "product/action_uninstall_integration.h"
#include "product/product_session_test_support.h"
#include "product/product_test_files.h"
#include "product/update_task_uninstall.h"
#include "product/win/scoped_environment.h"

namespace setup::vorn {
namespace {

using dux::win::W;
using testing::ProductSession;
using testing::ScopedEnvironment;
using testing::TempTree;

// Register writes its entries below TSetupAppRepo::KeyPath(false). The helper reports whether the
// entry with this name is still there.
bool EntryExists(const dux::String& name) {
  return dux::win::TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, TSetupAppRepo::KeyPath(false) + name);
}

TEST(TSetupUpdateTaskRemoveShellMenu, UnregistersBothLibrariesEachInAProcessOfItsWidthAndDeletesThem) {
  TempTree tree;
  tree.Dir("P/System");
  // Copies of the two ActiveX test servers serve as the 32-bit and 64-bit menu libraries.
  // other.dll is a plain file that has to survive.
  ASSERT_TRUE(CopyFileW(W(dux::FromUtf8(ACTIVEX_TEST_SERVER32)), W(tree.Path("P/System/vorn_menu32.dll")), FALSE));
  ASSERT_TRUE(CopyFileW(W(dux::FromUtf8(ACTIVEX_TEST_SERVER)), W(tree.Path("P/System/vorn_menu64.dll")), FALSE));
  tree.File("P/System/other.dll");
  // The test server writes to the file named by VORN_ACTIVEX_MARKER. ScopedEnvironment clears the
  // variable again when the test ends.
  const ScopedEnvironment marker(L"VORN_ACTIVEX_MARKER", tree.Path("marker.txt"));
  // The 32-bit library goes to the system's 32-bit registration program, which Wine's 64-bit prefix
  // cannot run: the command is recorded instead.
  std::vector<dux::String> runs;
  // Every process launch is captured instead of run and reported as successful. Only the 32-bit
  // library is expected to reach it.
  SetRunAndWaitHandler([&](const dux::String& commandLine, uint32_t*) {
    runs.push_back(commandLine);
    return true;
  });
  // Resets the handler even when an ASSERT ends the test early, so later tests launch processes
  // normally.
  const auto restore = dux::win::scope_exit([] { SetRunAndWaitHandler(nullptr); });

  TSetupUpdateTaskRemoveShellMenu::RemoveFrom(tree.Folder("P"), tree.Changes());

  ASSERT_EQ(runs.size(), 1u);
  // The command runs regsvr32 silently with /u and the library path in quotes, as in
  // ...\regsvr32.exe" /s /u "<P>System\vorn_menu32.dll".
  EXPECT_NE(runs[0].find(u"\\regsvr32.exe\" /s /u \"" + tree.Folder("P") + u"System\\vorn_menu32.dll\""),
            dux::String::npos)
      << dux::ToUtf8(runs[0]);
  EXPECT_EQ(tree.Read("marker.txt"), "unregistered\n");  // the 64-bit one, in this process
  EXPECT_FALSE(tree.Exists("P/System/vorn_menu32.dll"));
  EXPECT_FALSE(tree.Exists("P/System/vorn_menu64.dll"));
  EXPECT_TRUE(tree.Exists("P/System/other.dll"));
  TSetupUpdateTaskRemoveShellMenu::RemoveFrom(tree.Folder("P"), tree.Changes());  // nothing left: nothing happens
  EXPECT_EQ(runs.size(), 1u);
}

TEST(TSetupUpdateTaskRemoveShortcuts, RemovesTheDesktopLinksAndStartMenuFoldersOfTheName) {
  TempTree tree;
  // Fields in order: Desktop, CommonDesktop, StartMenu, CommonPrograms, CommonStartMenu, each a
  // folder of the temporary tree.
  const TShortcutFolders folders{tree.Folder("Desktop"), tree.Folder("CommonDesktop"), tree.Folder("StartMenu"),
                                 tree.Folder("CommonPrograms"), tree.Folder("CommonStartMenu")};
  for (const char* file : {"Desktop/VORN.lnk", "CommonDesktop/VORN.lnk", "StartMenu/VORN/VORN.lnk",
                           "CommonPrograms/VORN/Tools/Readme.lnk", "CommonStartMenu/VORN/Uninstall VORN.lnk",
                           "Desktop/VORN3.lnk", "Desktop/Other.lnk", "CommonPrograms/VORN3/VORN3.lnk"})
    tree.File(file);

  // Removes only what carries exactly the name VORN: the .lnk files on the two desktops and whole
  // VORN folders, nested content included, in the three menu folders. VORN3 and Other stay, so the
  // name is matched as a whole and not as a prefix.
  TSetupUpdateTaskRemoveShortcuts::RemoveShortcuts(u"VORN", folders, tree.Changes());

  for (const char* gone :
       {"Desktop/VORN.lnk", "CommonDesktop/VORN.lnk", "StartMenu/VORN", "CommonPrograms/VORN", "CommonStartMenu/VORN"})
    EXPECT_FALSE(tree.Exists(gone)) << gone;
  for (const char* kept : {"Desktop/VORN3.lnk", "Desktop/Other.lnk", "CommonPrograms/VORN3/VORN3.lnk"})
    EXPECT_TRUE(tree.Exists(kept)) << kept;
}

TEST(TSetupUpdateTaskRemoveShortcuts, TheShellGivesEveryFolder) {
  // These are the real shell folders of this machine. Each one must be known and end in a
  // backslash, so that names can be appended to it.
  const TShortcutFolders folders = GetShortcutFolders();
  for (const dux::String* folder : {&folders.Desktop, &folders.CommonDesktop, &folders.StartMenu,
                                    &folders.CommonPrograms, &folders.CommonStartMenu}) {
    ASSERT_FALSE(folder->empty());
    EXPECT_EQ(folder->back(), u'\\');
  }
}

TEST(TSetupUpdateTaskRemoveFromRegistry, RunsTheRegistrationProgramQuotedAndRemovesTheEntry) {
  // Keeps the registry writes of Register, and their removal, inside this test.
  const dux::win::RegistrySandbox sandbox;
  TempTree tree;
  ProductSession session(u"");
  // The folder name contains a space, so the command line works only if the program path is
  // quoted.
  session.setup->SetDestPath(tree.Folder("Apps X/VORN"));
  const dux::String dest = session.setup->DestPath();
  tree.Dir("Apps X/VORN");
  // The copied stub appends its command line to the marker file and does nothing else.
  ASSERT_TRUE(CopyFileW(W(dux::FromUtf8(ELEVATOR_TEST_STUB)), W(dest + u"Elevator.exe"), FALSE));
  const ScopedEnvironment marker(L"VORN_ELEVATOR_MARKER", tree.Path("marker.txt"));
  TSetupAppRepo::Register(u"VORN", dest + u"Uninstall.exe", u"5.40", u"VORN Software", u"https://vorn.example/", 2048);
  ASSERT_TRUE(EntryExists(u"VORN"));

  TSetupUpdateTaskRemoveFromRegistry(*session.setup).Execute(nullptr);

  const std::string line = tree.Read("marker.txt");
  // The stub writes the raw UTF-16 command line with no BOM and no newline, hence DecodeUtf16LE.
  // The expectation is the quoted program path followed by /REG=U.
  EXPECT_EQ(dux::DecodeUtf16LE(line), u"\"" + dest + u"Elevator.exe\" /REG=U");
  EXPECT_FALSE(EntryExists(u"VORN"));
}

TEST(TSetupUpdateTaskRemoveFromRegistry, WithoutTheRegistrationProgramStillRemovesTheEntry) {
  const dux::win::RegistrySandbox sandbox;
  TempTree tree;
  ProductSession session(u"");
  session.setup->SetDestPath(tree.Folder("VORN"));
  // No Elevator.exe exists in this folder, and the task still has to delete the uninstall entry.
  TSetupAppRepo::Register(u"VORN", session.setup->DestPath() + u"Uninstall.exe", u"5.40", u"", u"", 1);
  TSetupUpdateTaskRemoveFromRegistry(*session.setup).Execute(nullptr);
  EXPECT_FALSE(EntryExists(u"VORN"));
}

TEST(TSetupActionUninstallIntegration, RunsTheThreeTasksWithProgress) {
  const dux::win::RegistrySandbox sandbox;
  TempTree tree;
  ProductSession session(u"/AUTO /SILENT", true);
  // The text the action shows comes from Common/A9. The listener records it in texts.
  session.resources->texts[u"Common/A9"] = u"Removing";
  session.setup->SetDestPath(tree.Folder("VORN"));
  setup::testing::RecordingListener listener;
  session.setup->AddListener(&listener);
  tree.Dir("VORN/System");
  ASSERT_TRUE(CopyFileW(W(dux::FromUtf8(ACTIVEX_TEST_SERVER)), W(tree.Path("VORN/System/vorn_menu64.dll")), FALSE));
  const ScopedEnvironment marker(L"VORN_ACTIVEX_MARKER", tree.Path("marker.txt"));
  TSetupAppRepo::Register(u"VORN", session.setup->DestPath() + u"Uninstall.exe", u"5.40", u"", u"", 1);

  TSetupActionUninstallIntegration action(*session.setup);
  // The action holds exactly three tasks in a fixed order: shell menu, shortcuts, registry.
  ASSERT_EQ(action.TaskCount(), 3);
  EXPECT_NE(dynamic_cast<TSetupUpdateTaskRemoveShellMenu*>(&action.TaskItems(0)), nullptr);
  EXPECT_NE(dynamic_cast<TSetupUpdateTaskRemoveShortcuts*>(&action.TaskItems(1)), nullptr);
  EXPECT_NE(dynamic_cast<TSetupUpdateTaskRemoveFromRegistry*>(&action.TaskItems(2)), nullptr);
  std::vector<int32_t> progress;
  // Progress is reported after each task: 1/3, 2/3 and 3/3 of 100, rounded, give 33, 67 and 100.
  action.OnProgress = [&](TSetupAction& sender) { progress.push_back(sender.Progress()); };
  action.Run();
  // Detached while listener is still alive, before the checks read what it recorded.
  session.setup->RemoveListener(&listener);

  EXPECT_EQ(progress, (std::vector<int32_t>{33, 67, 100}));
  EXPECT_EQ(listener.texts, (std::vector<dux::String>{u"Removing"}));
  EXPECT_EQ(tree.Read("marker.txt"), "unregistered\n");
  EXPECT_FALSE(tree.Exists("VORN/System/vorn_menu64.dll"));
  EXPECT_FALSE(EntryExists(u"VORN"));
}

}  // namespace
}  // namespace setup::vorn
