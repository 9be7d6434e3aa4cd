#include "core/setup_destination.h"

#include <optional>
#include <vector>

#include "dux/case_map.h"

namespace setup {
namespace {

using dux::String;
using dux::StringView;

bool IsDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::vector<StringView> NonEmptyParts(StringView path) {
  std::vector<StringView> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsDelimiter(path[i])) continue;
    if (i > start) parts.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

// A full path as its root ("C:", "\\server\share") and the names below it, resolved as Windows resolves
// them: "." stays, ".." climbs (never above the root), trailing dots and blanks of a name go.
struct TFullPath {
  String Root;
  std::vector<String> Names;
};

std::optional<TFullPath> ParseFullPath(StringView path) {
  StringView rest = path;
  bool share = false;
  bool device = false;
  if (rest.size() >= 4 && IsDelimiter(rest[0]) && IsDelimiter(rest[1]) && (rest[2] == u'?' || rest[2] == u'.') &&
      IsDelimiter(rest[3])) {
    // "\\?\C:\x" and "\\.\C:\x" name C:\x, "\\?\UNC\server\share" names \\server\share.
    rest.remove_prefix(4);
    device = true;
    if (rest.size() >= 4 && dux::SameText(rest.substr(0, 3), u"UNC") && IsDelimiter(rest[3])) {
      rest.remove_prefix(4);
      share = true;
    }
  } else if (rest.size() >= 2 && IsDelimiter(rest[0]) && IsDelimiter(rest[1])) {
    rest.remove_prefix(2);
    share = true;
  }
  TFullPath full;
  std::vector<StringView> parts;
  if (share) {
    parts = NonEmptyParts(rest);
    if (parts.size() < 2) return std::nullopt;
    full.Root = u"\\\\" + String(parts[0]) + u"\\" + String(parts[1]);
    parts.erase(parts.begin(), parts.begin() + 2);
  } else if (rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == u':' && IsDelimiter(rest[2])) {
    full.Root = String(rest.substr(0, 2));
    parts = NonEmptyParts(rest.substr(3));
  } else if (device) {
    // Another device ("\\?\Volume{...}\"): its first name is its root.
    parts = NonEmptyParts(rest);
    if (parts.empty()) return std::nullopt;
    full.Root = String(parts[0]);
    parts.erase(parts.begin());
  } else {
    return std::nullopt;  // "VORN", "\VORN", "C:VORN": relative to the current folder or drive
  }
  for (StringView part : parts) {
    if (part == u".") continue;
    if (part == u"..") {
      if (!full.Names.empty()) full.Names.pop_back();
      continue;
    }
    const size_t end = part.find_last_not_of(u". ");
    if (end == StringView::npos) continue;  // only dots and blanks: nothing is left of the name
    full.Names.emplace_back(part.substr(0, end + 1));
  }
  return full;
}

bool SamePath(const TFullPath& a, const TFullPath& b) {
  if (!dux::SameText(a.Root, b.Root) || a.Names.size() != b.Names.size()) return false;
  for (size_t i = 0; i < a.Names.size(); ++i) {
    if (!dux::SameText(a.Names[i], b.Names[i])) return false;
  }
  return true;
}

}  // namespace

String DestinationProblem(StringView path, const TDestinationFolders& folders) {
  if (path.empty()) return {};
  const std::optional<TFullPath> full = ParseFullPath(path);
  if (!full) return kDestNotFullPath;
  if (full->Names.empty()) return kDestDriveRoot;
  for (const String* folder : {&folders.Windows, &folders.ProgramFiles, &folders.ProgramFilesX86, &folders.Profile,
                               &folders.Desktop, &folders.Documents}) {
    const std::optional<TFullPath> known = ParseFullPath(*folder);
    if (known && SamePath(*full, *known)) return kDestSystemFolder;
  }
  return {};
}

}  // namespace setup
