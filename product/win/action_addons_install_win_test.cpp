// The add-ons action with the sample release's addons.ini and add-on installer: VornExtras.exe, started by
// the shell, records the parameters it was given in "%LOCALAPPDATA%\VORN Extras\install.log".
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "core/setup_test_support.h"
#include "core/win/folder_access_test_support.h"
#include "dux/memory_stream.h"
#include "dux/win/os_error.h"
#include "product/action_addons_install.h"
#include "product/product_test_files.h"
#include "product/win/scoped_environment.h"

namespace setup::vorn {
namespace {

using dux::win::W;
using setup::testing::FakeResources;
using setup::testing::FakeSession;
using testing::ScopedEnvironment;
using testing::TempTree;

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The setup package as far as the action reads it.
class AddonResources : public FakeResources {
 public:
  std::unique_ptr<dux::TDUXStream> GetStream(dux::StringView name) override {
    if (name == u"addons.ini")
      return std::make_unique<dux::TDUXMemoryStream>(FileBytes(VORN_SOURCE_DIR "/sample/setup/addons.ini"));
    if (name == u"VornExtras.exe") return std::make_unique<dux::TDUXMemoryStream>(FileBytes(VORN_EXTRAS_EXE));
    return FakeResources::GetStream(name);
  }
  std::unique_ptr<dux::TDUXStringList> GetStrings(dux::StringView name) override {
    auto lines = std::make_unique<dux::TDUXStringList>();
    lines->LoadFromStream(*GetStream(name));
    return lines;
  }
};

std::filesystem::path ExtrasLog() {
  wchar_t* raw = nullptr;
  EXPECT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &raw)));
  const std::filesystem::path log = std::filesystem::path(raw) / "VORN Extras" / "install.log";
  CoTaskMemFree(raw);
  return log;
}

// The log once it has `lines` lines; the add-on installer runs on its own, so it may take a moment.
std::string WaitForLog(const std::filesystem::path& log, size_t lines) {
  std::string text;
  for (int attempt = 0; attempt < 600; ++attempt) {
    text = FileBytes(log);
    if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return text;
}

TEST(TSetupActionAddonsInstallWin, StartsTheUnpackedInstallerWithTheSwitchesOfTheChoices) {
  const std::filesystem::path log = ExtrasLog();
  std::filesystem::remove(log);
  const struct {
    const char16_t* common;
    const char* parameters;  // null: nothing unpacked, nothing started
  } cases[] = {
      {u"AddonsViewer=0\r\nAddonsExtensions=0\r\nAddonsShortcuts=0\r\n", nullptr},
      {u"", nullptr},
      {u"AddonsExtensions=1\r\n", "/S "},
      {u"AddonsViewer=1\r\n", "/S /NOASSOC /VIEWER "},
      {u"AddonsViewer=1\r\nAddonsExtensions=1\r\nAddonsShortcuts=1\r\n", "/S /VIEWER /SHORTCUTS "},
  };
  std::string expected;
  size_t started = 0;
  for (const auto& c : cases) {
    // A temporary folder of its own: the installer of the case before may still be running.
    TempTree tree;
    tree.Dir("Temp");
    const ScopedEnvironment tmp(L"TMP", tree.Path("Temp"));
    AddonResources resources;
    FakeSession session;
    session.resources = &resources;
    session.settings.LoadFromText(dux::String(u"[Common]\r\n") + c.common);
    const test::AskedFolderAccess asked;

    TSetupActionAddonsInstall(session).Run();

    if (!c.parameters) {
      EXPECT_TRUE(std::filesystem::is_empty(tree / "Temp")) << dux::ToUtf8(c.common);
      continue;
    }
    // It is started elevated: never from the user's own temporary folder, where any of the user's programs
    // could replace it, but from a new folder in it that only administrators may change.
    EXPECT_FALSE(std::filesystem::exists(tree / "Temp/VornExtras.exe"));
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(tree / "Temp")) folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u) << dux::ToUtf8(c.common);
    EXPECT_EQ(FileBytes(folders[0] / "VornExtras.exe"), FileBytes(VORN_EXTRAS_EXE));
    EXPECT_EQ(asked.Count(), 1u);
    EXPECT_TRUE(test::OnlyAdministratorsMayChange(asked.Of(dux::FromUtf8(folders[0].string()))));
    expected += std::string(c.parameters) + "\r\n";
    EXPECT_EQ(WaitForLog(log, ++started), expected) << dux::ToUtf8(c.common);
  }
}

// The list that the installer's folder got, read back where the system keeps access lists.
TEST(TSetupActionAddonsInstallWin, TheInstallersFolderKeepsItsAccessListOnDisk) {
  TempTree tree;
  tree.Dir("Temp");
  if (!test::SystemKeepsAccessLists(tree.Folder("Temp"))) GTEST_SKIP() << "this system keeps no access lists";
  const ScopedEnvironment tmp(L"TMP", tree.Path("Temp"));
  std::filesystem::remove(ExtrasLog());
  AddonResources resources;
  FakeSession session;
  session.resources = &resources;
  session.settings.LoadFromText(u"[Common]\r\nAddonsViewer=1\r\n");
  TSetupActionAddonsInstall(session).Run();
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(tree / "Temp")) folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  WaitForLog(ExtrasLog(), 1);  // the installer it started has ended its work
  EXPECT_ONLY_ADMINISTRATORS_MAY_CHANGE(dux::FromUtf8(folders[0].string()), tree.Folder("Temp"));
}

}  // namespace
}  // namespace setup::vorn
