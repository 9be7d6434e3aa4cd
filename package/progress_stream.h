// A reading view of another stream that reports how far the reading has come: the builder's progress
// while compressing, and vornpack's while it reads a package.
#pragma once

#include <functional>

#include "dux/stream.h"

namespace setup {

class TProgressStream : public dux::TDUXStream {
 public:
  using Callback = std::function<void(int64_t done, int64_t total)>;

  // The inner stream is not owned; `total` is taken from its size now.
  TProgressStream(dux::TDUXStream& inner, Callback callback)
      : inner_(inner), callback_(std::move(callback)), total_(inner.Size()) {}

  size_t Read(void* buffer, size_t count) override {
    const size_t n = inner_.Read(buffer, count);
    if (callback_) callback_(inner_.Position(), total_);
    return n;
  }
  size_t Write(const void* buffer, size_t count) override { return inner_.Write(buffer, count); }
  int64_t Seek(int64_t offset, dux::SeekOrigin origin) override { return inner_.Seek(offset, origin); }
  void SetSize(int64_t size) override { inner_.SetSize(size); }
  int64_t Size() override { return inner_.Size(); }

 private:
  dux::TDUXStream& inner_;
  Callback callback_;
  int64_t total_;
};

}  // namespace setup
