/*
 * Converts between package entry names and relative filesystem paths; dux::SafeRelativeParts
 * splits names and decides refusals, with dot components refused.
 */
#include "tools/vornpack/entry_path.h"

#include "dux/path.h"

namespace vornpack {

std::optional<std::filesystem::path> EntryRelativePath(dux::StringView name) {
  const auto parts = dux::SafeRelativeParts(name, dux::TDotComponents::Refuse);
  if (!parts) return std::nullopt;
  std::filesystem::path out;
  for (const dux::StringView part : *parts) out /= std::filesystem::path(dux::String(part));
  return out;
}

dux::String EntryNameOf(const std::filesystem::path& relative) {
  dux::String name;
  // Path iteration yields one element per component, so "Skins/Dark/main.png" becomes
  // "Skins\Dark\main.png".
  for (const auto& component : relative) {
    if (!name.empty()) name += u'\\';
    name += component.u16string();
  }
  return name;
}

}  // namespace vornpack
