#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <vector>

#include "core/setup_process.h"
#include "dux/path.h"
#include "dux/win/os_error.h"
#include "product/action_addons_install.h"

namespace setup::vorn {
namespace {

using dux::win::FromW;
using dux::win::W;

// A system call that writes a path into a buffer and answers its length, or the size it needs; "" on failure.
template <typename Call>
String PathFromSystem(Call call) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = call(buffer.data(), DWORD(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return FromW(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

}  // namespace

String AddonInstallerFolder() {
  String folder = CreatePrivateTempFolder();
  // TMP may be relative or in its short form; the shell and the add-on are given the full, long path.
  if (folder.find(u".\\") != String::npos) {
    const String full =
        PathFromSystem([&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(W(folder), size, buffer, nullptr); });
    if (!full.empty()) folder = dux::IncludeTrailingDelimiter(full);
  }
  if (folder.find(u'~') != String::npos) {
    const String longForm =
        PathFromSystem([&](wchar_t* buffer, DWORD size) { return GetLongPathNameW(W(folder), buffer, size); });
    if (!longForm.empty()) folder = dux::IncludeTrailingDelimiter(longForm);
  }
  return folder;
}

void StartAddonInstaller(const String& program, const String& parameters) {
  ShellExecuteW(nullptr, nullptr, W(program), W(parameters), L"", SW_SHOW);
}

}  // namespace setup::vorn
