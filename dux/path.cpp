/*
 * Text-only path helpers that treat '\' and '/' alike. The name, folder and extension helpers also
 * stop at ':', while the root test and the relative-name check split paths into components.
 * IsSameOrInsideFolder gives both sides a trailing delimiter before a case-insensitive prefix
 * test, so a sibling that shares a prefix does not match.
 */
#include "dux/path.h"

#include "dux/case_map.h"

namespace dux {
namespace {

size_t LastDelimiter(StringView path) { return path.find_last_of(u":\\/"); }

bool IsDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

bool OnlyDotsAndBlanks(StringView part) { return part.find_first_not_of(u". ") == StringView::npos; }

// The non-empty components between delimiters.
std::vector<StringView> SplitPath(StringView path) {
  std::vector<StringView> parts;
  size_t start = 0;
  // i runs up to the size itself so that the last component is flushed.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsDelimiter(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

String FileNamePart(StringView path) {
  const size_t at = LastDelimiter(path);
  return String(at == StringView::npos ? path : path.substr(at + 1));
}

String FolderPart(StringView path) {
  const size_t at = LastDelimiter(path);
  return at == StringView::npos ? String() : String(path.substr(0, at + 1));
}

String ChangeFileExt(StringView path, StringView ext) {
  const size_t dot = path.find_last_of(u'.');
  const size_t delimiter = LastDelimiter(path);
  // A dot before the last delimiter belongs to a folder, as in "C:\a.b\Uninstall", which gets the
  // extension appended.
  const bool has_ext = dot != StringView::npos && (delimiter == StringView::npos || dot > delimiter);
  return String(has_ext ? path.substr(0, dot) : path) + String(ext);
}

String IncludeTrailingDelimiter(StringView folder) {
  String result(folder);
  if (result.empty() || IsDelimiter(result.back())) return result;
  // Slashes are kept only when the path has no backslash; "C:/P\x" gets a backslash.
  const bool slashes = folder.find(u'/') != StringView::npos && folder.find(u'\\') == StringView::npos;
  result += slashes ? u'/' : u'\\';
  return result;
}

bool IsSameOrInsideFolder(StringView folder, StringView parent) {
  // Trailing delimiters stop "Temp\" from being a prefix of "Temporary\".
  return !parent.empty() && StartsText(IncludeTrailingDelimiter(folder), IncludeTrailingDelimiter(parent));
}

bool IsRootFolder(StringView folder) {
  StringView rest = folder;
  bool share = false;
  // The UNC prefix must be tested before "\\?\", which it also starts with.
  if (rest.substr(0, 8) == u"\\\\?\\UNC\\") {
    rest.remove_prefix(8);
    share = true;
  } else if (rest.substr(0, 4) == u"\\\\?\\") {
    rest.remove_prefix(4);
  } else if (rest.size() >= 2 && IsDelimiter(rest[0]) && IsDelimiter(rest[1])) {
    share = true;
  }
  const std::vector<StringView> parts = SplitPath(rest);
  if (parts.empty()) return true;
  // For a share, the server and share names together form the root.
  if (share) return parts.size() <= 2;
  // One component of two characters ending in ':' is a drive root: "C:\" splits into {"C:"}.
  return parts.size() == 1 && parts[0].size() == 2 && parts[0][1] == u':';
}

std::optional<std::vector<StringView>> SafeRelativeParts(StringView name, TDotComponents dots) {
  if (name.empty() || IsDelimiter(name.front())) return std::nullopt;
  if (name.find_first_of(StringView(u":\0", 2)) != StringView::npos) return std::nullopt;
  const bool resolve = dots == TDotComponents::Resolve;
  std::vector<StringView> kept;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !IsDelimiter(name[i])) continue;
    const StringView part = name.substr(start, i - start);
    start = i + 1;
    // Under Resolve, empty pieces from doubled or trailing delimiters are dropped; under Refuse
    // they fail below.
    if (resolve && (part.empty() || part == u".")) continue;
    if (resolve && part == u"..") {
      // ".." with nothing kept would climb above the folder.
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
      continue;
    }
    // Any other component of only dots and blanks, such as "..." or ". .", is refused in both
    // modes.
    if (part.empty() || OnlyDotsAndBlanks(part)) return std::nullopt;
    kept.push_back(part);
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace dux
