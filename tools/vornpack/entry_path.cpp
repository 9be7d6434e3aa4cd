#include "tools/vornpack/entry_path.h"

namespace vornpack {
namespace {

bool OnlyDotsAndBlanks(dux::StringView component) {
  return component.find_first_not_of(u". ") == dux::StringView::npos;
}

}  // namespace

std::optional<std::filesystem::path> EntryRelativePath(dux::StringView name) {
  if (name.empty() || name.find_first_of(dux::StringView(u":\0", 2)) != dux::StringView::npos) return std::nullopt;
  std::filesystem::path out;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of(u"\\/", start);
    const dux::StringView component = name.substr(start, end == dux::StringView::npos ? end : end - start);
    if (component.empty() || OnlyDotsAndBlanks(component)) return std::nullopt;
    out /= std::filesystem::path(dux::String(component));
    if (end == dux::StringView::npos) return out;
    start = end + 1;
  }
}

dux::String EntryNameOf(const std::filesystem::path& relative) {
  dux::String name;
  for (const auto& component : relative) {
    if (!name.empty()) name += u'\\';
    name += component.u16string();
  }
  return name;
}

}  // namespace vornpack
