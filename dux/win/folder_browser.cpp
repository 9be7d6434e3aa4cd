/*
 * Builds and runs the folder picker that BrowseForFolder opens. The constructor places a title,
 * the folder tree and three buttons by 96 DPI bounds, wires their handlers and then loads the
 * drives. ShowModal keeps the owner disabled while the form's message loop runs and returns
 * whatever Ok or Cancel left in result_. A failed rename is held in renameError_ and posted as
 * kShowRenameError, so its message box opens only after the tree's label editing has ended.
 */
#include "dux/win/folder_browser.h"

#include "dux/exception.h"
#include "dux/file_system.h"
#include "dux/folder_names.h"
#include "dux/mnemonic.h"
#include "dux/win/controls.h"
#include "dux/win/folder_tree.h"
#include "dux/win/message_dialog.h"

namespace dux::win {
namespace {

// At 96 DPI.
constexpr int kClientWidth = 420;
constexpr int kClientHeight = 440;
constexpr int kNewFolderId = 100;
constexpr UINT kShowRenameError = WM_APP + 1;

// The owner is usable again on every way out of the dialog, also when it fails.
class TOwnerDisabled {
 public:
  explicit TOwnerDisabled(HWND owner) : owner_(owner) {
    if (owner_) EnableWindow(owner_, FALSE);
  }
  ~TOwnerDisabled() {
    if (owner_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
  }
  TOwnerDisabled(const TOwnerDisabled&) = delete;
  TOwnerDisabled& operator=(const TOwnerDisabled&) = delete;

 private:
  HWND owner_;
};

}  // namespace

TDUXFolderBrowserDialog::TDUXFolderBrowserDialog(HWND owner, const TDUXFolderBrowserTexts& texts)
    : owner_(owner ? GetAncestor(owner, GA_ROOT) : nullptr), texts_(texts) {  // a page's form owns it
  CreateForm(kClassName, texts_.Title, kClientWidth, kClientHeight, owner_);
  auto& title = Adopt(std::make_unique<TDUXLabel>(*this, true));
  title.SetCaption(texts_.Title);
  title.SetBounds({12, 12, 408, 42});  // room for a second line in a longer language
  tree_ = &Adopt(std::make_unique<TDUXFolderTree>(*this));
  tree_->SetBounds({12, 46, 408, 390});
  newFolder_ = &Adopt(std::make_unique<TDUXButton>(*this, kNewFolderId, texts_.NewFolder));
  newFolder_->SetBounds({12, 402, 142, 428});
  ok_ = &Adopt(std::make_unique<TDUXButton>(*this, IDOK, texts_.Ok));
  ok_->SetBounds({224, 402, 312, 428});
  ok_->SetDefault(true);
  auto& cancel = Adopt(std::make_unique<TDUXButton>(*this, IDCANCEL, texts_.Cancel));
  cancel.SetBounds({320, 402, 408, 428});
  // SetDefault only changes the button's look (the accent frame), while the form's default id
  // decides what Enter triggers, so both are set.
  SetDefaultButton(IDOK);

  tree_->OnSelectionChange = [this] { UpdateButtons(); };
  tree_->OnRenameFailed = [this](const String& message) {
    renameError_ = message;
    // Posting defers the error box until the tree's handler has returned; HandleMessage shows it
    // then.
    PostMessageW(Handle(), kShowRenameError, 0, 0);
  };
  newFolder_->OnClick = [this] { CreateFolder(); };
  ok_->OnClick = [this] { Ok(); };
  cancel.OnClick = [this] { Cancel(); };
  LayoutControls();
  tree_->LoadDrives();
  // Run after LoadDrives, so OK and New Folder start enabled only if loading left a folder
  // selected.
  UpdateButtons();
}

TDUXFolderBrowserDialog::~TDUXFolderBrowserDialog() = default;

void TDUXFolderBrowserDialog::SelectInitialFolder(StringView folder) {
  tree_->SelectFolder(ExistingFolderOf(folder, [](const String& path) { return DirectoryExists(path); }));
  UpdateButtons();
}

std::optional<String> TDUXFolderBrowserDialog::ShowModal() {
  // The guard's destructor re-enables the owner on every way out of ShowModal, including an
  // exception from Run.
  const TOwnerDisabled disabled(owner_);
  // Cleared so that an earlier opening's answer is never returned.
  result_.reset();
  Show();
  tree_->Focus();
  TDUXApplication::Instance().Run(*this);
  return result_;
}

bool TDUXFolderBrowserDialog::CloseQuery() {
  // Before the window goes, so that the system activates the owner and not another program.
  if (owner_) EnableWindow(owner_, TRUE);
  return true;
}

LRESULT TDUXFolderBrowserDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kShowRenameError) {
    // The exchange empties renameError_ while showing it, so the next failure starts from an empty
    // message.
    ShowError(std::exchange(renameError_, {}));
    return 0;
  }
  return TDUXForm::HandleMessage(message, wParam, lParam);
}

void TDUXFolderBrowserDialog::Ok() {
  // Enter while a label is edited ends the editing, as Explorer does.
  if (tree_->Editing()) return tree_->EndEditing(true);
  result_ = tree_->SelectedFolder();
  // Without a selection, result_ stays empty and the dialog remains open.
  if (result_) Close();
}

void TDUXFolderBrowserDialog::Cancel() {
  if (tree_->Editing()) return tree_->EndEditing(false);
  result_.reset();
  Close();
}

void TDUXFolderBrowserDialog::CreateFolder() {
  try {
    // For example, "&New Folder" gives the name "New Folder".
    tree_->CreateFolder(WithoutMnemonics(texts_.NewFolder));  // the button's caption, as a name
  } catch (const EOSError& e) {
    ShowError(e.Message());
  }
}

void TDUXFolderBrowserDialog::UpdateButtons() {
  // New Folder needs a selection too, because the folder is made under the selected one.
  const bool selected = tree_->SelectedFolder().has_value();
  ok_->SetEnabled(selected);
  newFolder_->SetEnabled(selected);
}

void TDUXFolderBrowserDialog::ShowError(const String& message) {
  TDUXMessageDialog::Show(Handle(), message, texts_.Title, MB_OK | MB_ICONERROR);
}

std::optional<String> BrowseForFolder(HWND owner, const TDUXFolderBrowserTexts& texts, StringView initialFolder) {
  TDUXFolderBrowserDialog dialog(owner, texts);
  dialog.SelectInitialFolder(initialFolder);
  return dialog.ShowModal();
}

}  // namespace dux::win
