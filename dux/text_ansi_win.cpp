// On Windows the ANSI code page is the system's own.
#include <windows.h>

#include "dux/text.h"

namespace dux {

// Sizes the result in two passes: the call without a buffer returns the UTF-16 unit count, and the
// second call fills exactly that many. Empty input returns early because a zero length makes the
// call fail.
String DecodeAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  String out(size_t(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string EncodeAnsi(StringView text) {
  if (text.empty()) return {};
  auto* w = reinterpret_cast<const wchar_t*>(text.data());
  // Sized in two passes as above. Characters the code page lacks become the system's default
  // character.
  const int n = WideCharToMultiByte(CP_ACP, 0, w, int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w, int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace dux
