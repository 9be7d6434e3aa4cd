#include "dux/win/folder_browser.h"

#include <shlobj.h>

#include "dux/file_system.h"
#include "dux/path.h"
#include "dux/win/os_error.h"

namespace dux::win {
namespace {

struct TBrowseState {
  const TDUXFolderBrowserTexts* texts;
  String initial;
};

// The dialog has no captions of ours: they are set once it exists. Its one button that is neither OK nor
// Cancel makes a new folder.
BOOL CALLBACK CaptionNewFolderButton(HWND child, LPARAM lParam) {
  wchar_t className[16] = {};
  GetClassNameW(child, className, 16);
  const int id = GetDlgCtrlID(child);
  if (lstrcmpiW(className, L"Button") == 0 && id != IDOK && id != IDCANCEL)
    SetWindowTextW(child, W(reinterpret_cast<const TBrowseState*>(lParam)->texts->NewFolder));
  return TRUE;
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message != BFFM_INITIALIZED) return 0;
  const auto* state = reinterpret_cast<const TBrowseState*>(data);
  SendMessageW(dialog, BFFM_SETOKTEXT, 0, reinterpret_cast<LPARAM>(W(state->texts->Ok)));
  SetDlgItemTextW(dialog, IDCANCEL, W(state->texts->Cancel));
  EnumChildWindows(dialog, CaptionNewFolderButton, data);
  if (!state->initial.empty())
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(W(state->initial)));
  return 0;
}

// The destination usually does not exist yet: the tree opens at the deepest folder of it that does.
String ExistingFolderOf(StringView folder) {
  String path(folder);
  while (!path.empty()) {
    while (!path.empty() && path.back() == u'\\') path.pop_back();
    if (path.empty() || DirectoryExists(path)) break;
    path = FolderPart(path);
  }
  return path;
}

}  // namespace

std::optional<String> BrowseForFolder(HWND owner, const TDUXFolderBrowserTexts& texts, StringView initialFolder) {
  TBrowseState state{&texts, ExistingFolderOf(initialFolder)};
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = W(texts.Title);
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(&state);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  const bool found = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (!found) return std::nullopt;
  return FromW(path);
}

}  // namespace dux::win
