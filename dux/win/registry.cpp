/*
 * TDUXRegistryKey wraps an HKEY opened or created under a root key, and RegView adds the flag that
 * picks the 64-bit or 32-bit view to the requested access. A failed Open or Create still returns
 * an object, which carries the error code for Error() while IsOpen() is false. Reads, writes and
 * deletes return false instead of throwing. DeleteTree removes a key depth-first through
 * SubKeyNames.
 */
#include "dux/win/registry.h"

#include "dux/win/os_error.h"

namespace dux::win {
namespace {

// Longest key name the registry allows, plus the terminator.
constexpr DWORD kMaxKeyName = 256;
// Longest value name the registry allows, plus the terminator.
constexpr DWORD kMaxValueName = 16384;

// "Software" and "App" give "Software\App"; a path that already ends in a backslash gets no second
// one, and an empty path gives the name alone.
String Child(const String& path, const String& name) {
  if (path.empty()) return name;
  return path.back() == u'\\' ? path + name : path + u"\\" + name;
}

}  // namespace

REGSAM ViewFlag(RegView view) {
  switch (view) {
    case RegView::Native64: return KEY_WOW64_64KEY;
    case RegView::Wow32: return KEY_WOW64_32KEY;
    // Default adds no flag, so the calling process's own view applies.
    case RegView::Default: break;
  }
  return 0;
}

TDUXRegistryKey TDUXRegistryKey::Open(HKEY root, const String& path, REGSAM access, RegView view) {
  HKEY key = nullptr;
  const LONG r = RegOpenKeyExW(root, W(path), 0, access | ViewFlag(view), &key);
  // A failed open keeps the error code in the object for Error().
  return r == ERROR_SUCCESS ? TDUXRegistryKey(key, r) : TDUXRegistryKey(nullptr, r);
}

TDUXRegistryKey TDUXRegistryKey::Create(HKEY root, const String& path, REGSAM access, RegView view) {
  HKEY key = nullptr;
  // Opens the key when it exists and creates it otherwise; REG_OPTION_NON_VOLATILE keeps it after
  // a restart.
  const LONG r = RegCreateKeyExW(root, W(path), 0, nullptr, REG_OPTION_NON_VOLATILE, access | ViewFlag(view), nullptr,
                                 &key, nullptr);
  return r == ERROR_SUCCESS ? TDUXRegistryKey(key, r) : TDUXRegistryKey(nullptr, r);
}

bool TDUXRegistryKey::KeyExists(HKEY root, const String& path, RegView view) {
  return Open(root, path, KEY_QUERY_VALUE, view).IsOpen();
}

bool TDUXRegistryKey::DeleteTree(HKEY root, const String& path, RegView view) {
  if (path.empty()) return false;  // never the root itself
  {
    // Scoped so that this handle closes before the key itself is deleted. A missing key counts as
    // already deleted.
    const TDUXRegistryKey key = Open(root, path, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, view);
    if (!key.IsOpen()) return key.Error() == ERROR_FILE_NOT_FOUND;
    // RegDeleteKeyExW removes only keys without subkeys, so the children go first. Their names are
    // collected before any is deleted, so the enumeration indices do not shift.
    for (const String& name : key.SubKeyNames())
      if (!DeleteTree(root, Child(path, name), view)) return false;
  }
  const LONG r = RegDeleteKeyExW(root, W(path), ViewFlag(view), 0);
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

bool TDUXRegistryKey::ReadString(const String& name, String& value) const {
  value.clear();
  if (!IsOpen()) return false;
  // Queries the size and then reads. When the value grows in between, ERROR_MORE_DATA starts
  // another round; after four rounds the read gives up with false.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(Handle(), W(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // One extra character covers a value stored without a terminator or with an odd byte count.
    // For example, 10 bytes make 5 + 1 = 6 characters.
    String buffer(size / sizeof(char16_t) + 1, u'\0');
    DWORD got = size;
    const LONG r = RegQueryValueExW(Handle(), W(name), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
    if (r == ERROR_MORE_DATA) continue;  // the value grew in between
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // Bytes become characters. "abc" stored with its terminator takes 8 bytes, which gives 4
    // characters, and the zero search below cuts that to 3.
    buffer.resize(got / sizeof(char16_t));
    // Stored strings normally end with one zero, but nothing forces writers to add it.
    const size_t end = buffer.find(u'\0');
    if (end != String::npos) buffer.resize(end);
    value = std::move(buffer);
    return true;
  }
  return false;
}

bool TDUXRegistryKey::ReadDWORD(const String& name, DWORD& value) const {
  if (!IsOpen()) return false;
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof(data);
  // Only a REG_DWORD of exactly four bytes is accepted; on failure `value` keeps what it had.
  if (RegQueryValueExW(Handle(), W(name), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(data))
    return false;
  value = data;
  return true;
}

bool TDUXRegistryKey::ValueExists(const String& name) const {
  // With null type and data pointers the query only tests whether the value exists.
  return IsOpen() && RegQueryValueExW(Handle(), W(name), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TDUXRegistryKey::WriteString(const String& name, const String& value, bool expand) const {
  if (!IsOpen()) return false;
  // The size counts the terminator in bytes: "abc" is written as 8 bytes.
  const DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
  return RegSetValueExW(Handle(), W(name), 0, expand ? REG_EXPAND_SZ : REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()), size) == ERROR_SUCCESS;
}

bool TDUXRegistryKey::WriteDWORD(const String& name, DWORD value) const {
  return IsOpen() && RegSetValueExW(Handle(), W(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                    sizeof(value)) == ERROR_SUCCESS;
}

bool TDUXRegistryKey::DeleteValue(const String& name) const {
  return IsOpen() && RegDeleteValueW(Handle(), W(name)) == ERROR_SUCCESS;
}

std::vector<String> TDUXRegistryKey::SubKeyNames() const {
  std::vector<String> names;
  if (!IsOpen()) return names;
  // A key name of up to 255 characters fits.
  wchar_t name[kMaxKeyName];
  for (DWORD i = 0;; ++i) {
    DWORD length = kMaxKeyName;
    const LONG r = RegEnumKeyExW(Handle(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
    // Stops at ERROR_NO_MORE_ITEMS or at any other error, and returns the names read so far.
    if (r != ERROR_SUCCESS) break;
    names.push_back(FromW(name, length));
  }
  return names;
}

std::vector<String> TDUXRegistryKey::ValueNames() const {
  std::vector<String> names;
  if (!IsOpen()) return names;
  // Held on the heap, since 16384 wide characters take 32 KB.
  std::vector<wchar_t> name(kMaxValueName);
  for (DWORD i = 0;; ++i) {
    DWORD length = kMaxValueName;
    const LONG r = RegEnumValueW(Handle(), i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (r != ERROR_SUCCESS) break;
    names.push_back(FromW(name.data(), length));
  }
  return names;
}

}  // namespace dux::win
