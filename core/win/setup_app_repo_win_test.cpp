/*
 * Tests the uninstall entry's registry code. Register writes a fixed set of values in a fixed
 * order and drops an older entry, FindInstallPath falls back from value to value, and Unregister
 * removes the entry. Most tests write only inside a RegistrySandbox. The 32-bit view test writes
 * to the real machine key under a per-process name and unregisters on every way out. The write
 * order is seen only through RegistryWriteOrder, since reading the key back gives no order.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/setup_app_repo.h"
#include "core/setup_process.h"
#include "core/win/registry_write_order_test_support.h"
#include "dux/file_system.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "dux/win/registry.h"
#include "dux/win/registry_sandbox.h"

namespace setup {
namespace {

using dux::String;
using dux::win::RegView;
using dux::win::TDUXRegistryKey;
using dux::win::W;

// Two real folders, one the installed copy and one that stands for a folder that was deleted.
class AppRepoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installed_ = CreatePrivateTempFolder();
    // gone_ is never created, so it stands for a deleted folder. TearDown can remove installed_
    // because nothing is left inside it.
    gone_ = installed_ + u"gone\\";
  }
  void TearDown() override { RemoveDirectoryW(W(installed_)); }

  // Writes an entry by hand, as an older version or another tool may have left it.
  static void WriteEntry(const String& path, std::initializer_list<std::pair<const char16_t*, String>> values,
                         RegView view = RegView::Native64) {
    // The view parameter lets a test place an entry in the 32-bit view. A failed ASSERT_TRUE here
    // returns only from this helper, not from the test.
    const auto key = TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS, view);
    ASSERT_TRUE(key.IsOpen());
    for (const auto& [name, value] : values) key.WriteString(name, value);
  }

  String installed_, gone_;
};

TEST_F(AppRepoTest, RegisterWritesTheEntryAndReplacesAnOlderOne) {
  dux::win::RegistrySandbox sandbox;
  const String key_path = TSetupAppRepo::KeyPath(false) + u"MyPlayer5";
  // Neither the Obsolete value nor the entry under KeyPath(true) may survive Register; both are
  // checked below.
  WriteEntry(key_path, {{u"Obsolete", u"x"}});
  WriteEntry(TSetupAppRepo::KeyPath(true) + u"MyPlayer5", {{u"InstallPath", u"C:\\Old\\"}});

  std::vector<std::wstring> written;
  {
    // The recorder lives only in this block, so the import is restored before the checks read the
    // registry. If Installed() is false, no write can be seen.
    const test::RegistryWriteOrder order;
    ASSERT_TRUE(order.Installed());
    TSetupAppRepo::Register(u"My Player 5", installed_ + u"Uninstall.exe", u"5.40.2", u"VORN Team",
                            u"https://vorn.example/", 97321);
    written = order.Names();
  }
  // The values in the order they are written (Wine lists them by name, so only the writes show it).
  EXPECT_EQ(written, (std::vector<std::wstring>{L"NoModify", L"NoRepair", L"DisplayIcon", L"DisplayName",
                                                L"DisplayVersion", L"InstallDate", L"InstallPath", L"Publisher",
                                                L"UninstallString", L"URLInfoAbout", L"InstallLocation",
                                                L"EstimatedSize", L"QuietUninstallString"}));

  EXPECT_FALSE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, TSetupAppRepo::KeyPath(true) + u"MyPlayer5"));
  const auto key = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, key_path, KEY_READ);
  ASSERT_TRUE(key.IsOpen());
  DWORD flag = 0;
  EXPECT_TRUE(key.ReadDWORD(u"NoModify", flag) && flag == 1);
  EXPECT_TRUE(key.ReadDWORD(u"NoRepair", flag) && flag == 1);
  const struct {
    const char16_t* name;
    String value;
  } expected[] = {
      {u"DisplayIcon", installed_ + u"Uninstall.exe"},
      {u"DisplayName", u"My Player 5"},
      {u"DisplayVersion", u"5.40.2"},
      {u"InstallPath", installed_},
      {u"Publisher", u"VORN Team"},
      {u"UninstallString", u"\"" + installed_ + u"Uninstall.exe\""},
      {u"URLInfoAbout", u"https://vorn.example/"},
      {u"InstallLocation", installed_},
      {u"QuietUninstallString", u"\"" + installed_ + u"Uninstall.exe\" /AUTO /SILENT"},
  };
  String value;
  for (const auto& e : expected) {
    EXPECT_TRUE(key.ReadString(e.name, value)) << dux::ToUtf8(e.name);
    EXPECT_EQ(value, e.value) << dux::ToUtf8(e.name);
  }
  EXPECT_TRUE(key.ReadString(u"InstallDate", value));
  // Only the length is checked, because the value depends on the day of the run.
  EXPECT_EQ(value.size(), 8u);
  EXPECT_TRUE(key.ReadDWORD(u"EstimatedSize", flag));
  EXPECT_EQ(flag, 97321u);
  // Every value and no other.
  std::vector<String> names = key.ValueNames();
  // Sorting makes the comparison independent of the order in which the registry enumerates values.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<String>{u"DisplayIcon", u"DisplayName", u"DisplayVersion", u"EstimatedSize",
                                        u"InstallDate", u"InstallLocation", u"InstallPath", u"NoModify", u"NoRepair",
                                        u"Publisher", u"QuietUninstallString", u"URLInfoAbout", u"UninstallString"}));

  String found;
  EXPECT_TRUE(TSetupAppRepo::FindInstallPath(u"My Player 5", found));
  EXPECT_EQ(found, installed_);
  // Unregister takes the display name, as Register does, and removes the whole key, so
  // FindInstallPath fails afterwards.
  TSetupAppRepo::Unregister(u"My Player 5");
  EXPECT_FALSE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, key_path));
  EXPECT_FALSE(TSetupAppRepo::FindInstallPath(u"My Player 5", found));
}

TEST_F(AppRepoTest, FindInstallPathFallsBackFromValueToValue) {
  const String path = TSetupAppRepo::KeyPath(false) + u"VORN";
  const struct {
    const char* what;
    String install_path, uninstall_string, display_icon;
    bool found;
    String folder;
  } cases[] = {
      {"InstallPath without backslash", installed_.substr(0, installed_.size() - 1), u"", u"", true, installed_},
      {"deleted InstallPath, uninstaller's folder", gone_, installed_ + u"Uninstall.exe", u"", true, installed_},
      {"quoted UninstallString, icon's folder", gone_, u"\"" + installed_ + u"Uninstall.exe\"",
       installed_ + u"Uninstall.exe,0", true, installed_},
      {"nothing exists: the last candidate", gone_, gone_ + u"Uninstall.exe", gone_ + u"Icon.exe", false, gone_},
      {"no values", u"", u"", u"", false, u""},
  };
  // Each case gets a fresh sandbox. In the last-but-one case nothing exists, so FindInstallPath
  // returns false yet still reports gone_, the last candidate it tried.
  for (const auto& c : cases) {
    dux::win::RegistrySandbox sandbox;
    WriteEntry(
        path,
        {{u"InstallPath", c.install_path}, {u"UninstallString", c.uninstall_string}, {u"DisplayIcon", c.display_icon}});
    // The "untouched" start shows that the output is overwritten even when nothing is found.
    String folder = u"untouched";
    EXPECT_EQ(TSetupAppRepo::FindInstallPath(u"VORN", folder), c.found) << c.what;
    EXPECT_EQ(folder, c.folder) << c.what;
  }
  // With no entry at all, the folder is cleared to empty. A name of a single space is not found
  // either.
  dux::win::RegistrySandbox sandbox;
  String folder = u"untouched";
  EXPECT_FALSE(TSetupAppRepo::FindInstallPath(u"VORN", folder));
  EXPECT_EQ(folder, u"");
  EXPECT_FALSE(TSetupAppRepo::FindInstallPath(u" ", folder));
}

// The views differ only in the real machine key, so this test works there under a name of its own.
TEST_F(AppRepoTest, AnOlderEntryInThe32BitViewIsFoundAndThenRemovedByRegister) {
  // The process id keeps concurrent runs from sharing the real key. EntryName maps a display name
  // to its key name, just as "My Player 5" above is kept under "MyPlayer5".
  const String product = u"Vorn View Test " + dux::IntToStr(GetCurrentProcessId());
  const String entry = TSetupAppRepo::EntryName(product);
  auto cleanup = dux::win::scope_exit([&] { TSetupAppRepo::Unregister(product); });
  {
    const auto key = TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, TSetupAppRepo::KeyPath(false) + entry, KEY_ALL_ACCESS,
                                             RegView::Wow32);
    // Creating under the machine key needs write access, so without it the test is skipped, not
    // failed.
    if (!key.IsOpen()) GTEST_SKIP() << "no write access to the machine key";
    key.WriteString(u"InstallPath", installed_);
  }
  // The entry exists only in the 32-bit view, so finding it shows that FindInstallPath also
  // searches that view.
  ASSERT_FALSE(
      TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, TSetupAppRepo::KeyPath(false) + entry, RegView::Native64));
  String folder;
  EXPECT_TRUE(TSetupAppRepo::FindInstallPath(product, folder));
  EXPECT_EQ(folder, installed_);

  // Register writes the entry in the native view and removes the older 32-bit one, as the two
  // checks below require.
  TSetupAppRepo::Register(product, u"C:\\Elsewhere\\Uninstall.exe", u"1", u"p", u"h", 1);
  EXPECT_FALSE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, TSetupAppRepo::KeyPath(false) + entry, RegView::Wow32));
  EXPECT_TRUE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, TSetupAppRepo::KeyPath(false) + entry, RegView::Native64));
}

}  // namespace
}  // namespace setup
