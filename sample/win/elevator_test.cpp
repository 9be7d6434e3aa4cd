// The sample's registration program Elevator.exe, run for real against the registry of the test's own
// prefix: what each switch registers, that a second association keeps a choice made since, and that /REG=U
// takes away exactly what it wrote, leaving another program's registration as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "dux/win/registry.h"

namespace {

using dux::String;
using dux::win::FromW;
using dux::win::TDUXRegistryKey;
using dux::win::W;

String Beside(const char16_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  const String path = FromW(self, n);
  return path.substr(0, path.find_last_of(u'\\') + 1) + name;
}

// Runs Elevator.exe with the switches and answers its exit code.
DWORD Elevator(const String& switches) {
  const String program = Beside(u"Elevator.exe");
  String command = u"\"" + program + u"\" " + switches;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(W(program), const_cast<wchar_t*>(W(command)), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    ADD_FAILURE() << "cannot start Elevator.exe, error " << GetLastError();
    return 99;
  }
  dux::win::UniqueHandle process(pi.hProcess);
  CloseHandle(pi.hThread);
  if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 99);
    ADD_FAILURE() << "Elevator.exe did not end";
  }
  DWORD code = 99;
  GetExitCodeProcess(process.get(), &code);
  return code;
}

const String kClasses = u"Software\\Classes\\";

// The string value, "<none>" for a missing value or key.
std::string Value(HKEY root, const String& path, const String& name = u"") {
  const TDUXRegistryKey key = TDUXRegistryKey::Open(root, path, KEY_READ);
  String value;
  return key.IsOpen() && key.ReadString(name, value) ? dux::ToUtf8(value) : "<none>";
}
std::string Machine(const String& path, const String& name = u"") { return Value(HKEY_LOCAL_MACHINE, path, name); }
bool Exists(const String& path) { return TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, path); }
bool HasValue(const String& path, const String& name) {
  return TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ).ValueExists(name);
}

void Write(HKEY root, const String& path, const String& name, const String& value) {
  ASSERT_TRUE(TDUXRegistryKey::Create(root, path, KEY_ALL_ACCESS).WriteString(name, value)) << dux::ToUtf8(path);
}

// Every key, value name, type and data below a key, one line each, in the registry's order.
void Dump(HKEY root, const String& path, std::string& out) {
  const TDUXRegistryKey key = TDUXRegistryKey::Open(root, path, KEY_READ);
  if (!key.IsOpen()) return;
  out += dux::ToUtf8(path) + "\n";
  for (const String& name : key.ValueNames()) {
    DWORD type = 0, size = 0;
    RegQueryValueExW(key.Handle(), W(name), nullptr, &type, nullptr, &size);
    std::string data(size, '\0');
    RegQueryValueExW(key.Handle(), W(name), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    out += "  " + dux::ToUtf8(name) + " " + std::to_string(type) + " " + data + "\n";
  }
  for (const String& sub : key.SubKeyNames()) Dump(root, path + u"\\" + sub, out);
}

std::string MachineSoftware() {
  std::string out;
  Dump(HKEY_LOCAL_MACHINE, u"Software", out);
  return out;
}

// Another player that registered .mka before VORN came: its type default, its ProgID, its verb and its
// default-programs entry.
void RegisterOtherPlayer() {
  Write(HKEY_LOCAL_MACHINE, kClasses + u".mka", u"", u"OtherPlayer.mka");
  Write(HKEY_LOCAL_MACHINE, kClasses + u".mka\\OpenWithProgids", u"OtherPlayer.mka", u"");
  Write(HKEY_LOCAL_MACHINE, kClasses + u"OtherPlayer.mka\\shell\\open\\command", u"", u"other.exe \"%1\"");
  Write(HKEY_LOCAL_MACHINE, kClasses + u"SystemFileAssociations\\.mka\\shell\\Other.Enqueue", u"", u"Enqueue");
  Write(HKEY_LOCAL_MACHINE, u"Software\\RegisteredApplications", u"OtherPlayer", u"Software\\Other\\Capabilities");
}

TEST(Elevator, RegistersVornAndRemovesExactlyThatAgain) {
  RegisterOtherPlayer();
  const std::string before = MachineSoftware();
  const std::string vorn = dux::ToUtf8(Beside(u"VORN.exe"));
  const std::string open = "\"" + vorn + "\" \"%1\"";

  ASSERT_EQ(Elevator(u"/REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2"), 0u);

  EXPECT_EQ(Machine(u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VORN.exe"), vorn);
  EXPECT_EQ(Machine(kClasses + u"Applications\\VORN.exe\\shell\\open\\command"), open);
  EXPECT_EQ(Machine(u"Software\\RegisteredApplications", u"VORN"), "Software\\VORN\\Capabilities");
  EXPECT_EQ(Machine(u"Software\\VORN\\Capabilities", u"ApplicationName"), "VORN");
  for (const char16_t* type : {u".vrn", u".vrna", u".mka"}) {
    const String progId = String(u"VORN") + type;
    EXPECT_EQ(Machine(u"Software\\VORN\\Capabilities\\FileAssociations", type), dux::ToUtf8(progId));
    EXPECT_EQ(Machine(kClasses + progId + u"\\shell\\open\\command"), open);
    EXPECT_TRUE(HasValue(kClasses + type + u"\\OpenWithProgids", progId)) << dux::ToUtf8(type);
    EXPECT_EQ(Machine(kClasses + u"SystemFileAssociations\\" + type + u"\\shell\\VORN.Play"), "Play with VORN");
    EXPECT_EQ(Machine(kClasses + u"SystemFileAssociations\\" + type + u"\\shell\\VORN.Play\\command"), open);
  }
  EXPECT_EQ(Machine(kClasses + u".vrn"), "VORN.vrn");
  EXPECT_EQ(Machine(kClasses + u".vrna"), "VORN.vrna");
  EXPECT_EQ(Machine(kClasses + u".mka"), "OtherPlayer.mka");  // the other player's stays the default

  ASSERT_EQ(Elevator(u"/REG=U"), 0u);
  EXPECT_EQ(MachineSoftware(), before);
}

TEST(Elevator, ASecondAssociationKeepsTheChoiceMadeSince) {
  const String userChoice = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.vrna\\UserChoice";
  ASSERT_EQ(Elevator(u"/REG=R1 /REG=R2"), 0u);
  ASSERT_EQ(Machine(kClasses + u".vrn"), "VORN.vrn");
  // Since then someone made another program open .vrn, and the user picked one for .vrna in Explorer.
  Write(HKEY_LOCAL_MACHINE, kClasses + u".vrn", u"", u"Other.vrn");
  ASSERT_TRUE(TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, kClasses + u".vrna", KEY_SET_VALUE).DeleteValue(u""));
  Write(HKEY_CURRENT_USER, userChoice, u"ProgId", u"Other.vrna");

  ASSERT_EQ(Elevator(u"/REG=R1 /REG=R2"), 0u);
  EXPECT_EQ(Machine(kClasses + u".vrn"), "Other.vrn");
  EXPECT_EQ(Machine(kClasses + u".vrna"), "<none>");
  EXPECT_TRUE(HasValue(kClasses + u".vrn\\OpenWithProgids", u"VORN.vrn"));  // still offered in "Open with"
  EXPECT_EQ(Value(HKEY_CURRENT_USER, userChoice, u"ProgId"), "Other.vrna");

  ASSERT_EQ(Elevator(u"/REG=U"), 0u);
  EXPECT_EQ(Machine(kClasses + u".vrn"), "Other.vrn");
  EXPECT_FALSE(HasValue(kClasses + u".vrn\\OpenWithProgids", u"VORN.vrn"));
  EXPECT_FALSE(Exists(kClasses + u".vrna"));
  EXPECT_FALSE(Exists(kClasses + u"VORN.vrn"));
  TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, kClasses + u".vrn");
  TDUXRegistryKey::DeleteTree(HKEY_CURRENT_USER, userChoice);
}

TEST(Elevator, DefaultAppsRequestIsRecordedAndRemoved) {
  // Wine has no settings app: the request is recorded whether or not the page opened.
  ASSERT_EQ(Elevator(u"/REG_UI"), 0u);
  const std::string result = Machine(u"Software\\VORN", u"DefaultAppsSettings");
  EXPECT_TRUE(result == "opened" || result.rfind("not available (error ", 0) == 0) << result;
  ASSERT_EQ(Elevator(u"/REG=U"), 0u);
  EXPECT_FALSE(Exists(u"Software\\VORN"));
}

TEST(Elevator, AnUnknownSwitchChangesNothing) {
  EXPECT_EQ(Elevator(u"/REG=L1 /REG=X9"), 2u);
  EXPECT_FALSE(Exists(u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VORN.exe"));
}

}  // namespace
