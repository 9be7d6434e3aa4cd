/*
 * Windows side of the program folder's rights. SystemCreateFolder turns the SDDL text into a
 * security descriptor for CreateDirectoryW. ReadFolderAccessList turns a folder's owner and
 * allowing entries into SID text for the portable rule. SystemFolderOpenToNonAdministrators joins
 * the two only where the system keeps real access lists. Each buffer the system allocates is held
 * by a UniqueHLocal until the call returns.
 */
#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>

#include "core/setup_program_folder.h"
#include "dux/file_system.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::win::FromW;
using dux::win::W;

// Empty text for a null SID or a failed conversion; the system's buffer is held while FromW builds
// the result from it.
dux::String SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!sid || !ConvertSidToStringSidW(sid, &text)) return {};
  dux::win::UniqueHLocal owner(text);
  return FromW(text);
}

// Windows keeps the access list of its own folder apart from its parent's; a system that shows it inherited
// makes its lists up (Wine answers the Unix mode, with the user as owner), and no folder can be judged there.
bool SystemKeepsAccessLists() {
  // Worked out once per process. It reads the Windows folder's access list and checks the
  // SE_DACL_PROTECTED flag; any failed call counts as not keeping lists.
  static const bool keeps = [] {
    wchar_t windows[MAX_PATH] = {};
    if (GetWindowsDirectoryW(windows, MAX_PATH) == 0) return false;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(windows, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                              &sd) != ERROR_SUCCESS)
      return false;
    dux::win::UniqueHLocal sdOwner(sd);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    return GetSecurityDescriptorControl(sd, &control, &revision) && (control & SE_DACL_PROTECTED) != 0;
  }();
  return keeps;
}

}  // namespace

bool SystemCreateFolder(const dux::String& folder, dux::StringView access) {
  // An empty access passes no SECURITY_ATTRIBUTES, so the new folder inherits its parent's list.
  if (access.empty()) return CreateDirectoryW(W(dux::SystemPath(folder)), nullptr) != FALSE;
  PSECURITY_DESCRIPTOR sd = nullptr;
  // SDDL that does not parse fails the same way as a refused creation.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(W(dux::String(access)), SDDL_REVISION_1, &sd, nullptr))
    return false;
  dux::win::UniqueHLocal sdOwner(sd);
  SECURITY_ATTRIBUTES sa{sizeof(sa), sd, FALSE};
  return CreateDirectoryW(W(dux::SystemPath(folder)), &sa) != FALSE;
}

std::optional<TFolderAccessList> ReadFolderAccessList(const dux::String& folder) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  // Owner and dacl point into sd, so they stay valid only while sdOwner holds it.
  if (GetNamedSecurityInfoW(W(dux::SystemPath(folder)), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl, nullptr,
                            &sd) != ERROR_SUCCESS)
    return std::nullopt;
  dux::win::UniqueHLocal sdOwner(sd);
  TFolderAccessList list;
  list.Owner = SidText(owner);
  // A null list, unlike an empty one, lets everyone do everything.
  list.Null = dacl == nullptr;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    if (!GetAce(dacl, i, &raw)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(raw);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;  // denials only take away
    const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    // SidStart begins the SID stored inside the entry. Inherit-only entries are kept but marked,
    // so the rule can set them apart from the folder's own rights.
    list.Allowed.push_back(
        {SidText(const_cast<DWORD*>(&ace->SidStart)), ace->Mask, (header->AceFlags & INHERIT_ONLY_ACE) != 0});
  }
  return list;
}

bool SystemFolderOpenToNonAdministrators(const dux::String& folder) {
  // Where lists are made up, every folder would look open, so the answer is false.
  if (!SystemKeepsAccessLists()) return false;
  const std::optional<TFolderAccessList> list = ReadFolderAccessList(folder);
  return list && LetsNonAdministratorsChange(*list);
}

}  // namespace setup
