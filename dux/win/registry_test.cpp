/*
 * Tests TDUXRegistryKey inside a RegistrySandbox, which redirects HKEY_LOCAL_MACHINE for this
 * process to a fresh key under HKEY_CURRENT_USER. So the tests write under kBase in the machine
 * root, but nothing reaches the real machine key. Each test builds its own sandbox, and the
 * sandbox removes the key again when the test ends. Only the view test works on the real machine
 * key, because the two registry views differ only there. It skips when it cannot write, and it
 * cleans up both views whatever the outcome.
 */
#include "dux/win/registry.h"

#include <gtest/gtest.h>

#include "dux/win/registry_sandbox.h"

namespace dux::win {
namespace {

// The same relative path is reused by every test; the fresh sandbox of each test keeps them from
// seeing each other's keys.
const String kBase = u"Software\\VornRegistryTest";

TEST(Registry, ValuesRoundTrip) {
  RegistrySandbox sandbox;
  // Creates kBase, Deep and Er in one call, since Create also makes the missing parents.
  const auto key = TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, kBase + u"\\Deep\\Er", KEY_ALL_ACCESS);
  ASSERT_TRUE(key.IsOpen());
  EXPECT_TRUE(key.WriteString(u"Name", u"Плеер 5 ü"));
  // Stored with its terminating zero, so the value holds one UTF-16 unit; reading it must still
  // give the empty string.
  EXPECT_TRUE(key.WriteString(u"Empty", u""));
  EXPECT_TRUE(key.WriteString(u"Expand", u"%TEMP%\\x", true));
  EXPECT_TRUE(key.WriteDWORD(u"Flag", 0xDEADBEEF));

  const auto read = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, kBase + u"\\Deep\\Er", KEY_READ);
  ASSERT_TRUE(read.IsOpen());
  String s;
  DWORD d = 0;
  EXPECT_TRUE(read.ReadString(u"Name", s));
  EXPECT_EQ(s, u"Плеер 5 ü");
  EXPECT_TRUE(read.ReadString(u"Empty", s));
  EXPECT_EQ(s, u"");
  EXPECT_TRUE(read.ReadString(u"Expand", s));
  EXPECT_EQ(s, u"%TEMP%\\x");  // as stored, not expanded
  EXPECT_TRUE(read.ReadDWORD(u"Flag", d));
  EXPECT_EQ(d, 0xDEADBEEF);
  // Other types count as absent.
  EXPECT_FALSE(read.ReadString(u"Flag", s));
  EXPECT_FALSE(read.ReadDWORD(u"Name", d));
  EXPECT_FALSE(read.ReadString(u"Missing", s));
  // Name, Empty, Expand and Flag, whatever their types.
  EXPECT_EQ(read.ValueNames().size(), 4u);

  // The redirection really went below HKEY_CURRENT_USER.
  EXPECT_TRUE(TDUXRegistryKey::KeyExists(HKEY_CURRENT_USER, sandbox.Path() + u"\\" + kBase + u"\\Deep\\Er"));

  // `read` is a second handle to the same key, so it must see a deletion made through `key`.
  EXPECT_TRUE(key.DeleteValue(u"Name"));
  EXPECT_FALSE(read.ValueExists(u"Name"));
  // A second delete of the same value fails, because the value is gone.
  EXPECT_FALSE(key.DeleteValue(u"Name"));
}

TEST(Registry, ReadsStringsWithoutATerminatingZero) {
  RegistrySandbox sandbox;
  const auto key = TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, kBase, KEY_ALL_ACCESS);
  const wchar_t text[] = L"abc";
  // Six bytes are exactly three UTF-16 units with no terminating zero, written directly with the
  // system call to get around WriteString.
  ASSERT_EQ(RegSetValueExW(key.Handle(), L"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 6), ERROR_SUCCESS);
  // Five bytes are two whole units plus half of one; the expected result "ab" shows the odd byte
  // is dropped.
  ASSERT_EQ(RegSetValueExW(key.Handle(), L"Odd", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 5), ERROR_SUCCESS);
  String s;
  EXPECT_TRUE(key.ReadString(u"Raw", s));
  EXPECT_EQ(s, u"abc");
  EXPECT_TRUE(key.ReadString(u"Odd", s));
  EXPECT_EQ(s, u"ab");
}

TEST(Registry, DeleteTreeRemovesEverythingBelow) {
  RegistrySandbox sandbox;
  // Three branches, two of them below A, each made non-empty by a value.
  for (const char16_t* sub : {u"\\A\\B\\C", u"\\A\\D", u"\\E"})
    ASSERT_TRUE(TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, kBase + sub, KEY_ALL_ACCESS).WriteDWORD(u"v", 1));
  const auto base = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, kBase, KEY_READ);
  // Only the direct children A and E are listed, not B, C or D.
  EXPECT_EQ(base.SubKeyNames(), (std::vector<String>{u"A", u"E"}));

  // Removes A together with B, C, D and their values, while its sibling E stays.
  EXPECT_TRUE(TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, kBase + u"\\A"));
  EXPECT_FALSE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, kBase + u"\\A"));
  EXPECT_TRUE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, kBase + u"\\E"));
  // A key that no longer exists counts as deleted, so this returns true.
  EXPECT_TRUE(TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, kBase + u"\\A"));  // already gone
  // An empty path is expected to fail rather than count as deleted.
  EXPECT_FALSE(TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, u""));
}

TEST(Registry, OpenReportsWhyItFailed) {
  RegistrySandbox sandbox;
  // Nowhere was never created, so Open returns a closed key that keeps the system's reason.
  const auto key = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, kBase + u"\\Nowhere", KEY_READ);
  EXPECT_FALSE(key.IsOpen());
  EXPECT_EQ(key.Error(), ERROR_FILE_NOT_FOUND);
  String s;
  // Every operation on a closed key fails, or answers with an empty list.
  EXPECT_FALSE(key.ReadString(u"x", s));
  EXPECT_FALSE(key.WriteString(u"x", u"y"));
  EXPECT_TRUE(key.SubKeyNames().empty());
}

// The two views only differ in the real machine key (the sandbox has no redirected subtrees), so this
// one test works there, under a name of its own, and removes what it wrote.
TEST(Registry, ThirtyTwoBitViewIsSeparateFromTheNativeOne) {
  // The process id keeps concurrent runs on one machine apart.
  const String name = u"VornRegistryViewTest" + IntToStr(GetCurrentProcessId());
  const String path = u"Software\\" + name;
  const String wow_path = u"Software\\Wow6432Node\\" + name;
  // scope_exit runs the cleanup even when GTEST_SKIP or a failed assertion leaves the test early.
  // It deletes in both views because the write goes to the 32-bit one.
  auto cleanup = scope_exit([&] {
    TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, path, RegView::Wow32);
    TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, path, RegView::Native64);
  });
  // Created through the 32-bit view, so on a 64-bit system it lands below Wow6432Node.
  const auto key = TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, path + u"\\Sub", KEY_ALL_ACCESS, RegView::Wow32);
  // Writing to the machine key needs administrator rights, so without them the test is skipped.
  if (!key.IsOpen()) GTEST_SKIP() << "no write access to the machine key";
  EXPECT_TRUE(key.WriteString(u"v", u"32"));
  // The native view sees no key at the plain path, only the Wow6432Node copy (next line); the
  // 32-bit view finds it at the plain path.
  EXPECT_FALSE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, path, RegView::Native64));
  EXPECT_TRUE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, wow_path, RegView::Native64));
  EXPECT_TRUE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, path, RegView::Wow32));

  // Deleting through the 32-bit view must also remove what the native view saw below Wow6432Node.
  EXPECT_TRUE(TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, path, RegView::Wow32));
  EXPECT_FALSE(TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, wow_path, RegView::Native64));
}

}  // namespace
}  // namespace dux::win
