/*
 * Reads a package on a thread of its own and publishes the reader, or the exception it raised,
 * under a mutex. Get blocks on the condition variable until ready_ is set. The destructor joins
 * the thread.
 */
#include "core/setup_package_loader.h"

namespace setup {

TSetupPackageLoader::TSetupPackageLoader(std::unique_ptr<dux::TDUXStream> source) : source_(std::move(source)) {
  thread_ = std::thread([this] { Read(); });
}

TSetupPackageLoader::TSetupPackageLoader(std::unique_ptr<TSetupPackageReader> package)
    : ready_(true), package_(std::move(package)) {}

TSetupPackageLoader::~TSetupPackageLoader() {
  if (thread_.joinable()) thread_.join();
}

void TSetupPackageLoader::Read() {
  std::unique_ptr<TSetupPackageReader> package;
  std::exception_ptr failure;
  try {
    package = std::make_unique<TSetupPackageReader>(*source_);
  } catch (...) {
    failure = std::current_exception();
  }
  // The reader is built outside the lock, so Loaded and Failed never wait for decoding; only the
  // hand-over is guarded.
  std::lock_guard guard(lock_);
  package_ = std::move(package);
  failure_ = failure;
  source_.reset();
  ready_ = true;
  done_.notify_all();
}

bool TSetupPackageLoader::Loaded() const {
  std::lock_guard guard(lock_);
  return ready_ && !failure_;
}

bool TSetupPackageLoader::Failed() const {
  std::lock_guard guard(lock_);
  return ready_ && failure_;
}

const TSetupPackageReader& TSetupPackageLoader::Get() const {
  std::unique_lock guard(lock_);
  done_.wait(guard, [this] { return ready_; });
  if (failure_) std::rethrow_exception(failure_);
  return *package_;
}

}  // namespace setup
