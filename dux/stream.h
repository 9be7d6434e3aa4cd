// Streams for the portable code: the package reader and builder, INI files, the LZMA coupling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dux/exception.h"

namespace dux {

enum class SeekOrigin { Begin, Current, End };

class TDUXStream {
 public:
  virtual ~TDUXStream() = default;
  TDUXStream() = default;
  TDUXStream(const TDUXStream&) = delete;
  TDUXStream& operator=(const TDUXStream&) = delete;

  // Reads up to count bytes; fewer only at the end of the data.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes up to count bytes; fewer only when the medium is full.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual void SetSize(int64_t size) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }

  // Exactly count bytes, or EReadError "Stream read error".
  void ReadBuffer(void* buffer, size_t count);
  // Exactly count bytes, or EWriteError "Stream write error".
  void WriteBuffer(const void* buffer, size_t count);
  void WriteBytes(std::string_view bytes) { WriteBuffer(bytes.data(), bytes.size()); }
  // Everything from the current position to the end.
  std::string ReadToEnd();
  // Copies count bytes from source's position (all that remains when count < 0); returns bytes copied.
  int64_t CopyFrom(TDUXStream& source, int64_t count = -1);
};

}  // namespace dux
