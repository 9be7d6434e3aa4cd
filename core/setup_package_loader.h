// A package read on a thread of its own: Setup.exe starts decoding its product package at start-up, so that
// neither the first window nor the close-applications pause of a silent run waits for it.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "dux/stream.h"
#include "package/package.h"

namespace setup {

class TSetupPackageLoader {
 public:
  // Starts reading the package from the source, which the loader owns from now on.
  explicit TSetupPackageLoader(std::unique_ptr<dux::TDUXStream> source);
  // A package read already (or its failure), for the synchronous road.
  explicit TSetupPackageLoader(std::unique_ptr<TSetupPackageReader> package);
  // Waits for the reading thread.
  ~TSetupPackageLoader();
  TSetupPackageLoader(const TSetupPackageLoader&) = delete;
  TSetupPackageLoader& operator=(const TSetupPackageLoader&) = delete;

  // Whether the package has been read whole already (false while it is read, and after a failure).
  bool Loaded() const;
  // Whether reading it has failed already (false while it is read).
  bool Failed() const;
  // The package, waiting until it has been read; raises the reader's failure (ESetupPackageReadError
  // "Package was corrupted", ...) on every call once it failed.
  const TSetupPackageReader& Get() const;

 private:
  void Read();

  std::unique_ptr<dux::TDUXStream> source_;
  mutable std::mutex lock_;
  mutable std::condition_variable done_;
  bool ready_ = false;
  std::unique_ptr<TSetupPackageReader> package_;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace setup
