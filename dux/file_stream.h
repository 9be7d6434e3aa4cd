// A stream over a file. On Windows the share mode is honoured and long paths get the "\\?\" prefix;
// natively the share mode has no equivalent and is ignored.
#pragma once

#include <memory>

#include "dux/stream.h"

namespace dux {

enum class FileMode {
  OpenRead,       // existing file, read only
  OpenWrite,      // existing file, write only
  OpenReadWrite,  // existing file, read and write
  Create,         // new or truncated file, read and write
};

enum class FileShare {
  DenyNone,   // others may read and write
  DenyWrite,  // others may read
  DenyRead,   // others may write
  Exclusive,  // others may do neither
};

class TDUXFileStream : public TDUXStream {
 public:
  // Raises EFOpenError (open modes) or EFCreateError (Create) with the system's reason.
  TDUXFileStream(const String& fileName, FileMode mode, FileShare share = FileShare::DenyNone);
  ~TDUXFileStream() override;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  // Hands what was written to the disk itself (not only to the system's cache); false when that fails.
  bool FlushToDisk();

  const String& FileName() const { return fileName_; }

 private:
  // The open file (a HANDLE on Windows, a descriptor natively), closed when it goes.
  struct TOpenFile;
  struct TOpenFileDeleter {
    void operator()(TOpenFile* file) const;
  };

  String fileName_;
  std::unique_ptr<TOpenFile, TOpenFileDeleter> file_;
};

}  // namespace dux
