/*
 * Turns a drive path into its root and folder names and back, and checks or invents single folder
 * names. SplitFolderPath is the parser the rest builds on: ExistingFolderOf rebuilds each prefix
 * of the split path with ChildFolderPath and asks the caller's predicate, deepest first.
 * IsValidFolderName and NewFolderName work on one name and never look at a path.
 */
#include "dux/folder_names.h"

#include "dux/exception.h"

namespace dux {
namespace {

bool IsDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

std::optional<TFolderLevels> SplitFolderPath(StringView path) {
  if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != u':') return std::nullopt;
  if (path.size() > 2 && !IsDelimiter(path[2])) return std::nullopt;  // "C:VORN" is relative to C:'s folder
  // The root keeps the drive letter's case as typed and always ends in a backslash, so "D:" gives
  // the root "D:\".
  TFolderLevels levels{String(path.substr(0, 2)) + u"\\", {}};
  size_t start = 2;
  // The loop runs one past the end so that the last name is added without a trailing delimiter.
  // Runs of delimiters leave i == start and add nothing: "C:/a//b" gives Names {"a", "b"}.
  for (size_t i = 2; i <= path.size(); ++i) {
    if (i < path.size() && !IsDelimiter(path[i])) continue;
    if (i > start) levels.Names.emplace_back(path.substr(start, i - start));
    start = i + 1;
  }
  return levels;
}

String ChildFolderPath(StringView folder, StringView name) {
  String path(folder);
  if (!path.empty() && !IsDelimiter(path.back())) path += u'\\';
  return path + String(name);
}

String ExistingFolderOf(StringView folder, const std::function<bool(const String&)>& exists) {
  const std::optional<TFolderLevels> levels = SplitFolderPath(folder);
  if (!levels) return {};
  std::vector<String> paths{levels->Root};
  // Each prefix is built from the previous one, so paths[0] is the root and every later entry uses
  // backslashes only.
  for (const String& name : levels->Names) paths.push_back(ChildFolderPath(paths.back(), name));
  // Deepest first: the first existing prefix is the answer, and a root that fails gives empty.
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
    if (exists(*it)) return *it;
  }
  return {};
}

bool IsValidFolderName(StringView name) {
  if (name.empty() || name.back() == u'.' || name.back() == u' ') return false;
  for (const char16_t c : name) {
    if (c < 32 || StringView(u"\\/:*?\"<>|").find(c) != StringView::npos) return false;
  }
  return true;
}

String NewFolderName(StringView base, const std::function<bool(const String&)>& taken) {
  String name(base);
  // The bare base is the first candidate, and the loop stops at the first free name, so a gap left
  // by a removed folder is filled first.
  for (int number = 2; taken(name); ++number) {
    // The check runs before each numbered try, so "base (9999)" is the last name tried.
    if (number > 9999) throw EInvalidOperation(u"No free name for a new folder \"" + String(base) + u"\"");
    name = String(base) + u" (" + IntToStr(number) + u")";
  }
  return name;
}

}  // namespace dux
