// TDUXFolderBrowserDialog: the folder picker of the destination page. A modal window of ours over its
// owner, in the skin's colours and scaled to its DPI: the title, the tree of drives and folders
// (folder_tree.h), and New Folder, OK and Cancel, all captioned in the setup language.
#pragma once

#include <windows.h>

#include <optional>

#include "dux/text.h"
#include "dux/win/form.h"

namespace dux::win {

struct TDUXFolderBrowserTexts {
  String Title;      // the line above the tree and the window's caption
  String NewFolder;  // the button that makes a folder under the selected one, and that folder's name
  String Ok;
  String Cancel;
};

class TDUXButton;
class TDUXFolderTree;

class TDUXFolderBrowserDialog : public TDUXForm {
 public:
  // Test drivers find the window by this class.
  static constexpr wchar_t kClassName[] = L"TDUXFolderBrowserDialog";

  // Created hidden, centred on `owner`'s top-level window (on the screen when there is none).
  TDUXFolderBrowserDialog(HWND owner, const TDUXFolderBrowserTexts& texts);
  ~TDUXFolderBrowserDialog() override;

  // Selects `folder`, or the deepest of its parents that the tree shows (the destination usually does not
  // exist yet); nothing is selected for a path without an existing drive.
  void SelectInitialFolder(StringView folder);
  // Shows the window and returns when it has closed, its owner disabled meanwhile: the selected folder for
  // OK ("D:\" for a drive, "D:\Apps" below it), nothing for Cancel, Escape and the close box.
  std::optional<String> ShowModal();

 protected:
  bool CloseQuery() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Ok();
  void Cancel();
  void CreateFolder();
  void UpdateButtons();
  void ShowError(const String& message);

  HWND owner_;
  TDUXFolderBrowserTexts texts_;
  TDUXFolderTree* tree_ = nullptr;
  TDUXButton* newFolder_ = nullptr;
  TDUXButton* ok_ = nullptr;
  std::optional<String> result_;
  String renameError_;  // shown once the label editing that failed has ended
};

// Opens the dialog modally over `owner` with `initialFolder` (or its nearest existing parent) selected;
// the chosen folder, or nothing when the user cancelled.
std::optional<String> BrowseForFolder(HWND owner, const TDUXFolderBrowserTexts& texts, StringView initialFolder);

}  // namespace dux::win
