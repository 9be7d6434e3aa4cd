// The product's entry in Windows' list of installed programs, under HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows\CurrentVersion\Uninstall\<product name without spaces>". Registry failures are
// silent: nothing here raises.
// KeyPath and EntryName are portable; the rest exists in the Windows build.
#pragma once

#include <cstdint>
#include <vector>

#include "dux/text.h"

namespace setup {

class TSetupAppRepo {
 public:
  TSetupAppRepo() = delete;

  // The uninstall key's path, ending in "Uninstall\"; with "Wow6432Node\" after "Software\" for the
  // 32-bit view.
  static dux::String KeyPath(bool wow32);
  // The product name with every space removed.
  static dux::String EntryName(dux::StringView product_name);
  // The registration date as written: "yyyyMMdd".
  static dux::String InstallDate(int year, int month, int day);

  // The entry's EstimatedSize: the files' sizes together in KiB, rounded up; a file named twice (in any
  // case) counts once, a missing one not at all.
  static uint32_t EstimatedSizeKiB(const std::vector<dux::String>& files);

  // Removes any older entry (both views), then writes the entry in the native view: NoModify, NoRepair,
  // DisplayIcon, DisplayName, DisplayVersion, InstallDate, InstallPath, Publisher, UninstallString (quoted),
  // URLInfoAbout, and then what deployment tools and the system's settings read as well: InstallLocation,
  // EstimatedSize (KiB) and QuietUninstallString (the uninstaller with /AUTO /SILENT). Values that cannot be
  // written are skipped.
  static void Register(const dux::String& product_name, const dux::String& uninstaller_path, const dux::String& version,
                       const dux::String& publisher, const dux::String& home_page, uint32_t estimated_size_kib);
  // Deletes the entry with everything below it in the native and the 32-bit view.
  static void Unregister(const dux::String& product_name);
  // The installed folder from the entry (native view first, then the 32-bit view): InstallPath, else
  // the folders of UninstallString and DisplayIcon; the first that exists. `folder` holds the last
  // candidate taken, also when the answer is false.
  static bool FindInstallPath(const dux::String& product_name, dux::String& folder);
};

}  // namespace setup
