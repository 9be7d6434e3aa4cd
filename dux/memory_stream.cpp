/*
 * Implements two streams: TDUXMemoryStream reads and writes an owned, growable byte string at a
 * position that may lie past its end, and TDUXMemoryViewStream only reads a borrowed view and
 * refuses to change its size.
 */
#include "dux/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace dux {

size_t TDUXMemoryStream::Read(void* buffer, size_t count) {
  // A position at or past the end, which Seek allows, reads nothing.
  if (position_ >= int64_t(data_.size())) return 0;
  const size_t n = std::min(count, data_.size() - size_t(position_));
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += int64_t(n);
  return n;
}

size_t TDUXMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  const size_t end = size_t(position_) + count;
  // Writing past the end grows the string, and any gap between the old end and position_ is filled
  // with zero bytes.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + position_, buffer, count);
  position_ = int64_t(end);
  return count;
}

int64_t TDUXMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = 0;
  if (origin == SeekOrigin::Current) base = position_;
  if (origin == SeekOrigin::End) base = int64_t(data_.size());
  const int64_t target = base + offset;
  // Only a negative target fails; a target past the end is kept, and only a later Write extends
  // the data.
  if (target < 0) throw EStreamError(u"Invalid stream position");
  position_ = target;
  return position_;
}

void TDUXMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError(u"Invalid stream size");
  data_.resize(size_t(size));
  // Shrinking below the position pulls the position back to the new end.
  if (position_ > size) position_ = size;
}

size_t TDUXMemoryViewStream::Read(void* buffer, size_t count) {
  const auto size = int64_t(bytes_.size());
  // n is the smaller of count and the bytes left, 0 at or past the end; with 10 bytes, position 8
  // and count 5 it is 2.
  const size_t n = position_ >= size ? 0 : size_t(std::min<int64_t>(int64_t(count), size - position_));
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += int64_t(n);
  return n;
}

int64_t TDUXMemoryViewStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : Size();
  // A negative target throws EReadError here, where TDUXMemoryStream throws EStreamError.
  if (base + offset < 0) throw EReadError(u"Stream read error");
  return position_ = base + offset;
}

void TDUXMemoryViewStream::SetSize(int64_t) { throw EInvalidOperation(u"A view of bytes cannot change its size"); }

}  // namespace dux
