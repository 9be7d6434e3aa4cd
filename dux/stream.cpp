/*
 * Implements the non-virtual helpers of TDUXStream on top of the virtual Read, Write and Seek.
 * Exact-count reads and writes turn any short transfer into an exception. ReadToEnd and CopyFrom
 * loop over fixed chunks until Read returns zero.
 */
#include "dux/stream.h"

#include <algorithm>
#include <vector>

#include "dux/file_system.h"

namespace dux {

// Measures by seeking to the end and back, so the stream must be seekable; the caller's position
// is restored before returning.
int64_t TDUXStream::Size() {
  const int64_t pos = Seek(0, SeekOrigin::Current);
  const int64_t size = Seek(0, SeekOrigin::End);
  Seek(pos, SeekOrigin::Begin);
  return size;
}

void TDUXStream::ReadBuffer(void* buffer, size_t count) {
  // A short read or write of a file is the system's failure (a full disk, a lost network share): its code
  // goes with the exception.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(u"Stream read error", LastErrorCode());
}

void TDUXStream::WriteBuffer(const void* buffer, size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(u"Stream write error", LastErrorCode());
}

std::string TDUXStream::ReadToEnd() {
  std::string out;
  const int64_t remaining = Size() - Position();
  // The reserve is only a hint: the loop reads until Read returns 0, so all the data still arrives
  // when Size is wrong.
  if (remaining > 0) out.reserve(size_t(remaining));
  char chunk[65536];
  for (;;) {
    const size_t n = Read(chunk, sizeof chunk);
    if (n == 0) break;
    out.append(chunk, n);
  }
  return out;
}

int64_t TDUXStream::CopyFrom(TDUXStream& source, int64_t count) {
  std::vector<char> chunk(256 * 1024);
  int64_t copied = 0;
  // A negative count copies until the source runs dry. Otherwise each chunk asks for at most count
  // - copied, e.g. 300 KiB goes as 256 KiB then 44 KiB. Running dry first raises EReadError with
  // no system code passed.
  while (count < 0 || copied < count) {
    size_t want = chunk.size();
    if (count >= 0) want = size_t(std::min<int64_t>(int64_t(want), count - copied));
    const size_t n = source.Read(chunk.data(), want);
    if (n == 0) {
      if (count >= 0) throw EReadError(u"Stream read error");
      break;
    }
    WriteBuffer(chunk.data(), n);
    copied += int64_t(n);
  }
  return copied;
}

}  // namespace dux
