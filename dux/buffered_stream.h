// A buffer in front of another stream: file access of the system goes through 256 KiB of it.
#pragma once

#include <memory>

#include "dux/file_stream.h"

namespace dux {

// Wraps another stream with one buffer (256 KiB by default) for reading or writing.
// Call Flush before the end of a write so that an error surfaces; the destructor flushes quietly.
class TDUXBufferedStream : public TDUXStream {
 public:
  static constexpr size_t kDefaultBufferSize = 256 * 1024;

  explicit TDUXBufferedStream(std::unique_ptr<TDUXStream> inner, size_t bufferSize = kDefaultBufferSize);
  ~TDUXBufferedStream() override;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override;
  void Flush();

  TDUXStream& Inner() { return *inner_; }

 private:
  void DropReadBuffer();

  std::unique_ptr<TDUXStream> inner_;
  std::string buffer_;
  size_t capacity_;
  int64_t position_;         // logical position
  int64_t bufferStart_ = 0;  // inner position of buffer_[0]
  bool writing_ = false;     // buffer_ holds unwritten bytes rather than read-ahead
};

// Opens a file buffered with 256 KiB.
std::unique_ptr<TDUXBufferedStream> OpenBufferedFile(const String& fileName, FileMode mode,
                                                     FileShare share = FileShare::DenyNone);

}  // namespace dux
