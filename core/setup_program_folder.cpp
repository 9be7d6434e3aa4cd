/*
 * Creates a program folder with its missing parents, and undoes that creation. It also chooses the
 * access text for a new folder and judges whether an access list lets anyone outside the system,
 * the administrators and TrustedInstaller change a folder. The folders CreateProgramFolder
 * returns, parents first, are what RemoveCreatedFolders takes back.
 */
#include "core/setup_program_folder.h"

#include <algorithm>

#include "core/setup_errors.h"
#include "dux/file_system.h"
#include "dux/path.h"

namespace setup {
namespace {

// Generic and specific rights that change a folder's contents or its rights.
constexpr uint32_t kChangeRights = 0x10000000u     // GENERIC_ALL
                                   | 0x40000000u   // GENERIC_WRITE
                                   | 0x0002u       // FILE_ADD_FILE (write data)
                                   | 0x0004u       // FILE_ADD_SUBDIRECTORY (append data)
                                   | 0x0010u       // FILE_WRITE_EA
                                   | 0x0040u       // FILE_DELETE_CHILD
                                   | 0x0100u       // FILE_WRITE_ATTRIBUTES
                                   | 0x00010000u   // DELETE
                                   | 0x00040000u   // WRITE_DAC
                                   | 0x00080000u;  // WRITE_OWNER

bool IsAdministration(dux::StringView sid) {
  return sid == u"S-1-5-18"                                                            // SYSTEM
         || sid == u"S-1-5-32-544"                                                     // Administrators
         || sid == u"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";  // TrustedInstaller
}

}  // namespace

dux::String ProgramFolderAccess(dux::StringView folder, const std::vector<dux::String>& protectedFolders) {
  for (const dux::String& parent : protectedFolders) {
    // Inside any protected folder the result is empty; elsewhere it is kProgramFolderAccess.
    if (dux::IsSameOrInsideFolder(folder, parent)) return {};
  }
  return kProgramFolderAccess;
}

std::vector<dux::String> CreateProgramFolder(const dux::String& folder, dux::StringView access,
                                             const TFolderCreator& create) {
  std::vector<dux::String> missing;
  dux::String current = dux::IncludeTrailingDelimiter(folder);
  while (!current.empty() && !dux::IsRootFolder(current) && !dux::DirectoryExists(current)) {
    missing.push_back(current);
    dux::String parent = dux::FolderPart(dux::StringView(current).substr(0, current.size() - 1));
    // A parent that is empty or no shorter stops the walk, so it cannot loop.
    if (parent.empty() || parent.size() >= current.size()) break;
    current = std::move(parent);
  }
  std::reverse(missing.begin(), missing.end());
  std::vector<dux::String> created;
  for (const dux::String& path : missing) {
    // A folder that exists even though create failed counts as made. Otherwise the error text is
    // read before the removal can change the last error.
    if (!create(path, access) && !dux::DirectoryExists(path)) {
      const dux::String reason = dux::SysErrorMessage(dux::LastErrorCode());
      RemoveCreatedFolders(created);
      throw EInstallerInstallError(u"Cannot create the folder \"" + path + u"\": " + reason);
    }
    created.push_back(path);
  }
  return created;
}

void RemoveCreatedFolders(const std::vector<dux::String>& created) {
  // Folders are removed deepest first, the reverse of creation order.
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    if (!dux::RemoveEmptyFolder(*it)) return;  // something is left in it, and so in its parents
  }
}

bool LetsNonAdministratorsChange(const TFolderAccessList& access) {
  // A null list grants everyone every right.
  if (access.Null) return true;
  // An owner outside the administration can rewrite the rights, whatever the entries say.
  if (!IsAdministration(access.Owner)) return true;
  return std::any_of(access.Allowed.begin(), access.Allowed.end(), [](const TAccessEntry& entry) {
    // Only allow entries that apply to the folder itself are weighed; inherit-only ones are
    // skipped.
    return !entry.InheritOnly && (entry.Mask & kChangeRights) != 0 && !IsAdministration(entry.Sid);
  });
}

}  // namespace setup
