/*
 * XOR scrambling with a repeating key: Init stores the key's ANSI bytes and resets the position,
 * Apply continues from that position across calls, and KeyPreprocessor binds a fresh key into a
 * callable.
 */
#include "package/setup_key.h"

namespace setup {

void TSetupKey::Init(dux::StringView keyText) {
  const std::string bytes = dux::EncodeAnsi(keyText);
  Data.assign(bytes.begin(), bytes.end());
  Index = 0;
}

void TSetupKey::Apply(void* buffer, int64_t count) {
  if (Data.empty()) return;
  auto* p = static_cast<uint8_t*>(buffer);
  const auto size = int32_t(Data.size());
  int32_t index = Index;
  for (int64_t i = 0; i < count; ++i) {
    p[i] ^= Data[size_t(index)];
    if (++index == size) index = 0;
  }
  Index = index;
}

TPreprocessor KeyPreprocessor(dux::StringView keyText) {
  TSetupKey key;
  key.Init(keyText);
  // The lambda is mutable so that each call advances the Index of its own captured key.
  return [key](void* buffer, int64_t count) mutable { key.Apply(buffer, count); };
}

}  // namespace setup
