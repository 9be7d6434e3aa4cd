// Turning the calling thread's last Windows error into an exception.
#pragma once

#include <windows.h>

#include "dux/exception.h"
#include "dux/file_system.h"

namespace dux::win {

// Throws EOSError for `code` with the system's message, followed by `extra` on a new line when given.
[[noreturn]] inline void RaiseOSError(DWORD code, StringView extra = {}) {
  String message = SysErrorMessage(code);
  if (!extra.empty()) message += u"\r\n" + String(extra);
  throw EOSError(code, std::move(message));
}

// Throws EOSError for GetLastError(); a thread without an error still gets a message rather than "success".
[[noreturn]] inline void RaiseLastOSError(StringView extra = {}) {
  const DWORD code = GetLastError();
  RaiseOSError(code != ERROR_SUCCESS ? code : ERROR_GEN_FAILURE, extra);
}

// Casts between the system's UTF-16 strings and ours (wchar_t is 16-bit on Windows).
inline const wchar_t* W(const String& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline const wchar_t* W(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }
inline String FromW(const wchar_t* s) { return s ? String(reinterpret_cast<const char16_t*>(s)) : String(); }
inline String FromW(const wchar_t* s, size_t n) { return String(reinterpret_cast<const char16_t*>(s), n); }

}  // namespace dux::win
