#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dux/file_system.h"

namespace dux {

String SysErrorMessage(uint32_t code) { return FromUtf8(std::strerror(int(code))); }
uint32_t LastErrorCode() { return uint32_t(errno); }

bool FileExists(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const String& folder) {
  String p = folder;
  while (p.size() > 1 && p.back() == u'/') p.pop_back();
  const std::filesystem::path path(ToUtf8(p));
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

bool ClearFileAttributes(const String& path) {
  struct stat st {};
  const std::string p = ToUtf8(path);
  if (::stat(p.c_str(), &st) != 0) return false;
  return ::chmod(p.c_str(), st.st_mode | S_IWUSR) == 0;
}

bool IsFileReadOnly(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool SetFileReadOnly(const String& path) {
  struct stat st {};
  const std::string p = ToUtf8(path);
  if (::stat(p.c_str(), &st) != 0) return false;
  return ::chmod(p.c_str(), st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool RemoveFile(const String& path) { return ::unlink(ToUtf8(path).c_str()) == 0; }

}  // namespace dux
