// Reads a folder's access list the way the system applies it (which accounts may change what is inside), and
// the one that the code asked for when it made a private folder.
#pragma once

#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/setup_process.h"
#include "dux/case_map.h"
#include "dux/path.h"
#include "dux/text.h"
#include "dux/win/os_error.h"

namespace setup::test {

struct FolderAccess {
  bool inherits = true;             // the access list takes entries from the parent folder
  std::set<std::string> mayChange;  // SIDs ("S-1-5-32-544") allowed to write, delete or change rights
  std::string error;                // why the list could not be read
};

// The accounts that a security descriptor lets change a folder, and whether it takes entries from the parent.
inline FolderAccess AccessOf(PSECURITY_DESCRIPTOR sd) {
  FolderAccess access;
  if (!sd) {
    access.error = "no security descriptor";
    return access;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorControl(sd, &control, &revision) ||
      !GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted)) {
    access.error = "unreadable security descriptor";
    return access;
  }
  access.inherits = !(control & SE_DACL_PROTECTED);
  constexpr ACCESS_MASK kChanges = GENERIC_ALL | GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                   FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
  if (!present || !dacl) {
    access.mayChange.insert("everyone (no access list)");
    return access;
  }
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
  return access;
}

// The access list that the system keeps for a folder.
inline FolderAccess ReadFolderAccess(const dux::String& folder) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  const DWORD status = GetNamedSecurityInfoW(dux::win::W(folder), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, nullptr, nullptr, &sd);
  if (status != ERROR_SUCCESS) {
    FolderAccess access;
    access.error = "GetNamedSecurityInfo failed with " + std::to_string(status);
    return access;
  }
  FolderAccess access = AccessOf(sd);
  LocalFree(sd);
  return access;
}

// The access of a descriptor in SDDL text ("D:P(A;OICI;FA;;;SY)..."), as a process of a test hands it over.
inline FolderAccess AccessOfSddl(const std::string& sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (sddl.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(dux::win::W(dux::FromUtf8(sddl)),
                                                                            SDDL_REVISION_1, &sd, nullptr)) {
    FolderAccess access;
    access.error = "no access list in \"" + sddl + "\"";
    return access;
  }
  FolderAccess access = AccessOf(sd);
  LocalFree(sd);
  return access;
}

// A descriptor's access list as SDDL text; empty for none.
inline std::string SddlOf(const void* sd) {
  wchar_t* text = nullptr;
  if (!sd || !ConvertSecurityDescriptorToStringSecurityDescriptorW(const_cast<void*>(sd), SDDL_REVISION_1,
                                                                   DACL_SECURITY_INFORMATION, &text, nullptr))
    return {};
  const std::string sddl = dux::ToUtf8(dux::win::FromW(text));
  LocalFree(text);
  return sddl;
}

// While it lives, records the access list that CreatePrivateTempFolder asked for each folder it made: what
// the code asks for, checked on every system (Wine keeps no access lists, Windows applies what was asked).
class AskedFolderAccess {
 public:
  AskedFolderAccess() {
    WatchPrivateFolders([this](const dux::String& folder, const void* sd) {
      asked_.push_back({dux::IncludeTrailingDelimiter(folder), AccessOf(const_cast<void*>(sd))});
    });
  }
  ~AskedFolderAccess() { WatchPrivateFolders({}); }
  AskedFolderAccess(const AskedFolderAccess&) = delete;
  AskedFolderAccess& operator=(const AskedFolderAccess&) = delete;

  // What was asked for `folder`; an error when no private folder of that name was made.
  FolderAccess Of(const dux::String& folder) const {
    for (const auto& [made, access] : asked_)
      if (dux::SameText(made, dux::IncludeTrailingDelimiter(folder))) return access;
    FolderAccess none;
    none.error = "no private folder was made at " + dux::ToUtf8(folder);
    return none;
  }
  size_t Count() const { return asked_.size(); }

 private:
  std::vector<std::pair<dux::String, FolderAccess>> asked_;
};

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
inline ::testing::AssertionResult OnlyAdministratorsMayChange(const FolderAccess& access) {
  if (!access.error.empty()) return ::testing::AssertionFailure() << access.error;
  if (access.inherits) return ::testing::AssertionFailure() << "the access list takes entries from the parent folder";
  if (access.mayChange != kOnlyAdministrators) {
    std::string who;
    for (const std::string& sid : access.mayChange) who += " " + sid;
    return ::testing::AssertionFailure() << "may change it:" << who << " (expected S-1-5-18 S-1-5-32-544)";
  }
  return ::testing::AssertionSuccess();
}

// The folder's access list as the system keeps it: only the administrators may change it. Where the system
// keeps no access lists (Wine) this cannot be seen: the test is skipped there, counted and named in the
// run's summary, so this goes last in a test (what the code asked for is checked everywhere through
// AskedFolderAccess).
#define EXPECT_ONLY_ADMINISTRATORS_MAY_CHANGE(folder, parent)                                                     \
  do {                                                                                                            \
    if (!::setup::test::SystemKeepsAccessLists(parent))                                                           \
      GTEST_SKIP() << "this system keeps no access lists: the list that the folder got cannot be read back here"; \
    EXPECT_TRUE(::setup::test::OnlyAdministratorsMayChange(::setup::test::ReadFolderAccess(folder)))              \
        << dux::ToUtf8(folder);                                                                                   \
  } while (false)

}  // namespace setup::test
