/*
 * Checks how TProductInfoVORN picks its default destination folder on Windows, inside a
 * RegistrySandbox so that the uninstall entries written here stay within the test. RegisterCopy
 * records an installation under the machine's Uninstall key. ProductWindow creates a window of
 * class TVORNMainForm in this process. DefaultDestPath builds a fresh session for every query, so
 * each expectation sees the registry and windows as they stand at that moment.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "core/setup_process.h"
#include "dux/case_map.h"
#include "dux/path.h"
#include "dux/win/registry_sandbox.h"
#include "product/product_info_vorn.h"
#include "product/product_info_vorn_test_support.h"

namespace setup::vorn {
namespace {

using dux::win::TDUXRegistryKey;
using testing::TempFolder;
using testing::VornSession;

// Relative to HKEY_LOCAL_MACHINE. The trailing backslash lets an entry name be appended directly,
// as in kUninstallKey + u"VORN3".
const dux::String kUninstallKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

void RegisterCopy(const dux::String& entry, const dux::String& folder) {
  // Create opens or makes the key with full access. ASSERT_TRUE in a void helper returns only from
  // the helper, so the calling test goes on after a failure here.
  const TDUXRegistryKey key = TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, kUninstallKey + entry, KEY_ALL_ACCESS);
  ASSERT_TRUE(key.IsOpen());
  ASSERT_TRUE(key.WriteString(u"InstallPath", folder));
}

// A window of the running product's class, owned by this process.
class ProductWindow {
 public:
  ProductWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TVORNMainForm";
    RegisterClassExW(&wc);
    // WS_OVERLAPPED without WS_VISIBLE, so the window exists without being shown. The class name
    // registered above is what the second test depends on to find a running product.
    window_.reset(CreateWindowExW(0, L"TVORNMainForm", L"VORN", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                  wc.hInstance, nullptr));
  }
  bool Exists() const { return window_.is_valid(); }

 private:
  dux::win::UniqueHWnd window_;
};

String DefaultDestPath() {
  VornSession session;
  return TProductInfoVORN(session).GetDefaultDestPath();
}

TEST(ProductInfoVORNWin, DefaultDestinationFromTheUninstallEntries) {
  dux::win::RegistrySandbox sandbox;
  // With no uninstall entries, the default is the fixed Program Files path.
  EXPECT_EQ(DefaultDestPath(), u"C:\\Program Files\\VORN\\");

  TempFolder vorn3, vorn;
  RegisterCopy(u"VORN3", vorn3.Path());
  EXPECT_EQ(DefaultDestPath(), vorn3.Path());
  // Once both entries exist, VORN is chosen over VORN3. After VORN is pointed at a folder that
  // does not exist, the choice falls back to VORN3.
  RegisterCopy(u"VORN", vorn.Path());
  EXPECT_EQ(DefaultDestPath(), vorn.Path());
  // An entry whose folders are gone is passed over.
  RegisterCopy(u"VORN", vorn.Path() + u"gone\\");
  EXPECT_EQ(DefaultDestPath(), vorn3.Path());
}

TEST(ProductInfoVORNWin, DefaultDestinationFromTheRunningProduct) {
  dux::win::RegistrySandbox sandbox;
  ProductWindow window;
  ASSERT_TRUE(window.Exists());
  // The window belongs to this test process, so the expected folder is the folder of the test
  // executable.
  const String own = dux::FolderPart(ModuleFileName());
  EXPECT_TRUE(dux::SameText(DefaultDestPath(), own)) << dux::ToUtf8(DefaultDestPath()) << " " << dux::ToUtf8(own);

  // A recorded installation comes first.
  TempFolder installed;
  // Even with the window present, a registered installation's folder is chosen.
  RegisterCopy(u"VORN3", installed.Path());
  EXPECT_EQ(DefaultDestPath(), installed.Path());
}

}  // namespace
}  // namespace setup::vorn
