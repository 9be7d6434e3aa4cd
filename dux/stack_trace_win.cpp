#include <cxxabi.h>
#include <windows.h>

#include <cstdio>
#include <exception>

#include "dux/stack_trace.h"
#include "dux/win/os_error.h"
#include "dux/win/stack_walk.h"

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

LONG CALLBACK RecordThrow(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != kGccThrow || record->NumberParameters < 1) return EXCEPTION_CONTINUE_SEARCH;
  const auto* object = reinterpret_cast<const void*>(record->ExceptionInformation[0]);
  TThrowTrace& trace = t_trace;
  // `throw;` inside a handler raises the same object again: where it began says more.
  if (object == trace.object && std::current_exception()) return EXCEPTION_CONTINUE_SEARCH;
  trace.object = object;
  trace.count = win::WalkStack(*info->ContextRecord, trace.frames, kMaxFrames);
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
    text += win::FrameText(trace.frames[i]);
  }
  return text;
}

}  // namespace dux
