#include <mutex>
#include <thread>

#include "dux/exception.h"
#include "dux/thread.h"

namespace dux {

struct TDUXThread::Platform {
  std::mutex lock;
  std::atomic<bool> started{false};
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
  platform_->thread = std::thread([this] { ThreadMain(); });
  platform_->started = true;
}

void TDUXThread::WaitFor() {
  std::lock_guard guard(platform_->lock);
  std::thread& t = platform_->thread;
  if (!t.joinable()) return;
  if (t.get_id() == std::this_thread::get_id()) throw EInvalidOperation(u"Thread cannot wait for itself");
  t.join();
}

}  // namespace dux
