// Path text rules shared by every layer: file-name parts, the one trailing-delimiter rule, the folder test
// and the check that a relative name stays inside its folder. Pure text, the same in both builds; a
// delimiter is '\' or '/', and ':' ends a drive.
#pragma once

#include <optional>
#include <vector>

#include "dux/text.h"

namespace dux {

// The part after the last ':', '\' or '/' (the whole text when there is none).
String FileNamePart(StringView path);
// The part up to and including the last ':', '\' or '/' (empty when there is none).
String FolderPart(StringView path);
// The path with its extension (from the last '.' after the last delimiter) replaced by `ext`.
String ChangeFileExt(StringView path, StringView ext);

// The folder with a trailing delimiter: a backslash, or a slash for a native path written with slashes
// only; a folder that ends in either stays as it is. An empty path stays empty: it names no folder, and
// "\" would be the root of the current drive.
String IncludeTrailingDelimiter(StringView folder);

// True when `folder` is `parent` or lies inside it, both taken with trailing delimiters, ignoring case.
// An empty parent contains nothing.
bool IsSameOrInsideFolder(StringView folder, StringView parent);

// True for a drive, share or file-system root ("C:\", "\\server\share\", "\\?\C:\", "/").
bool IsRootFolder(StringView folder);

// What a relative name may do with components of dots.
enum class TDotComponents {
  Refuse,   // ".", ".." and empty components are refused (package entry names)
  Resolve,  // "." and empty components are dropped, ".." climbs back, never above the folder (file lists)
};

// The components of a relative name that cannot leave the folder it is relative to; nothing for a name
// that is empty, begins with a delimiter, holds ':' (a drive or a stream) or NUL, climbs above the folder,
// has a component of only dots and blanks other than those `dots` resolves (Windows trims trailing dots
// and blanks, so "..." and ". ." name the parent), or has no components left. The components point into
// `name`.
std::optional<std::vector<StringView>> SafeRelativeParts(StringView name, TDotComponents dots);

}  // namespace dux
