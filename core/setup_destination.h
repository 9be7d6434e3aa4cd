// Which paths cannot be an installation destination: a path that is not a full one (it would depend on
// the current folder or drive), a drive or share root, and the folders of Windows and of the user
// themselves. An uninstallation removes its destination folder, and an update backs up and replaces what
// it finds there, so such a folder would be emptied with the product. Folders inside them are fine.
// Portable: the program passes the machine's folders, tests a table of their own.
#pragma once

#include "dux/text.h"

namespace setup {

// The folders that cannot themselves be the destination, with or without a trailing backslash; an empty
// one refuses nothing.
struct TDestinationFolders {
  dux::String Windows;
  dux::String ProgramFiles;
  dux::String ProgramFilesX86;
  dux::String Profile;    // the user's profile folder
  dux::String Desktop;    // the user's desktop
  dux::String Documents;  // the user's documents
};

// The reasons, language keys of the same name in "PageSetup" (the page's validation text) and "Common"
// (the box of an /AUTO run, formatted with the path).
inline constexpr char16_t kDestNotFullPath[] = u"DestNotFullPath";
inline constexpr char16_t kDestDriveRoot[] = u"DestDriveRoot";
inline constexpr char16_t kDestSystemFolder[] = u"DestSystemFolder";

// The reason `path` is refused, or empty when it may be the destination (an empty path is no destination
// yet, and not refused here). Case and trailing backslashes do not count; "." and ".." components are
// resolved, and trailing dots and blanks of a name dropped, as Windows does before it opens a path.
dux::String DestinationProblem(dux::StringView path, const TDestinationFolders& folders);

}  // namespace setup
