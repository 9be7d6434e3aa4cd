#include <condition_variable>
#include <mutex>
#include <thread>

#include "dux/exception.h"
#include "dux/thread.h"

namespace dux {

struct TDUXThread::Platform {
  std::mutex lock;
  std::condition_variable ended_changed;
  std::atomic<bool> started{false};
  bool ended = false;
  std::thread thread;
};

TDUXThread::TDUXThread() : platform_(std::make_unique<Platform>()) {}

TDUXThread::~TDUXThread() {
  try {
    TerminateAndWait();
  } catch (...) {
  }
}

void TDUXThread::Start() {
  // Checked before locking: the worker may terminate itself while another
  // thread waits for it.
  if (platform_->started.load()) return;
  std::lock_guard guard(platform_->lock);
  if (platform_->started.load()) return;
  platform_->thread = std::thread([this] {
    ThreadMain();
    std::lock_guard ended(platform_->lock);
    platform_->ended = true;
    platform_->ended_changed.notify_all();
  });
  platform_->started = true;
}

// Waits without holding the lock, as the Windows twin does: a thread that starts or terminates the worker
// meanwhile (a cancel from another thread) must not wait for the waiter.
void TDUXThread::WaitFor() {
  std::unique_lock guard(platform_->lock);
  std::thread& t = platform_->thread;
  if (!t.joinable()) return;
  if (t.get_id() == std::this_thread::get_id()) throw EInvalidOperation(u"Thread cannot wait for itself");
  platform_->ended_changed.wait(guard, [this] { return platform_->ended; });
  if (t.joinable()) t.join();  // it has ended: only its last instructions remain
}

}  // namespace dux
