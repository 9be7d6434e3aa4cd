#include "dux/memory_stream.h"

#include <cstring>

namespace dux {

size_t TDUXMemoryStream::Read(void* buffer, size_t count) {
  if (position_ >= int64_t(data_.size())) return 0;
  const size_t n = std::min(count, data_.size() - size_t(position_));
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += int64_t(n);
  return n;
}

size_t TDUXMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  const size_t end = size_t(position_) + count;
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
  if (target < 0) throw EStreamError(u"Invalid stream position");
  position_ = target;
  return position_;
}

void TDUXMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError(u"Invalid stream size");
  data_.resize(size_t(size));
  if (position_ > size) position_ = size;
}

}  // namespace dux
