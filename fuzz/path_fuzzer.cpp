// Relative names come from outside (package entries, Uninstall.ini): whatever SafeRelativeParts accepts
// must stay inside the folder, under both rules.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dux/path.h"
#include "dux/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const dux::String name = dux::DecodeUtf16LE(std::string_view(reinterpret_cast<const char*>(data), size));
  // A name refused under one dot rule is skipped; it is still checked under the other.
  for (const auto dots : {dux::TDotComponents::Refuse, dux::TDotComponents::Resolve}) {
    const auto parts = dux::SafeRelativeParts(name, dots);
    if (!parts) continue;
    if (parts->empty()) __builtin_trap();
    dux::String path = u"C:\\Folder\\";
    for (const dux::StringView part : *parts) {
      // A part of only dots and blanks, such as "..", could name the folder itself or its parent.
      if (part.empty() || part.find_first_not_of(u". ") == dux::StringView::npos) __builtin_trap();
      // The length 4 keeps the NUL in the set of refused characters.
      if (part.find_first_of(dux::StringView(u":\\/\0", 4)) != dux::StringView::npos) __builtin_trap();
      path += dux::String(part) + u"\\";
    }
    if (!dux::IsSameOrInsideFolder(path, u"C:\\Folder")) __builtin_trap();
  }
  return 0;
}
