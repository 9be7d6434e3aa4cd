/*
 * Puts one buffer in front of an inner stream, holding either read-ahead or unwritten bytes as
 * writing_ says. position_ is the position callers see and bufferStart_ the inner position of
 * buffer_[0], so the inner stream is sought before each inner read or write. Flush ends a write
 * run by writing the pending bytes at bufferStart_, leaving an empty buffer at position_; Read,
 * SetSize and a moving Seek call it first.
 */
#include "dux/buffered_stream.h"

#include <algorithm>
#include <cstring>

namespace dux {

TDUXBufferedStream::TDUXBufferedStream(std::unique_ptr<TDUXStream> inner, size_t bufferSize)
    : inner_(std::move(inner)), capacity_(bufferSize), position_(inner_->Position()) {
  buffer_.reserve(capacity_);
  bufferStart_ = position_;
}

TDUXBufferedStream::~TDUXBufferedStream() {
  try {
    Flush();
  } catch (...) {
    // A destructor cannot report; writers call Flush themselves.
  }
}

void TDUXBufferedStream::Flush() {
  if (writing_ && !buffer_.empty()) {
    inner_->Seek(bufferStart_, SeekOrigin::Begin);
    // Pending bytes and writing_ are cleared before the inner write, so if WriteBuffer throws, the
    // destructor's Flush does not write them again.
    const std::string pending = std::move(buffer_);
    buffer_.clear();
    writing_ = false;
    inner_->WriteBuffer(pending.data(), pending.size());
  }
  buffer_.clear();
  writing_ = false;
  bufferStart_ = position_;
}

void TDUXBufferedStream::DropReadBuffer() {
  if (!writing_) {
    buffer_.clear();
    bufferStart_ = position_;
  }
}

size_t TDUXBufferedStream::Read(void* buffer, size_t count) {
  if (writing_) Flush();
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    // Example: bufferStart_ 100, 50 bytes buffered and position_ 120 give offset 20, so up to 30
    // bytes are copied from the buffer.
    const int64_t offset = position_ - bufferStart_;
    if (offset >= 0 && offset < int64_t(buffer_.size())) {
      const size_t n = std::min(count - done, buffer_.size() - size_t(offset));
      std::memcpy(out + done, buffer_.data() + offset, n);
      done += n;
      position_ += int64_t(n);
      continue;
    }
    inner_->Seek(position_, SeekOrigin::Begin);
    if (count - done >= capacity_) {  // large reads go straight through
      const size_t n = inner_->Read(out + done, count - done);
      done += n;
      position_ += int64_t(n);
      buffer_.clear();
      bufferStart_ = position_;
      break;
    }
    buffer_.resize(capacity_);
    const size_t n = inner_->Read(buffer_.data(), capacity_);
    buffer_.resize(n);
    bufferStart_ = position_;
    // A zero read means the end of the inner stream, and fewer than count bytes come back.
    if (n == 0) break;
  }
  return done;
}

size_t TDUXBufferedStream::Write(const void* buffer, size_t count) {
  if (!writing_) {
    buffer_.clear();
    bufferStart_ = position_;
    writing_ = true;
  }
  // Example with capacity 10: 6 pending plus 5 new overflow, so Flush writes the 6 and, since 5 <
  // 10, the 5 start a new buffer; Flush cleared writing_, hence the reset below.
  if (buffer_.size() + count > capacity_) {
    Flush();
    writing_ = true;
    if (count >= capacity_) {
      inner_->Seek(position_, SeekOrigin::Begin);
      const size_t n = inner_->Write(buffer, count);
      position_ += int64_t(n);
      bufferStart_ = position_;
      writing_ = false;
      return n;
    }
  }
  buffer_.append(static_cast<const char*>(buffer), count);
  position_ += int64_t(count);
  return count;
}

int64_t TDUXBufferedStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t target = offset;
  if (origin == SeekOrigin::Current) target = position_ + offset;
  if (origin == SeekOrigin::End) target = Size() + offset;
  if (target < 0) throw EStreamError(u"Invalid stream position");
  // Seeking to where the stream already stands keeps the pending bytes buffered.
  if (target != position_ && writing_) Flush();
  position_ = target;
  if (writing_) return position_;
  // Keep read-ahead that still covers the new position.
  if (position_ < bufferStart_ || position_ > bufferStart_ + int64_t(buffer_.size())) DropReadBuffer();
  return position_;
}

void TDUXBufferedStream::SetSize(int64_t size) {
  Flush();
  inner_->SetSize(size);
  buffer_.clear();
  bufferStart_ = position_;
}

int64_t TDUXBufferedStream::Size() {
  const int64_t innerSize = inner_->Size();
  // While writing, the size counts pending bytes that reach past the inner end.
  if (writing_) return std::max(innerSize, bufferStart_ + int64_t(buffer_.size()));
  return innerSize;
}

std::unique_ptr<TDUXBufferedStream> OpenBufferedFile(const String& fileName, FileMode mode, FileShare share) {
  return std::make_unique<TDUXBufferedStream>(std::make_unique<TDUXFileStream>(fileName, mode, share));
}

}  // namespace dux
