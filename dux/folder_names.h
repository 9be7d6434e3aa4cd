// The text rules of the folder browser: where a path opens the tree, how it splits into the tree's levels,
// which names a folder may take and the name a new folder gets. Pure text, tested natively; the dialog
// that uses them is dux/win/folder_browser.h.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "dux/text.h"

namespace dux {

// The deepest folder of `folder` that `exists` says is there, without a trailing delimiter except for a
// drive root ("C:\"); empty when not even its root exists or the path has no root. The destination
// usually does not exist yet: the tree opens at its nearest existing parent.
String ExistingFolderOf(StringView folder, const std::function<bool(const String&)>& exists);

// A drive path as the tree's levels: the drive's root ("C:\") and the folder names below it. Nothing for
// a path that does not start with a drive ("\\server\share", a relative name).
struct TFolderLevels {
  String Root;
  std::vector<String> Names;
};
std::optional<TFolderLevels> SplitFolderPath(StringView path);

// `name` inside `folder`: "C:\" + "VORN" is "C:\VORN", "C:\Apps" + "VORN" is "C:\Apps\VORN".
String ChildFolderPath(StringView folder, StringView name);

// Whether a user's text can name a folder as it stands: not empty, none of \ / : * ? " < > | or control
// characters (a backslash would move the folder elsewhere), and no trailing dot or blank, which Windows
// drops silently so that the folder would differ from what the user sees.
bool IsValidFolderName(StringView name);

// `base` when `taken` says it is free, else "base (2)", "base (3)" ..., as Explorer numbers new folders.
// Raises EInvalidOperation when every number up to 9999 is taken.
String NewFolderName(StringView base, const std::function<bool(const String&)>& taken);

}  // namespace dux
