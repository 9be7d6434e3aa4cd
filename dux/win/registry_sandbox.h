// For tests: sends every access to a predefined key (HKEY_LOCAL_MACHINE by default) of this process to a
// fresh key under HKEY_CURRENT_USER, and removes that key again. Tests then never touch, nor depend on,
// the real machine key. Both registry views reach the same keys inside the sandbox.
#pragma once

#include <windows.h>

#include <atomic>

#include "dux/win/os_error.h"
#include "dux/win/registry.h"

namespace dux::win {

class RegistrySandbox {
 public:
  explicit RegistrySandbox(HKEY predefined = HKEY_LOCAL_MACHINE) : predefined_(predefined) {
    static std::atomic<int> counter{0};
    path_ = u"Software\\VornTests\\" + IntToStr(GetCurrentProcessId()) + u"-" + IntToStr(++counter);
    TDUXRegistryKey::DeleteTree(HKEY_CURRENT_USER, path_);
    root_ = TDUXRegistryKey::Create(HKEY_CURRENT_USER, path_, KEY_ALL_ACCESS);
    if (!root_.IsOpen()) RaiseOSError(root_.Error(), path_);
    const LONG r = RegOverridePredefKey(predefined_, root_.Handle());
    if (r != ERROR_SUCCESS) RaiseOSError(r, u"RegOverridePredefKey");
  }
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;
  ~RegistrySandbox() {
    RegOverridePredefKey(predefined_, nullptr);
    root_ = TDUXRegistryKey();
    TDUXRegistryKey::DeleteTree(HKEY_CURRENT_USER, path_);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\VornTests");  // only succeeds once it is empty
  }

  // Where the redirected key lives, below HKEY_CURRENT_USER.
  const String& Path() const { return path_; }

 private:
  HKEY predefined_;
  String path_;
  TDUXRegistryKey root_;
};

}  // namespace dux::win
