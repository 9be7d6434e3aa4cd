/*
 * Implements the file stream over a Win32 file handle. FileMode picks the access rights and
 * disposition, and FileShare picks the sharing flags. Long paths go through SystemPath, and
 * failures raise with the system's message and code. Read and Write move at most 1 GiB per call
 * and stop on failure or on zero bytes. SetSize cuts the file at a seek position.
 */
#include <windows.h>

#include <algorithm>

#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/win/handle.h"

namespace dux {
namespace {

// Turns each deny mode into the FILE_SHARE flags for what other openers may still do.
DWORD ShareFlags(FileShare share) {
  switch (share) {
    case FileShare::DenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    case FileShare::DenyWrite: return FILE_SHARE_READ;
    case FileShare::DenyRead: return FILE_SHARE_WRITE;
    case FileShare::Exclusive: return 0;
  }
  // Only a value outside the enum gets here; it shares nothing.
  return 0;
}

}  // namespace

struct TDUXFileStream::TOpenFile {
  win::UniqueHFile handle;
  HANDLE get() const { return handle.get(); }
};

void TDUXFileStream::TOpenFileDeleter::operator()(TOpenFile* file) const { delete file; }

TDUXFileStream::TDUXFileStream(const String& fileName, FileMode mode, FileShare share) : fileName_(fileName) {
  DWORD access = 0, disposition = OPEN_EXISTING;
  switch (mode) {
    case FileMode::OpenRead: access = GENERIC_READ; break;
    case FileMode::OpenWrite: access = GENERIC_WRITE; break;
    case FileMode::OpenReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    // CREATE_ALWAYS makes a new file or truncates an existing one.
    case FileMode::Create: access = GENERIC_READ | GENERIC_WRITE, disposition = CREATE_ALWAYS; break;
  }
  // Paths of 260 characters or more need the "\\?\" form to pass the system's length limit.
  const String path = SystemPath(fileName);
  const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), access, ShareFlags(share), nullptr,
                               disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Taken at once, before SysErrorMessage and Format make calls of their own.
    const uint32_t code = GetLastError();
    const String reason = SysErrorMessage(code);
    if (mode == FileMode::Create)
      throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {fileName, reason}), code);
    throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {fileName, reason}), code);
  }
  // TOpenFile owns the handle from here on.
  file_.reset(new TOpenFile{win::UniqueHFile(h)});
}

TDUXFileStream::~TDUXFileStream() = default;

bool TDUXFileStream::FlushToDisk() { return FlushFileBuffers(file_->get()) != FALSE; }

size_t TDUXFileStream::Read(void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    // ReadFile takes a DWORD count, so large requests go in 1 GiB pieces, e.g. 5 GiB as five
    // calls.
    const DWORD want = DWORD(std::min<size_t>(count - done, 1u << 30));
    DWORD got = 0;
    // Zero bytes read means end of file; a failed call also ends the loop with a short count.
    if (!ReadFile(file_->get(), static_cast<char*>(buffer) + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

size_t TDUXFileStream::Write(const void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const DWORD want = DWORD(std::min<size_t>(count - done, 1u << 30));
    DWORD put = 0;
    // As with reading, a failed or empty write ends the loop with a short count.
    if (!WriteFile(file_->get(), static_cast<const char*>(buffer) + done, want, &put, nullptr) || put == 0) break;
    done += put;
  }
  return done;
}

int64_t TDUXFileStream::Seek(int64_t offset, SeekOrigin origin) {
  const DWORD method = origin == SeekOrigin::Begin     ? FILE_BEGIN
                       : origin == SeekOrigin::Current ? FILE_CURRENT
                                                       : FILE_END;
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  // SetFilePointerEx stores the new absolute position in result.
  if (!SetFilePointerEx(file_->get(), distance, &result, method)) throw EStreamError(SysErrorMessage(GetLastError()));
  return result.QuadPart;
}

void TDUXFileStream::SetSize(int64_t size) {
  const int64_t pos = Position();
  // SetEndOfFile cuts at the file pointer, so the pointer moves to the new size first.
  Seek(size, SeekOrigin::Begin);
  if (!SetEndOfFile(file_->get())) throw EStreamError(SysErrorMessage(GetLastError()));
  // The old position comes back, clamped to the new end: position 100 with size 40 ends at 40, and
  // position 10 stays 10.
  Seek(pos < size ? pos : size, SeekOrigin::Begin);
}

}  // namespace dux
