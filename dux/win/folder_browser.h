// The folder picker of the destination page: the system's folder tree, with the captions of the setup
// language instead of the system's.
#pragma once

#include <windows.h>

#include <optional>

#include "dux/text.h"

namespace dux::win {

struct TDUXFolderBrowserTexts {
  String Title;      // the line above the tree
  String NewFolder;  // the button that makes a folder under the selected one
  String Ok;
  String Cancel;
};

// Opens modally over `owner` with `initialFolder` (or its nearest existing parent) selected; the chosen
// folder, or nothing when the user cancelled.
std::optional<String> BrowseForFolder(HWND owner, const TDUXFolderBrowserTexts& texts, StringView initialFolder);

}  // namespace dux::win
