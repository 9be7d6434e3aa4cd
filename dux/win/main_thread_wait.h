// Waiting on the main thread without blocking other threads that need it, and running calls that other
// threads hand to the main thread.
//
// Contract:
// - The main thread is the thread that initialised the program's static objects (the one that runs
//   wWinMain or main); SetMainThread() changes it, for example in tests.
// - Synchronize(call) from another thread queues `call`, wakes the main thread and blocks until the main
//   thread has run it; an exception thrown by `call` is rethrown in the calling thread. On the main thread
//   it runs `call` directly. The main thread runs queued calls inside MainThreadWait and whenever its
//   message loop calls CheckSynchronize().
// - A message loop of the main thread should either wait on SyncEvent() too (MsgWaitForMultipleObjects),
//   or install a wake-up with SetWakeMainThread (e.g. posting WM_NULL to its window) and call
//   CheckSynchronize() after every message.
// - MainThreadWait(object) on the main thread waits for `object` while dispatching messages sent to the
//   thread's windows (SendMessage from other threads or processes) and running queued calls. Posted
//   messages stay queued. Off the main thread it is a plain WaitForSingleObject.
#pragma once

#include <windows.h>

#include <functional>

namespace dux::win {

enum class WaitResult { Signaled = 0, Timeout = 1, Abandoned = 2, Failed = 3 };

void SetMainThread(DWORD thread_id = GetCurrentThreadId());
DWORD MainThreadId();
bool IsMainThread();

// Waits for one kernel object; `timeout_ms` may be INFINITE.
WaitResult MainThreadWait(HANDLE object, DWORD timeout_ms = INFINITE);

// Runs `call` on the main thread and waits for it (see the contract above).
void Synchronize(const std::function<void()>& call);
// Runs every queued call; main thread only (elsewhere it does nothing). True when at least one ran.
bool CheckSynchronize();
// Manual-reset event that is signalled while calls are queued.
HANDLE SyncEvent();
// Called (from the synchronising thread) after a call was queued; empty to remove.
void SetWakeMainThread(std::function<void()> wake);

}  // namespace dux::win
