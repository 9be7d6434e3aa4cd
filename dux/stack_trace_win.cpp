#include <cxxabi.h>
#include <windows.h>

#include <cstdio>
#include <exception>

#include "dux/stack_trace.h"
#include "dux/win/os_error.h"

namespace dux {
namespace {

// What libgcc raises for a C++ throw on x64: STATUS_USER_DEFINED | "GCC" (its first parameter is the
// exception object).
constexpr DWORD kGccThrow = 0x20474343;
constexpr int kMaxFrames = 48;

struct TThrowTrace {
  const void* object;
  int count;
  DWORD64 frames[kMaxFrames];
};

// Plain data: the handler must neither allocate much nor throw.
thread_local TThrowTrace t_trace;

// Unwinds a copy of the context at the throw with the frames' unwind tables, staying on this thread's
// stack.
int WalkStack(CONTEXT context, DWORD64* frames, int max) {
  // The stack's reservation starts at its allocation base; its committed top ends the region we are in.
  MEMORY_BASIC_INFORMATION stack{};
  if (!VirtualQuery(&stack, &stack, sizeof(stack))) return 0;
  const auto low = reinterpret_cast<DWORD64>(stack.AllocationBase);
  const auto high = reinterpret_cast<DWORD64>(stack.BaseAddress) + stack.RegionSize;
  int count = 0;
  while (count < max && context.Rip != 0 && context.Rsp >= low && context.Rsp < high) {
    frames[count++] = context.Rip;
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
  return count;
}

LONG CALLBACK RecordThrow(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != kGccThrow || record->NumberParameters < 1) return EXCEPTION_CONTINUE_SEARCH;
  const auto* object = reinterpret_cast<const void*>(record->ExceptionInformation[0]);
  TThrowTrace& trace = t_trace;
  // `throw;` inside a handler raises the same object again: where it began says more.
  if (object == trace.object && std::current_exception()) return EXCEPTION_CONTINUE_SEARCH;
  trace.object = object;
  trace.count = WalkStack(*info->ContextRecord, trace.frames, kMaxFrames);
  return EXCEPTION_CONTINUE_SEARCH;
}

// The start of the function that holds `address`; 0 when no unwind table covers it.
DWORD64 FunctionStart(DWORD64 address) {
  DWORD64 imageBase = 0;
  const PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(address, &imageBase, nullptr);
  return function ? imageBase + function->BeginAddress : 0;
}

// Frames up to the run time's throw functions show how a throw works, not where it happened.
int FirstInterestingFrame(const TThrowTrace& trace) {
  const DWORD64 throwStart = FunctionStart(reinterpret_cast<DWORD64>(&abi::__cxa_throw));
  const DWORD64 rethrowStart = FunctionStart(reinterpret_cast<DWORD64>(&abi::__cxa_rethrow));
  for (int i = trace.count - 1; i >= 0; --i) {
    const DWORD64 start = FunctionStart(trace.frames[i]);
    if (start != 0 && (start == throwStart || start == rethrowStart)) return i + 1;
  }
  return 0;
}

String FrameText(DWORD64 address) {
  HMODULE module = nullptr;
  wchar_t path[MAX_PATH] = {};
  wchar_t line[MAX_PATH + 40];
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(address), &module) &&
      GetModuleFileNameW(module, path, MAX_PATH) > 0) {
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p) {
      if (*p == L'\\' || *p == L'/') name = p + 1;
    }
    swprintf(line, MAX_PATH + 40, L"%ls+0x%llX", name,
             static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(module)));
  } else {
    swprintf(line, MAX_PATH + 40, L"0x%016llX", static_cast<unsigned long long>(address));
  }
  return win::FromW(line);
}

}  // namespace

void InstallThrowTracer() {
  // Once: a second handler would only record every throw twice.
  static const PVOID handler = AddVectoredExceptionHandler(1, &RecordThrow);
  (void)handler;
}

String LastThrowStackText() {
  const TThrowTrace& trace = t_trace;
  String text;
  for (int i = FirstInterestingFrame(trace); i < trace.count; ++i) {
    if (!text.empty()) text += u"\r\n";
    text += FrameText(trace.frames[i]);
  }
  return text;
}

}  // namespace dux
