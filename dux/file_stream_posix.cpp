/*
 * Implements the file stream over a POSIX descriptor. The constructor turns FileMode into open
 * flags and raises with errno's message. Read and Write loop until the count is met or the call
 * stops. Seek and SetSize wrap lseek and ftruncate. The share argument is ignored.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "dux/format.h"

namespace dux {

struct TDUXFileStream::TOpenFile {
  int fd;
  ~TOpenFile() { ::close(fd); }
};

void TDUXFileStream::TOpenFileDeleter::operator()(TOpenFile* file) const { delete file; }

TDUXFileStream::TDUXFileStream(const String& fileName, FileMode mode, FileShare) : fileName_(fileName) {
  // O_CLOEXEC keeps the descriptor out of programs started through exec.
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileMode::OpenRead: flags |= O_RDONLY; break;
    case FileMode::OpenWrite: flags |= O_WRONLY; break;
    case FileMode::OpenReadWrite: flags |= O_RDWR; break;
    case FileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  // 0644 takes effect only when O_CREAT makes a new file.
  int fd = ::open(ToUtf8(fileName).c_str(), flags, 0644);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // as on Windows, a folder is no file
    ::close(fd);
    fd = -1;
    // Set so that the message and code below report EISDIR.
    errno = EISDIR;
  }
  if (fd < 0) {
    // Read straight after the failure, before other calls run.
    const uint32_t code = uint32_t(errno);
    const String reason = SysErrorMessage(code);
    if (mode == FileMode::Create)
      throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {fileName, reason}), code);
    throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {fileName, reason}), code);
  }
  file_.reset(new TOpenFile{fd});
}

TDUXFileStream::~TDUXFileStream() = default;

bool TDUXFileStream::FlushToDisk() { return ::fsync(file_->fd) == 0; }

size_t TDUXFileStream::Read(void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(file_->fd, static_cast<char*>(buffer) + done, count - done);
    // A signal interrupted the call before any data moved; try again.
    if (n < 0 && errno == EINTR) continue;
    // 0 is end of file. Any other failure also stops, so a short count is the only sign of either.
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

size_t TDUXFileStream::Write(const void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(file_->fd, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that moves nothing or fails ends the loop with a short count.
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

int64_t TDUXFileStream::Seek(int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  const off_t pos = ::lseek(file_->fd, off_t(offset), whence);
  if (pos < 0) throw EStreamError(SysErrorMessage(uint32_t(errno)));
  return int64_t(pos);
}

void TDUXFileStream::SetSize(int64_t size) {
  if (::ftruncate(file_->fd, off_t(size)) != 0) throw EStreamError(SysErrorMessage(uint32_t(errno)));
  // ftruncate leaves the offset alone; a position past the new end is pulled back to it, e.g. 100
  // with SetSize(40) becomes 40.
  if (Position() > size) Seek(size, SeekOrigin::Begin);
}

}  // namespace dux
