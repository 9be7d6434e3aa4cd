/*
 * Walks an x64 stack from a CONTEXT. For each frame it looks up the unwind entry of the current
 * Rip and lets RtlVirtualUnwind turn the context into the caller's. A function with no entry is
 * treated as a leaf whose return address sits at Rsp. FrameText then turns each collected address
 * into a module name and offset.
 */
#include "dux/win/stack_walk.h"

#include <cstdio>

#include "dux/win/os_error.h"

namespace dux::win {

// The context is taken by value, so unwinding changes only this copy and not the caller's.
int WalkStack(CONTEXT context, DWORD64* frames, int max) {
  // The stack's reservation starts at its allocation base; its committed top ends the region it stands in.
  MEMORY_BASIC_INFORMATION stack{};
  // When the stack pointer's region cannot be queried, no frames are reported.
  if (!VirtualQuery(reinterpret_cast<const void*>(context.Rsp), &stack, sizeof(stack))) return 0;
  const auto low = reinterpret_cast<DWORD64>(stack.AllocationBase);
  const auto high = reinterpret_cast<DWORD64>(stack.BaseAddress) + stack.RegionSize;
  int count = 0;
  // Stops at `max` frames, at a zero Rip (the end of the chain), or when Rsp leaves the region of
  // the starting stack.
  while (count < max && context.Rip != 0 && context.Rsp >= low && context.Rsp < high) {
    frames[count++] = context.Rip;
    DWORD64 imageBase = 0;
    if (PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr)) {
      PVOID handlerData = nullptr;
      DWORD64 establisher = 0;
      // UNW_FLAG_NHANDLER runs no exception handlers; only the context is rewound to the caller's
      // Rip and Rsp.
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                       nullptr);
    } else {
      // A leaf function: the return address is on top of the stack.
      if (context.Rsp + sizeof(DWORD64) > high) break;
      // Safe only because the check above keeps the 8-byte read inside the region.
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      context.Rsp += sizeof(DWORD64);
    }
  }
  return count;
}

String FrameText(DWORD64 address) {
  HMODULE module = nullptr;
  wchar_t path[MAX_PATH] = {};
  wchar_t line[MAX_PATH + 40];
  // UNCHANGED_REFCOUNT adds no reference to the module, so there is nothing to free afterwards.
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(address), &module) &&
      GetModuleFileNameW(module, path, MAX_PATH) > 0) {
    const wchar_t* name = path;
    // Keeps the part after the last separator: "C:\\app\\x.dll" gives "x.dll".
    for (const wchar_t* p = path; *p; ++p) {
      if (*p == L'\\' || *p == L'/') name = p + 1;
    }
    // The offset from the module's base: an address 0x1A2B above the base gives "x.dll+0x1A2B".
    // The 40 extra characters leave room for this suffix.
    swprintf(line, MAX_PATH + 40, L"%ls+0x%llX", name,
             static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(module)));
  } else {
    swprintf(line, MAX_PATH + 40, L"0x%016llX", static_cast<unsigned long long>(address));
  }
  return FromW(line);
}

}  // namespace dux::win
