#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>

#include "tests/unit_main/watchdog.h"

namespace vorn::test {
namespace {

constexpr int kMaxFrames = 40;

// "core_tests.exe+0x1A2B (0x140001A2B)": the module, the offset, and the address at the module's preferred
// base, which `x86_64-w64-mingw32-addr2line -f -C -e core_tests.exe` turns into a function name.
std::string FrameText(DWORD64 address) {
  char line[MAX_PATH + 80];
  HMODULE module = nullptr;
  char path[MAX_PATH] = {};
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(address), &module) ||
      GetModuleFileNameA(module, path, MAX_PATH) == 0) {
    std::snprintf(line, sizeof(line), "  0x%016llX\n", static_cast<unsigned long long>(address));
    return line;
  }
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  const auto base = reinterpret_cast<DWORD64>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(reinterpret_cast<const char*>(module) + dos->e_lfanew);
  std::snprintf(line, sizeof(line), "  %s+0x%llX (0x%llX)\n", name, static_cast<unsigned long long>(address - base),
                static_cast<unsigned long long>(address - base + nt->OptionalHeader.ImageBase));
  return line;
}

// Unwinds a suspended thread's context with the frames' unwind tables, inside the stack it stands on.
std::string WalkStack(CONTEXT context) {
  MEMORY_BASIC_INFORMATION stack{};
  if (!VirtualQuery(reinterpret_cast<const void*>(context.Rsp), &stack, sizeof(stack))) return "  (no stack)\n";
  const auto low = reinterpret_cast<DWORD64>(stack.AllocationBase);
  const auto high = reinterpret_cast<DWORD64>(stack.BaseAddress) + stack.RegionSize;
  std::string text;
  for (int count = 0; count < kMaxFrames && context.Rip != 0 && context.Rsp >= low && context.Rsp < high; ++count) {
    text += FrameText(context.Rip);
    DWORD64 imageBase = 0;
    if (PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr)) {
      PVOID handlerData = nullptr;
      DWORD64 establisher = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                       nullptr);
    } else {
      // A leaf function: the return address is on top of the stack.
      if (context.Rsp + sizeof(DWORD64) > high) break;
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      context.Rsp += sizeof(DWORD64);
    }
  }
  return text;
}

}  // namespace

std::string OtherThreadsStacks() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return {};
  std::string text;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
    const HANDLE thread =
        OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    char heading[64];
    std::snprintf(heading, sizeof(heading), "thread %lu:\n", static_cast<unsigned long>(entry.th32ThreadID));
    text += heading;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
      const bool read = GetThreadContext(thread, &context);
      // Walked while suspended: the stack must not change under the walk.
      text += read ? WalkStack(context) : std::string("  (no context)\n");
      ResumeThread(thread);
    }
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return text;
}

void EndProcessNow(int code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  for (;;) Sleep(INFINITE);
}

}  // namespace vorn::test
