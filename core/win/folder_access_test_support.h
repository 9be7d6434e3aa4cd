// Reads a folder's access list the way the system applies it: which accounts may change what is inside.
#pragma once

#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <set>
#include <string>

#include "dux/text.h"
#include "dux/win/os_error.h"

namespace setup::test {

struct FolderAccess {
  bool inherits = true;             // the access list takes entries from the parent folder
  std::set<std::string> mayChange;  // SIDs ("S-1-5-32-544") allowed to write, delete or change rights
  std::string error;                // why the list could not be read
};

inline FolderAccess ReadFolderAccess(const dux::String& folder) {
  FolderAccess access;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  const DWORD status = GetNamedSecurityInfoW(dux::win::W(folder), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, &dacl, nullptr, &sd);
  if (status != ERROR_SUCCESS) {
    access.error = "GetNamedSecurityInfo failed with " + std::to_string(status);
    return access;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd, &control, &revision);
  access.inherits = !(control & SE_DACL_PROTECTED);
  constexpr ACCESS_MASK kChanges = GENERIC_ALL | GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                   FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
  if (!dacl) {
    access.mayChange.insert("everyone (no access list)");
  } else {
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* raw = nullptr;
      if (!GetAce(dacl, i, &raw)) continue;
      const auto* header = static_cast<ACE_HEADER*>(raw);
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
      const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
      if (!(ace->Mask & kChanges)) continue;
      wchar_t* text = nullptr;
      if (ConvertSidToStringSidW(const_cast<DWORD*>(&ace->SidStart), &text)) {
        access.mayChange.insert(dux::ToUtf8(dux::win::FromW(text)));
        LocalFree(text);
      }
    }
  }
  LocalFree(sd);
  return access;
}

// The system and the administrators, nobody else: what a folder that an elevated process runs from must allow.
inline const std::set<std::string> kOnlyAdministrators{"S-1-5-18", "S-1-5-32-544"};

// Whether this system keeps the access list a folder is created with (Windows does; a Wine prefix on a
// file system without extended attributes, or a Wine built without them, answers the Unix mode instead).
inline bool SystemKeepsAccessLists(const dux::String& scratchParent) {
  const dux::String probe = scratchParent + u"AccessProbe" + dux::IntToStr(int64_t(GetCurrentProcessId()));
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)", SDDL_REVISION_1, &sd, nullptr))
    return false;
  SECURITY_ATTRIBUTES sa{sizeof(sa), sd, FALSE};
  const bool made = CreateDirectoryW(dux::win::W(probe), &sa) != FALSE;
  LocalFree(sd);
  if (!made) return false;
  const FolderAccess access = ReadFolderAccess(probe);
  RemoveDirectoryW(dux::win::W(probe));
  return access.error.empty() && !access.inherits;
}

// Only the system and the administrators may change the folder, and nothing is inherited from its parent.
// Where the system keeps no access lists (see above) this cannot be seen, and says so.
#define EXPECT_ONLY_ADMINISTRATORS_MAY_CHANGE(folder, parent)                                             \
  do {                                                                                                    \
    if (!::setup::test::SystemKeepsAccessLists(parent)) {                                                 \
      std::printf("note: this system keeps no access lists; the folder's rights are not checked here\n"); \
      break;                                                                                              \
    }                                                                                                     \
    const ::setup::test::FolderAccess access_ = ::setup::test::ReadFolderAccess(folder);                  \
    EXPECT_EQ(access_.error, "");                                                                         \
    EXPECT_FALSE(access_.inherits);                                                                       \
    EXPECT_EQ(access_.mayChange, ::setup::test::kOnlyAdministrators);                                     \
  } while (false)

}  // namespace setup::test
