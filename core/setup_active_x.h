// TSetupActiveX: unregisters a COM server library before the uninstallation deletes it. A 64-bit library is
// loaded into this (64-bit) process and its DllUnregisterServer called; a 32-bit one cannot be loaded here,
// so the system's 32-bit registration program unregisters it in a process of its own. Failures are silent:
// the file is deleted either way. The rules are portable; Unregister exists in the Windows build.
#pragma once

#include <cstdint>
#include <optional>

#include "dux/text.h"

namespace setup {

class TSetupActiveX {
 public:
  TSetupActiveX() = delete;

  static constexpr uint16_t kMachineI386 = 0x014c;
  static constexpr uint16_t kMachineAmd64 = 0x8664;

  // The machine a Windows executable or library is built for (the PE header's Machine); nothing when the
  // file cannot be read or is no such image.
  static std::optional<uint16_t> ImageMachine(const dux::String& path);
  // The 32-bit registration program's silent unregistration of `library`, both paths quoted:
  // "<folder>\regsvr32.exe" /s /u "<library>". `system_folder_32` is the 32-bit system folder (SysWOW64).
  static dux::String Unregister32CommandLine(dux::StringView system_folder_32, dux::StringView library);

  // A 32-bit library: runs Unregister32CommandLine from the system's 32-bit folder and waits for it.
  // Otherwise loads the library (its own folder and the system folder serving its dependencies), calls its
  // DllUnregisterServer when it has one and unloads it. A missing file or a failure ends the attempt.
  static void Unregister(const dux::String& library_path);
};

}  // namespace setup
