/*
 * Gives the watchdog the call stacks of the process's other threads and a way to end the process
 * at once. A thread snapshot is filtered to this process, each thread is suspended while its
 * context is read and up to 40 frames are walked, then resumed. Each frame is printed as its text
 * plus, when a module contains it, the address rebased to that module's preferred image base.
 * EndProcessNow terminates the whole process and never returns to its caller.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>

#include "dux/text.h"
#include "dux/win/stack_walk.h"
#include "tests/unit_main/watchdog.h"

namespace vorn::test {
namespace {

constexpr int kMaxFrames = 40;

// "core_tests.exe+0x1A2B (0x140001A2B)": the frame, and its address at the module's preferred base, where
// `x86_64-w64-mingw32-nm -C --numeric-sort core_tests.exe` finds the function.
std::string FrameLine(DWORD64 address) {
  std::string line = "  " + dux::ToUtf8(dux::win::FrameText(address));
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(address), &module)) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    // Rebasing subtracts the load address and adds the header's ImageBase: a frame at
    // module+0x1A2B with ImageBase 0x140000000 prints 0x140001A2B.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(reinterpret_cast<const char*>(module) + dos->e_lfanew);
    char preferred[40];
    std::snprintf(
        preferred, sizeof(preferred), " (0x%llX)",
        static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(module) + nt->OptionalHeader.ImageBase));
    line += preferred;
  }
  return line + "\n";
}

std::string StackText(const CONTEXT& context) {
  DWORD64 frames[kMaxFrames];
  const int count = dux::win::WalkStack(context, frames, kMaxFrames);
  if (count == 0) return "  (no stack)\n";
  std::string text;
  for (int i = 0; i < count; ++i) text += FrameLine(frames[i]);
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
    // The snapshot lists threads of every process, so others are skipped, and the calling thread
    // is skipped because suspending itself would stop the walk.
    if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
    const HANDLE thread =
        OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    char heading[64];
    std::snprintf(heading, sizeof(heading), "thread %lu:\n", static_cast<unsigned long>(entry.th32ThreadID));
    text += heading;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    // SuspendThread answers -1 on failure; then only the heading is written and the thread is not
    // resumed, since it was never suspended.
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
      const bool read = GetThreadContext(thread, &context);
      // Walked while suspended: the stack must not change under the walk.
      text += read ? StackText(context) : std::string("  (no context)\n");
      ResumeThread(thread);
    }
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return text;
}

void EndProcessNow(int code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  // The endless sleep keeps the caller from running on if TerminateProcess returns before the
  // process ends.
  for (;;) Sleep(INFINITE);
}

}  // namespace vorn::test
