// A stream over a growable block of memory.
#pragma once

#include <string_view>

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

// A read-only stream over bytes that someone else owns and that outlive it: a resource of the running
// program, or a file inside a package that has been read, without a copy.
class TDUXMemoryViewStream final : public TDUXStream {
 public:
  explicit TDUXMemoryViewStream(std::string_view bytes) : bytes_(bytes) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t) override;
  int64_t Size() override { return int64_t(bytes_.size()); }

 private:
  std::string_view bytes_;
  int64_t position_ = 0;
};

}  // namespace dux
