// A registry key that closes itself, with the few typed reads and writes the setup program needs.
// Failures are answers, not exceptions: installers treat a missing key or value as "absent".
#pragma once

#include <windows.h>

#include <vector>

#include "dux/text.h"
#include "dux/win/handle.h"

namespace dux::win {

// Which of the two registry views of a 64-bit system a key is opened in. Default is the process's own
// view (the 64-bit one for this program).
enum class RegView { Default, Native64, Wow32 };

// The access flag of a view, to be or-ed into a REGSAM.
REGSAM ViewFlag(RegView view);

class TDUXRegistryKey {
 public:
  TDUXRegistryKey() = default;
  explicit TDUXRegistryKey(HKEY owned) : key_(owned) {}

  // Opens an existing key. The result is closed (IsOpen() false) on failure; Error() tells why.
  static TDUXRegistryKey Open(HKEY root, const String& path, REGSAM access, RegView view = RegView::Default);
  // Opens a key, creating it and its missing parents. Closed on failure.
  static TDUXRegistryKey Create(HKEY root, const String& path, REGSAM access, RegView view = RegView::Default);
  // Deletes a key with everything below it, deepest first. A key that does not exist counts as deleted.
  static bool DeleteTree(HKEY root, const String& path, RegView view = RegView::Default);
  static bool KeyExists(HKEY root, const String& path, RegView view = RegView::Default);

  bool IsOpen() const { return key_.is_valid(); }
  HKEY Handle() const { return key_.get(); }
  // The system's error code of the Open or Create that produced this key (ERROR_SUCCESS when open).
  LONG Error() const { return error_; }

  // Reads a REG_SZ or REG_EXPAND_SZ value as stored (not expanded), without its terminating zero.
  // False for a missing value or one of another type.
  bool ReadString(const String& name, String& value) const;
  // Reads a REG_DWORD value. False for a missing value or one of another type.
  bool ReadDWORD(const String& name, DWORD& value) const;
  bool ValueExists(const String& name) const;

  // Writes a REG_SZ (or with `expand` a REG_EXPAND_SZ) value stored with its terminating zero.
  bool WriteString(const String& name, const String& value, bool expand = false) const;
  bool WriteDWORD(const String& name, DWORD value) const;
  bool DeleteValue(const String& name) const;

  // Names of the direct subkeys and of the values, in the order the registry enumerates them.
  std::vector<String> SubKeyNames() const;
  std::vector<String> ValueNames() const;

 private:
  TDUXRegistryKey(HKEY owned, LONG error) : key_(owned), error_(error) {}

  UniqueHKey key_;
  LONG error_ = ERROR_SUCCESS;
};

}  // namespace dux::win
