// A stream over a growable block of memory.
#pragma once

#include "dux/stream.h"

namespace dux {

class TDUXMemoryStream : public TDUXStream {
 public:
  TDUXMemoryStream() = default;
  explicit TDUXMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return int64_t(data_.size()); }

  const std::string& Bytes() const { return data_; }
  std::string& Bytes() { return data_; }
  void Clear() { data_.clear(), position_ = 0; }

 private:
  std::string data_;
  int64_t position_ = 0;
};

}  // namespace dux
