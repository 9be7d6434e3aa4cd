// For tests: the names of the registry values this program writes, in the order it writes them. Wine keeps a
// key's values sorted by name, so the order cannot be read back from the registry there; this seam of the test
// program sees every RegSetValueExW call of the program's own code instead: while a recorder lives, the test
// program's import of RegSetValueExW points at a function that notes the name and passes the call on.
#pragma once

#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace setup::test {

class RegistryWriteOrder {
 public:
  RegistryWriteOrder() {
    std::lock_guard guard(Lock());
    slot_ = ImportSlot();
    if (!slot_) return;
    original_ = reinterpret_cast<SetValueFn>(*slot_);
    Instance() = this;
    Patch(reinterpret_cast<void*>(&Recording));
  }
  ~RegistryWriteOrder() {
    std::lock_guard guard(Lock());
    if (!slot_) return;
    Patch(reinterpret_cast<void*>(original_));
    Instance() = nullptr;
  }
  RegistryWriteOrder(const RegistryWriteOrder&) = delete;
  RegistryWriteOrder& operator=(const RegistryWriteOrder&) = delete;

  // Whether the test program imports RegSetValueExW at all (else nothing can be recorded).
  bool Installed() const { return slot_ != nullptr; }
  // The value names written so far, in order.
  std::vector<std::wstring> Names() const {
    std::lock_guard guard(Lock());
    return names_;
  }

 private:
  using SetValueFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);

  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static RegistryWriteOrder*& Instance() {
    static RegistryWriteOrder* instance = nullptr;
    return instance;
  }

  static LONG WINAPI Recording(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    SetValueFn next = nullptr;
    {
      std::lock_guard guard(Lock());
      RegistryWriteOrder* self = Instance();
      if (self) {
        self->names_.emplace_back(name ? name : L"");
        next = self->original_;
      }
    }
    return next ? next(key, name, reserved, type, data, size) : ERROR_INVALID_FUNCTION;
  }

  // The import address table entry of RegSetValueExW in the test program's image.
  static void** ImportSlot() {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return nullptr;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + desc->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + desc->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal)) continue;
        const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "RegSetValueExW") == 0)
          return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
    return nullptr;
  }

  void Patch(void* target) {
    DWORD old = 0;
    VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &old);
    *slot_ = target;
    VirtualProtect(slot_, sizeof(void*), old, &old);
  }

  void** slot_ = nullptr;
  SetValueFn original_ = nullptr;
  std::vector<std::wstring> names_;
};

}  // namespace setup::test
