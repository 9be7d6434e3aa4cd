// The rights of the program folder. An elevated Setup.exe and Uninstall.exe start from it, so a folder the
// installer creates outside the protected places (C:\VORN, D:\Apps\VORN) gets Program Files' rights instead
// of its parent's, which on a drive's root let every user write. An existing folder keeps its rights; when
// users other than the administrators may change it, the setup page and a silent run say so.
// The access-list rule is portable; creating a folder with rights and reading its list are the platform's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dux/text.h"

namespace setup {

// Program Files' rights: the system and the administrators full control, the users read and run,
// nothing inherited from the parent (SDDL).
inline constexpr char16_t kProgramFolderAccess[] = u"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// Creates one folder asking for the access list `access` (SDDL); false when it cannot (the system's last
// error says why).
using TFolderCreator = std::function<bool(const dux::String& folder, dux::StringView access)>;

// The access list a new folder for `folder` asks for: inside one of the `protectedFolders` (the Program
// Files folders) none, so that it takes its parent's as every program there does; elsewhere
// kProgramFolderAccess.
dux::String ProgramFolderAccess(dux::StringView folder, const std::vector<dux::String>& protectedFolders);

// Creates `folder` and its missing parents, outermost first, each asking `create` for `access` (empty: the
// parent's); answers those it created, outermost first. Raises EInstallerInstallError naming the folder
// that could not be created and why.
std::vector<dux::String> CreateProgramFolder(const dux::String& folder, dux::StringView access,
                                             const TFolderCreator& create);

// Removes the folders CreateProgramFolder answered, innermost first, as far as they are empty (a failed
// fresh installation leaves no folder).
void RemoveCreatedFolders(const std::vector<dux::String>& created);

// An allowing entry of a folder's access list, its account as SID text ("S-1-5-32-545").
struct TAccessEntry {
  dux::String Sid;
  uint32_t Mask = 0;
  bool InheritOnly = false;  // applies to what is created inside, not to the folder
};

struct TFolderAccessList {
  dux::String Owner;  // SID text; the owner may always change the list
  bool Null = false;  // no access list at all: everyone may do everything
  std::vector<TAccessEntry> Allowed;
};

// Whether anyone but the system, the administrators and TrustedInstaller may change what the folder holds
// (write, add, delete) or its rights, by an entry or as its owner.
bool LetsNonAdministratorsChange(const TFolderAccessList& access);

// --- Platform pieces ------------------------------------------------------------------------------------

// CreateDirectory with the access list, or with its parent's when `access` is empty (Windows); natively the
// folder alone, without rights.
bool SystemCreateFolder(const dux::String& folder, dux::StringView access);
// The folder's owner and allowing entries; nullopt when they cannot be read, and natively.
std::optional<TFolderAccessList> ReadFolderAccessList(const dux::String& folder);
// An existing folder that users other than the administrators may change (false when unknown).
bool SystemFolderOpenToNonAdministrators(const dux::String& folder);

}  // namespace setup
