/*
 * Supplies the Windows side of the destination check. SystemResolvePath opens an existing path and
 * reports its final name and the volume serial and file index that identify it.
 * SystemDestinationFolders gathers the known folders and the machine's names once, then returns
 * that same table on every later call. The helpers return an empty string on failure, and the
 * header's rules let an empty folder refuse nothing.
 */
#include <windows.h>
// after windows.h, which they need
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "core/setup_destination.h"
#include "dux/file_system.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::String;
using dux::win::FromW;
using dux::win::W;

String KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  String result;
  // KF_FLAG_DONT_VERIFY gives the folder's path without checking that it exists; the buffer is
  // freed whether or not the call succeeded.
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) result = FromW(path);
  CoTaskMemFree(path);
  return result;
}

String ComputerName(COMPUTER_NAME_FORMAT format) {
  DWORD size = 0;
  // A call with no buffer only reports the size needed, which includes the terminating null.
  GetComputerNameExW(format, nullptr, &size);
  if (size == 0) return {};
  std::vector<wchar_t> buffer(size + 1);
  if (!GetComputerNameExW(format, buffer.data(), &size)) return {};
  // After a successful call, `size` holds the name's length without the null.
  return FromW(buffer.data(), size);
}

String FinalPathOf(HANDLE file) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // A short buffer makes the call return the size it needs, so any n at least the buffer's size
    // means retry: 260 slots with n = 300 resizes to 301 and asks again.
    const DWORD n =
        GetFinalPathNameByHandleW(file, buffer.data(), DWORD(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < buffer.size()) return FromW(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

}  // namespace

std::optional<TResolvedPath> SystemResolvePath(const String& path) {
  // Backup semantics open folders; links, junctions and substituted drives are followed to what they
  // lead to, which is what a write through the path would reach.
  dux::win::UniqueHFile file(CreateFileW(W(dux::SystemPath(path)), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  TResolvedPath resolved;
  resolved.FinalPath = FinalPathOf(file.get());
  // A handle the system cannot name keeps the path as given, as TResolvedPath promises.
  if (resolved.FinalPath.empty()) resolved.FinalPath = path;
  resolved.Identity.Volume = info.dwVolumeSerialNumber;
  // The index is 64 bits split into two 32-bit halves; the high half is shifted above the low
  // half.
  resolved.Identity.Index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return resolved;
}

TDestinationFolders SystemDestinationFolders() {
  // The machine's folders do not move while Setup runs, and the page asks at every key the user types.
  static const TDestinationFolders folders = [] {
    TDestinationFolders f;
    f.Windows = KnownFolder(FOLDERID_Windows);
    f.ProgramFiles = KnownFolder(FOLDERID_ProgramFilesX64);
    f.ProgramFilesX86 = KnownFolder(FOLDERID_ProgramFilesX86);
    f.CommonFiles = KnownFolder(FOLDERID_ProgramFilesCommonX64);
    f.CommonFilesX86 = KnownFolder(FOLDERID_ProgramFilesCommonX86);
    f.ProfilesRoot = KnownFolder(FOLDERID_UserProfiles);
    f.Public = KnownFolder(FOLDERID_Public);
    f.ProgramData = KnownFolder(FOLDERID_ProgramData);
    f.AppData = KnownFolder(FOLDERID_RoamingAppData);
    f.LocalAppData = KnownFolder(FOLDERID_LocalAppData);
    f.Profile = KnownFolder(FOLDERID_Profile);
    f.Desktop = KnownFolder(FOLDERID_Desktop);
    f.Documents = KnownFolder(FOLDERID_Documents);
    for (const COMPUTER_NAME_FORMAT format :
         {ComputerNameNetBIOS, ComputerNameDnsHostname, ComputerNameDnsFullyQualified}) {
      String name = ComputerName(format);
      // A name the system could not give adds no entry.
      if (!name.empty()) f.HostNames.push_back(std::move(name));
    }
    return f;
  }();
  return folders;
}

}  // namespace setup
