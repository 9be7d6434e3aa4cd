// A ZIP archive writer on zlib, used to back up an installation before it is removed.
//
// Layout: for each entry a local file header, its raw Deflate data (method 8), then the central directory
// and the end record. Names are UTF-8 with general-purpose flag bit 11 and '/' as the delimiter. Times are
// DOS date and time in local time plus the extended-timestamp extra field (0x5455) with the UTC mtime.
// No data descriptors: an entry that deflates into one buffer (256 KiB) is written complete; a larger one
// writes its local header first and rewrites it with the CRC-32 and sizes afterwards, so the target must be
// seekable. Deflate is kept even where it grows incompressible data (by about 0.03%).
//
// ZIP64: an entry whose source may reach 4 GiB (or whose size is unknown) gets the ZIP64 extra field in its
// local header before streaming, and keeps it in the central directory; an entry that starts past 4 GiB
// gets it in the central directory for its offset. More than 65,534 entries or a central directory past
// 4 GiB add the ZIP64 end record and its locator; the classic end record then holds 0xFFFF / 0xFFFFFFFF in
// the fields that overflow.
//
// Errors: every failure raises. After any exception the writer is spent: further calls raise
// EInvalidOperation and Close() writes nothing, so an interrupted archive never gets an end record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dux/stream.h"
#include "dux/text.h"

namespace dux {

class TDUXFileStream;

// Progress of one entry: bytes of the source read so far, and its total (-1 when unknown).
using TZipProgress = std::function<void(int64_t done, int64_t total)>;

class TDUXZipWriter {
 public:
  // Creates (truncates) the archive file, which others may read meanwhile; EFCreateError with the system's
  // reason on failure.
  explicit TDUXZipWriter(const String& fileName);
  // Writes to a stream the caller owns (tests, benchmarks) from its position on; the stream must be seekable.
  explicit TDUXZipWriter(TDUXStream& target);
  // Without Close() the archive stays incomplete (no central directory); the caller removes the file.
  ~TDUXZipWriter();
  TDUXZipWriter(const TDUXZipWriter&) = delete;
  TDUXZipWriter& operator=(const TDUXZipWriter&) = delete;

  // Adds a file's contents under `name` (backslashes become '/') with the file's last-modification time.
  // Opens the file with FileMode::OpenRead and sharing DenyNone. Raises what opening, reading or writing
  // raises; EReadError when the file yields fewer bytes than its size said.
  void AddFile(const String& fileName, StringView name, const TZipProgress& progress = {});
  // Adds the stream's contents from its position to its end; `modified` is Unix time (seconds, UTC).
  // `progress` is called after each buffer read; what it throws propagates (and spends the writer).
  void AddStream(TDUXStream& source, StringView name, int64_t modified, const TZipProgress& progress = {});
  // Writes the central directory and end records and closes the file. A second Close() does nothing;
  // Close() after an exception raises EInvalidOperation.
  void Close();
  int32_t Count() const;  // entries written

 private:
  struct TEntry;
  class TDeflater;
  enum class TState { Open, Closed, Broken };

  void CheckOpen() const;
  void AddEntry(TDUXStream& source, StringView name, int64_t modified, const TZipProgress& progress);
  void StreamEntry(TDUXStream& source, TEntry& entry, int64_t total, const TZipProgress& progress);
  void WriteFullBuffer(TEntry& entry);
  void FinishEntry(TEntry& entry, size_t rest);
  void Write(const void* data, size_t size);
  void WriteCentralDirectory();

  std::unique_ptr<TDUXFileStream> file_;  // set when the writer created the archive file
  TDUXStream& target_;
  int64_t position_;  // of target_, kept here to spare a seek per header
  std::vector<TEntry> entries_;
  std::unique_ptr<TDeflater> deflater_;
  std::vector<unsigned char> in_, out_;
  TState state_ = TState::Open;
};

}  // namespace dux
