#include <windows.h>

#include "core/setup_active_x.h"
#include "core/setup_process.h"
#include "core/setup_rollback.h"
#include "dux/path.h"
#include "dux/win/os_error.h"
#include "dux/win/registry.h"

namespace setup {
namespace {

using dux::win::TDUXRegistryKey;
using dux::win::W;

constexpr char16_t kHex[] = u"0123456789ABCDEF";

String Hex(const void* data, size_t size) {
  String text;
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<const unsigned char*>(data)[i];
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

std::string Unhex(StringView text) {
  std::string bytes;
  const auto digit = [](char16_t c) { return c <= u'9' ? c - u'0' : c - u'A' + 10; };
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes += char(digit(text[i]) * 16 + digit(text[i + 1]));
  return bytes;
}

// "+" and then, for each value, the hexadecimal UTF-16 name, its type and its hexadecimal data, each value
// ended by ";" and its parts split by ",". The key's subkeys are not kept: an uninstall entry has none.
String SaveKeyState(const String& path) {
  const TDUXRegistryKey key = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ);
  if (!key.IsOpen()) return u"-";
  String state = u"+";
  for (const String& name : key.ValueNames()) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.Handle(), W(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
    std::string data(size, '\0');
    if (RegQueryValueExW(key.Handle(), W(name), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      continue;
    state += Hex(name.data(), name.size() * 2) + u"," + dux::IntToStr(type) + u"," + Hex(data.data(), size) + u";";
  }
  return state;
}

void RestoreKeyState(const String& path, const String& state) {
  TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, path);
  if (state.empty() || state[0] != u'+') return;
  const TDUXRegistryKey key = TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, path, KEY_WRITE);
  if (!key.IsOpen()) return;
  size_t start = 1;
  for (size_t end; (end = state.find(u';', start)) != String::npos; start = end + 1) {
    const StringView value = StringView(state).substr(start, end - start);
    const size_t first = value.find(u','), second = value.find(u',', first + 1);
    if (first == StringView::npos || second == StringView::npos) continue;
    const std::string nameBytes = Unhex(value.substr(0, first));
    const String name(reinterpret_cast<const char16_t*>(nameBytes.data()), nameBytes.size() / 2);
    const auto type = dux::TryStrToInt(value.substr(first + 1, second - first - 1));
    const std::string data = Unhex(value.substr(second + 1));
    RegSetValueExW(key.Handle(), W(name), 0, type ? DWORD(*type) : REG_BINARY,
                   reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size()));
  }
}

void RegisterServer(const String& library) {
  wchar_t folder[MAX_PATH + 1] = {};
  const bool is32 = TSetupActiveX::ImageMachine(library) == TSetupActiveX::kMachineI386;
  const UINT length = is32 ? GetSystemWow64DirectoryW(folder, MAX_PATH) : GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return;
  RunAndWait(u"\"" + dux::IncludeTrailingDelimiter(dux::win::FromW(folder, length)) + u"regsvr32.exe\" /s \"" +
             library + u"\"");
}

}  // namespace

TRollbackPlatform MachineRollbackPlatform() {
  TRollbackPlatform platform;
  platform.MoveFile = [](const String& from, const String& to) {
    return MoveFileExW(W(dux::SystemPath(from)), W(dux::SystemPath(to)),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
  };
  platform.SaveKey = SaveKeyState;
  platform.RestoreKey = RestoreKeyState;
  platform.RegisterServer = RegisterServer;
  platform.RunProgram = [](const String& commandLine) { RunAndWait(commandLine); };
  return platform;
}

}  // namespace setup
