// The rollback record's Windows side: the rights of its folder, what the check reads of them, and registry
// keys saved and restored with their subkeys.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>

#include "core/setup_process.h"
#include "core/setup_rollback.h"
#include "core/setup_rollback_check.h"
#include "core/win/folder_access_test_support.h"
#include "dux/file_system.h"
#include "dux/win/os_error.h"
#include "dux/win/registry.h"
#include "dux/win/registry_sandbox.h"

namespace setup {
namespace {

using dux::String;
using dux::win::TDUXRegistryKey;
using dux::win::W;

// A program folder in a private temporary folder, removed with everything in it afterwards.
class ScratchDest {
 public:
  ScratchDest() : root_(CreatePrivateTempFolder()) {}
  ~ScratchDest() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(W(root_)), ignored);
  }
  String Root() const { return root_; }
  String Dest() const { return root_ + u"VORN\\"; }

 private:
  String root_;
};

// Gives the folder an access list that lets every user change it, nothing inherited.
void LetUsersChange(const String& folder) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;BU)",
                                                                   SDDL_REVISION_1, &sd, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
  std::wstring name(W(folder));
  const DWORD status = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, dacl, nullptr);
  LocalFree(sd);
  ASSERT_EQ(status, DWORD(ERROR_SUCCESS));
}

// The record folder takes no rights from the program folder: only the administrators and the system may
// change it, and the check reads exactly that. A store that users may change makes the record refused.
TEST(RollbackWin, TheRecordFolderIsTheAdministratorsAloneAndTheCheckSeesIt) {
  ScratchDest scratch;
  ASSERT_TRUE(dux::ForceDirectories(scratch.Dest()));
  if (!test::SystemKeepsAccessLists(scratch.Root())) GTEST_SKIP() << "this system keeps no access lists";
  const String folder = RollbackFolder(scratch.Dest());
  {
    auto record = TSetupRollback::Begin(scratch.Dest());
    record->BeforeWrite(scratch.Dest() + u"VORN.exe");
  }  // killed
  EXPECT_ONLY_ADMINISTRATORS_MAY_CHANGE(folder, scratch.Root());
  const TRollbackPlatform platform = MachineRollbackPlatform();
  for (const String& path : {folder, folder + u"files\\", folder + u"journal.txt"}) {
    const TRecordAccess access = platform.Access(path);
    EXPECT_TRUE(access.ListsKept);
    EXPECT_TRUE(access.OwnerTrusted) << dux::ToUtf8(path);
    EXPECT_TRUE(access.OtherWriters.empty()) << dux::ToUtf8(path);
  }
  LetUsersChange(folder + u"files");
  EXPECT_FALSE(platform.Access(folder + u"files\\").OtherWriters.empty());
  EXPECT_THROW(TSetupRollback::Recover(scratch.Dest(), BasicChangePlaces(scratch.Dest(), u"VORN")),
               ERollbackRecordRefused);
  EXPECT_TRUE(TSetupRollback::Exists(scratch.Dest()));
}

// Every key and value of a tree as text, for comparing.
String Dump(const String& path) {
  const TDUXRegistryKey key = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ);
  if (!key.IsOpen()) return u"(none)";
  String text = path + u"\n";
  for (const String& name : key.ValueNames()) {
    String value;
    DWORD number = 0;
    text += u"  " + name + u"=" +
            (key.ReadString(name, value)   ? value
             : key.ReadDWORD(name, number) ? dux::IntToStr(number)
                                           : u"?") +
            u"\n";
  }
  for (const String& name : key.SubKeyNames()) text += Dump(path + u"\\" + name);
  return text;
}

// What Elevator.exe changes is put back whole: values, subkeys and their values; a key that was not there
// goes; a state that version 1 wrote (values alone) is still restored.
TEST(RollbackWin, KeysComeBackWithTheirSubkeys) {
  dux::win::RegistrySandbox sandbox;
  const String key = u"Software\\Classes\\.vrn";
  {
    const auto root = TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS);
    root.WriteString(u"", u"Other.vrn");
    root.WriteDWORD(u"Flags", 7);
    TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, key + u"\\OpenWithProgids", KEY_ALL_ACCESS)
        .WriteString(u"Other.vrn", u"");
    TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, key + u"\\ShellEx\\{A}", KEY_ALL_ACCESS).WriteString(u"", u"x");
  }
  const String before = Dump(key);
  const TRollbackPlatform platform = MachineRollbackPlatform();
  const String state = platform.SaveKey(key);
  ASSERT_EQ(state[0], u'*');
  {
    const auto root = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS);
    root.WriteString(u"", u"VORN.vrn");
    TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, key + u"\\OpenWithProgids", KEY_ALL_ACCESS)
        .WriteString(u"VORN.vrn", u"");
    TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, key + u"\\ShellEx");
  }
  ASSERT_NE(Dump(key), before);
  platform.RestoreKey(key, state);
  EXPECT_EQ(dux::ToUtf8(Dump(key)), dux::ToUtf8(before));

  const String absent = u"Software\\VORN";
  EXPECT_EQ(platform.SaveKey(absent), u"-");
  TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, absent + u"\\Capabilities", KEY_ALL_ACCESS).WriteString(u"A", u"b");
  platform.RestoreKey(absent, u"-");
  EXPECT_FALSE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, absent));

  // Version 1: "+", then the value "A" (UTF-16 hexadecimal), REG_SZ (1), "b" and its terminating zero.
  platform.RestoreKey(absent, u"+4100,1,62000000;");
  String value;
  EXPECT_TRUE(TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, absent, KEY_READ).ReadString(u"A", value));
  EXPECT_EQ(value, u"b");
}

}  // namespace
}  // namespace setup
