/*
 * Windows side of TDUXThread. Start creates the thread with _beginthreadex and stores its handle,
 * which also serves as the started flag, and its id under the lock. WaitFor reads both under that
 * lock, refuses to wait from the thread itself, then waits on the handle through MainThreadWait
 * without holding the lock.
 */
#include <process.h>
#include <windows.h>

#include <mutex>

#include "dux/exception.h"
#include "dux/thread.h"
#include "dux/win/handle.h"
#include "dux/win/main_thread_wait.h"
#include "dux/win/os_error.h"

namespace dux {

struct TDUXThread::Platform {
  std::mutex lock;
  win::UniqueHandle handle;
  unsigned id = 0;
};

TDUXThread::TDUXThread() : platform_(std::make_unique<Platform>()) {}

TDUXThread::~TDUXThread() {
  try {
    TerminateAndWait();
  } catch (...) {
  }
}

void TDUXThread::Start() {
  std::lock_guard guard(platform_->lock);
  if (platform_->handle) return;
  auto proc = [](void* self) -> unsigned {
    static_cast<TDUXThread*>(self)->ThreadMain();
    return 0;
  };
  // The thread receives this object as its argument. A zero result raises the OS error and leaves
  // the handle empty, so a later Start tries again.
  const uintptr_t h = _beginthreadex(nullptr, 0, proc, this, 0, &platform_->id);
  if (h == 0) win::RaiseLastOSError();
  platform_->handle.reset(reinterpret_cast<HANDLE>(h));
}

void TDUXThread::WaitFor() {
  HANDLE handle;
  {
    std::lock_guard guard(platform_->lock);
    handle = platform_->handle.get();
    // A thread that was never started has no handle, so WaitFor returns at once.
    if (!handle) return;
    if (platform_->id == GetCurrentThreadId()) throw EInvalidOperation(u"Thread cannot wait for itself");
  }
  // The handle lives as long as this object; only the waits may overlap.
  if (win::MainThreadWait(handle) == win::WaitResult::Failed) win::RaiseLastOSError();
}

}  // namespace dux
