#include "dux/win/main_thread_wait.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>

#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace dux::win {
namespace {

// One queued call and what its caller waits for.
struct PendingCall {
  const std::function<void()>* call;
  std::exception_ptr error;
  UniqueHandle done;
};

struct SyncState {
  std::mutex lock;
  std::deque<PendingCall*> queue;
  std::function<void()> wake;
  UniqueHandle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

SyncState& State() {
  static SyncState state;
  return state;
}

// Captured during static initialisation, which runs on the program's main thread.
DWORD g_main_thread = GetCurrentThreadId();

// Waits longer than this are cut into slices so that a missed wake-up never stalls the thread.
constexpr DWORD kSliceMs = 100;

}  // namespace

void SetMainThread(DWORD thread_id) { g_main_thread = thread_id; }
DWORD MainThreadId() { return g_main_thread; }
bool IsMainThread() { return GetCurrentThreadId() == g_main_thread; }

HANDLE SyncEvent() { return State().event.get(); }

void SetWakeMainThread(std::function<void()> wake) {
  SyncState& s = State();
  std::lock_guard guard(s.lock);
  s.wake = std::move(wake);
}

bool CheckSynchronize() {
  if (!IsMainThread()) return false;
  SyncState& s = State();
  bool ran = false;
  for (;;) {
    PendingCall* pending = nullptr;
    {
      std::lock_guard guard(s.lock);
      if (s.queue.empty()) {
        ResetEvent(s.event.get());
        return ran;
      }
      pending = s.queue.front();
      s.queue.pop_front();
    }
    try {
      (*pending->call)();
    } catch (...) {
      pending->error = std::current_exception();
    }
    ran = true;
    SetEvent(pending->done.get());
  }
}

void Synchronize(const std::function<void()>& call) {
  if (IsMainThread()) {
    call();
    return;
  }
  PendingCall pending{&call, nullptr, UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))};
  if (!pending.done) RaiseLastOSError();
  SyncState& s = State();
  std::function<void()> wake;
  {
    std::lock_guard guard(s.lock);
    s.queue.push_back(&pending);
    SetEvent(s.event.get());
    wake = s.wake;
  }
  if (wake) wake();
  // The main thread always takes the call off the queue before signalling, so `pending` outlives its use.
  WaitForSingleObject(pending.done.get(), INFINITE);
  if (pending.error) std::rethrow_exception(pending.error);
}

WaitResult MainThreadWait(HANDLE object, DWORD timeout_ms) {
  auto result_of = [](DWORD r) {
    if (r == WAIT_OBJECT_0) return WaitResult::Signaled;
    if (r == WAIT_TIMEOUT) return WaitResult::Timeout;
    if (r == WAIT_ABANDONED_0) return WaitResult::Abandoned;
    return WaitResult::Failed;
  };
  if (!IsMainThread()) return result_of(WaitForSingleObject(object, timeout_ms));

  const DWORD first = WaitForSingleObject(object, 0);
  if (first != WAIT_TIMEOUT) return result_of(first);

  const ULONGLONG start = GetTickCount64();
  const HANDLE handles[2] = {object, SyncEvent()};
  for (;;) {
    DWORD slice = kSliceMs;
    if (timeout_ms != INFINITE) {
      const ULONGLONG elapsed = GetTickCount64() - start;
      if (elapsed >= timeout_ms) return WaitResult::Timeout;
      slice = static_cast<DWORD>(std::min<ULONGLONG>(kSliceMs, timeout_ms - elapsed));
    }
    const DWORD r = MsgWaitForMultipleObjects(2, handles, FALSE, slice, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0) return WaitResult::Signaled;
    if (r == WAIT_ABANDONED_0) return WaitResult::Abandoned;
    if (r == WAIT_OBJECT_0 + 1) {
      CheckSynchronize();
    } else if (r == WAIT_OBJECT_0 + 2) {
      // Peeking delivers the messages sent to this thread's windows; posted ones stay queued.
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    } else if (r == WAIT_FAILED) {
      return WaitResult::Failed;
    }
  }
}

}  // namespace dux::win
