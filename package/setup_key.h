// The scrambling key of the packages: ten ASCII digits XORed over the compressed body.
#pragma once

#include <cstdint>
#include <vector>

#include "dux/text.h"
#include "package/lzma_stream.h"

#ifndef SETUP_PACKAGE_KEY
#error "SETUP_PACKAGE_KEY (ten ASCII digits) comes from the build; see the top CMakeLists.txt"
#endif

namespace setup {

// The program's key. It is a build setting so that no key text lives in the sources; the reader, the
// uninstaller's package writer and vornpack all take it from here.
inline constexpr char16_t kSetupPackageKey[] = u"" SETUP_PACKAGE_KEY;

struct TSetupKey {
  std::vector<uint8_t> Data;  // the key text in the ANSI code page
  int32_t Index = 0;          // position in Data of the next key byte

  void Init(dux::StringView keyText);
  // XORs the bytes with the key, continuing where the previous call stopped. An empty key changes nothing.
  void Apply(void* buffer, int64_t count);
};

// A preprocessor that owns a freshly initialised key and applies it to every buffer it is handed.
TPreprocessor KeyPreprocessor(dux::StringView keyText);

}  // namespace setup
