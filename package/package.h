// Setup packages: single-file archives of named files, read whole into memory. Setup.exe carries two
// (SETUP and PRODUCT) as resources; the installer writes a third, Uninstall.dat.
//
// Byte layout (all integers little-endian):
//
//   Package file
//     0   4  magic "IPK5"
//     4   4  checksum: TDUXHashCRC32 (MSB-first CRC-32) of the inner stream, unsigned
//     8   4  size: length of the inner stream, unsigned (so an inner stream is below 4 GiB)
//    12   -  body: the inner stream, LZMA-compressed (lzma_stream.h: 5 property bytes, no size field, no
//            end marker) and then scrambled: body byte i XOR key byte (i mod 10). The property bytes are
//            scrambled too. Bytes after the compressed data are ignored.
//
//   Inner stream (what the body decompresses to)
//     0   T  the files' bytes, one after another in the order they were added, no gaps or alignment
//     T   L  file table
//   T+L   4  L, signed
//
//   File table                              Entry
//     0   4  N: entry count, signed            0    2  n: name length in UTF-16 code units
//     4   -  N entries, in order added         2   2n  name, UTF-16LE, no terminator
//                                           2+2n   8  offset of the bytes in the inner stream, signed
//                                          10+2n   8  size of the bytes, signed
//
// An empty package's inner stream is the 8 bytes 00 00 00 00 04 00 00 00. Names are Windows paths relative
// to the package root, with backslashes, and are looked up ignoring case; the first entry of a name wins.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "dux/exception.h"
#include "dux/memory_stream.h"
#include "package/file_table.h"
#include "package/setup_key.h"

namespace setup {

// Wrong magic, a body that decompresses to another size than the header's, or a checksum mismatch.
class ESetupPackageReadError : public dux::Exception {
 public:
  ESetupPackageReadError() : Exception(u"Package was corrupted") {}
  const char* ClassName() const noexcept override { return "ESetupPackageReadError"; }
};

// The file table and the inner stream, both owned; the data is freed before the table.
class TCustomSetupPackage {
 public:
  virtual ~TCustomSetupPackage() = default;
  TCustomSetupPackage(const TCustomSetupPackage&) = delete;
  TCustomSetupPackage& operator=(const TCustomSetupPackage&) = delete;

  const TSetupPackageFileTable& FileTable() const { return *fileTable_; }
  // The inner stream: the files' bytes (and, once read or committed, the table behind them).
  dux::TDUXMemoryStream& Data() { return *data_; }

 protected:
  TCustomSetupPackage();

  std::unique_ptr<TSetupPackageFileTable> fileTable_;
  std::unique_ptr<dux::TDUXMemoryStream> data_;
};

class TSetupPackageReader : public TCustomSetupPackage {
 public:
  // Reads a whole package from the source's position with the program's key. The source is not kept.
  // Raises ESetupPackageReadError, "LZMA Error (%d)" (EInvalidOperation) or the stream's read error.
  explicit TSetupPackageReader(dux::TDUXStream& source);
  // The same with another key, for packages of another build (vornpack --key).
  TSetupPackageReader(dux::TDUXStream& source, dux::StringView keyText);

  bool Exists(dux::StringView name) const;
  // A new stream at position 0 with a copy of the entry's bytes; false when there is no such entry.
  // An entry whose bytes do not lie within the inner stream raises EReadError.
  bool Extract(dux::StringView name, std::unique_ptr<dux::TDUXMemoryStream>& stream) const;
  // The same without a copy: a read-only stream over the entry's bytes inside the package, valid as long
  // as the reader (the installer writes every product file from such a view).
  bool Open(dux::StringView name, std::unique_ptr<dux::TDUXStream>& stream) const;

 private:
  void Load(dux::TDUXStream& source, dux::StringView keyText);
  void LoadFileTable();
  // The entry's bytes inside the inner stream; raises EReadError when they lie outside it.
  bool Find(dux::StringView name, std::string_view& bytes) const;
};

// Told how many of the inner stream's bytes the encoder has taken, out of how many.
using TPackageProgress = std::function<void(int64_t done, int64_t total)>;

class TSetupPackageBuilder : public TCustomSetupPackage {
 public:
  // The program always passes kSetupPackageKey.
  explicit TSetupPackageBuilder(dux::String keyText);

  // Appends the stream's bytes from its position (the caller sets it to 0) as an entry of that name; its
  // size is the stream's size. Refuses names longer than 65535 code units (EInvalidOperation). On any
  // failure the builder is left as it was.
  void Add(dux::TDUXStream& stream, dux::StringView name);

  // Writes the package into a new file (an existing one is replaced; no sharing while it is written).
  // A file left half-written by a failure is removed.
  void Commit(const dux::String& fileName, int32_t level, const TPackageProgress& progress = nullptr);
  // Writes the package at the destination's position. The builder stays usable (more Add, Commit again).
  // Raises EInvalidOperation when the inner stream would reach 4 GiB, which the header cannot state.
  void Commit(dux::TDUXStream& dest, int32_t level, const TPackageProgress& progress = nullptr);

 private:
  dux::String keyText_;
};

}  // namespace setup
