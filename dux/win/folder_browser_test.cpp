// The folder browser on a real folder tree under Wine, driven from another thread through window messages
// as a user's clicks and keys would drive it.
#include "dux/win/folder_browser.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>

#include "dux/folder_names.h"
#include "dux/win/controls.h"
#include "dux/win/os_error.h"
#include "tests/win/win_test_driver.h"

namespace dux::win {
namespace {

namespace fs = std::filesystem;
using namespace setup::test;

// The button's caption marks its mnemonic; the folders it makes are named without the marker.
const TDUXFolderBrowserTexts kTexts{u"Select the folder to install VORN into", u"&New Folder", u"OK", u"Cancel"};

// A fresh folder tree in the temporary folder, removed with everything in it.
class TempTree {
 public:
  TempTree() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = FromW(temp) + u"FolderBrowser" + IntToStr(GetCurrentProcessId());
    fs::remove_all(fs::path(path_));
    fs::create_directories(fs::path(path_));
  }
  ~TempTree() {
    std::error_code ignored;
    fs::remove_all(fs::path(path_), ignored);
  }
  // `name` inside the tree, made as a folder unless a file is asked for.
  String Make(StringView name, DWORD attributes = 0) const {
    const String path = ChildFolderPath(path_, name);
    fs::create_directories(fs::path(path));
    if (attributes) SetFileAttributesW(W(path), attributes);
    return path;
  }
  String Path(StringView name = {}) const { return name.empty() ? path_ : ChildFolderPath(path_, name); }

 private:
  String path_;
};

class OwnerForm : public TDUXForm {
 public:
  OwnerForm() { CreateForm(L"TDUXFolderBrowserTestOwner", u"Owner", 500, 360); }
};

// The dialog open over a form of its own thread, as the wizard's button opens it.
class OpenDialog {
 public:
  explicit OpenDialog(StringView initial)
      : result_(std::async(std::launch::async, [initial = String(initial), this] {
          OwnerForm owner;
          owner.Show();
          owner_ = owner.Handle();
          auto result = BrowseForFolder(owner.Handle(), kTexts, initial);
          ownerEnabledAfter_ = IsWindowEnabled(owner.Handle()) != FALSE;
          return result;
        })) {
    dialog_ = WaitForTopWindow({u"TDUXFolderBrowserDialog", {}, GetCurrentProcessId()});
  }
  ~OpenDialog() {
    // A failed check leaves no window behind.
    if (IsWindow(dialog_)) PostMessageW(dialog_, WM_CLOSE, 0, 0);
    if (result_.valid()) result_.wait();
  }
  HWND Dialog() const { return dialog_; }
  HWND Owner() const { return owner_; }
  // Whether the owner could be used again once the dialog had closed; known after Result.
  bool OwnerEnabledAfter() const { return ownerEnabledAfter_; }
  HWND Tree() const { return ChildWindows(dialog_, u"SysTreeView32").at(0); }
  std::optional<String> Result() {
    WaitForWindowGone(dialog_);
    return result_.get();
  }

 private:
  // Set by the dialog's thread; before the future, which starts that thread.
  std::atomic<HWND> owner_ = nullptr;
  std::atomic<bool> ownerEnabledAfter_ = false;
  std::future<std::optional<String>> result_;
  HWND dialog_ = nullptr;
};

// The tree's levels of a path: the drive as "C:", then the folders.
std::vector<String> Levels(StringView path) {
  const TFolderLevels levels = SplitFolderPath(path).value();
  std::vector<String> texts{levels.Root.substr(0, 2)};
  texts.insert(texts.end(), levels.Names.begin(), levels.Names.end());
  return texts;
}

// The selected item names the path's folder: its drive (by letter), then the folders' names.
void ExpectSelected(HWND tree, StringView path) {
  const std::vector<String> expected = Levels(path), selected = SelectedTreePath(tree);
  ASSERT_EQ(selected.size(), expected.size()) << ToUtf8(DescribeTreeItems(tree));
  EXPECT_TRUE(TreeItemMatches(selected[0], expected[0])) << ToUtf8(selected[0]);
  for (size_t i = 1; i < expected.size(); ++i) EXPECT_EQ(selected[i], expected[i]);
}

POINT Centre(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(FolderBrowser, ShowsItsCaptionsOverItsDisabledOwnerAtTheDeepestExistingFolder) {
  TempTree tree;
  tree.Make(u"Apps\\Old");
  OpenDialog open(tree.Path(u"Apps\\VORN\\Deeper"));  // the destination does not exist yet
  EXPECT_EQ(WindowText(open.Dialog()), kTexts.Title);
  EXPECT_NE(FindChildByText(open.Dialog(), kTexts.Title, u"Static"), nullptr);
  for (const String& caption : {kTexts.NewFolder, kTexts.Ok, kTexts.Cancel})
    EXPECT_NE(FindChildByText(open.Dialog(), caption, u"Button"), nullptr) << ToUtf8(caption);
  ExpectSelected(open.Tree(), tree.Path(u"Apps"));
  EXPECT_EQ(GetWindow(open.Dialog(), GW_OWNER), open.Owner());
  EXPECT_FALSE(IsWindowEnabled(open.Owner()));
  const POINT dialog = Centre(open.Dialog()), owner = Centre(open.Owner());
  EXPECT_LE(std::abs(dialog.x - owner.x), 1);
  EXPECT_LE(std::abs(dialog.y - owner.y), 1);
  ClickButton(open.Dialog(), kTexts.Cancel);
  EXPECT_EQ(open.Result(), std::nullopt);
  EXPECT_TRUE(open.OwnerEnabledAfter());
}

TEST(FolderBrowser, OkAndNewFolderWaitForASelection) {
  TempTree tree;
  OpenDialog open(tree.Path());
  const HWND ok = FindChildByText(open.Dialog(), kTexts.Ok),
             newFolder = FindChildByText(open.Dialog(), kTexts.NewFolder);
  EXPECT_TRUE(IsWindowEnabled(ok));
  SendMessageW(open.Tree(), TVM_SELECTITEM, TVGN_CARET, 0);  // the selection cleared
  ASSERT_TRUE(SelectedTreePath(open.Tree()).empty());
  EXPECT_FALSE(IsWindowEnabled(ok));
  EXPECT_FALSE(IsWindowEnabled(newFolder));
  SelectTreePath(open.Tree(), Levels(tree.Path()));
  EXPECT_TRUE(IsWindowEnabled(ok));
  EXPECT_TRUE(IsWindowEnabled(newFolder));
  Click(ok);
  EXPECT_EQ(open.Result(), tree.Path());
}

TEST(FolderBrowser, ListsOnlyShownFoldersSortedIgnoringCase) {
  TempTree tree;
  for (const char16_t* name : {u"media", u"Zeta", u"Apps", u"beta"}) tree.Make(name);
  tree.Make(u"Hidden", FILE_ATTRIBUTE_HIDDEN);
  tree.Make(u"System", FILE_ATTRIBUTE_SYSTEM);
  CloseHandle(CreateFileW(W(tree.Path(u"file.txt")), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  OpenDialog open(tree.Path());
  const HWND view = open.Tree();
  SelectTreePath(view, Levels(tree.Path(u"Apps")));  // opens the tree's folder
  std::vector<String> listed;
  const std::vector<TreeItem> items = TreeItems(view);
  const size_t depth = Levels(tree.Path()).size();
  for (const TreeItem& item : items) {
    if (item.level == int(depth)) listed.push_back(item.text);
  }
  EXPECT_EQ(listed, (std::vector<String>{u"Apps", u"beta", u"media", u"Zeta"})) << ToUtf8(DescribeTreeItems(view));
  ClickButton(open.Dialog(), kTexts.Cancel);
  open.Result();
}

// Each way out: what the dialog returns after the user selected `selected` (a folder of the tree, or its
// drive) and left it as `leave` does.
TEST(FolderBrowser, OkAndEnterReturnTheSelectedFolderEveryOtherWayOutNothing) {
  TempTree tree;
  tree.Make(u"Media\\Music");
  const String drive = tree.Path().substr(0, 3);
  const struct {
    const char* name;
    String selected;
    std::function<void(HWND dialog)> leave;
    std::optional<String> expected;
  } cases[] = {
      {"OK", tree.Path(u"Media"), [](HWND d) { ClickButton(d, kTexts.Ok); }, tree.Path(u"Media")},
      {"Enter", tree.Path(u"Media\\Music"), [](HWND d) { PressKey(d, VK_RETURN); }, tree.Path(u"Media\\Music")},
      {"OK on a drive", drive, [](HWND d) { ClickButton(d, kTexts.Ok); }, drive},
      {"Cancel", tree.Path(u"Media"), [](HWND d) { ClickButton(d, kTexts.Cancel); }, std::nullopt},
      {"Escape", tree.Path(u"Media"), [](HWND d) { PressKey(d, VK_ESCAPE); }, std::nullopt},
      {"close box", tree.Path(u"Media"), [](HWND d) { SendClose(d); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDialog open(tree.Path());
    SelectTreePath(open.Tree(), Levels(c.selected));
    c.leave(open.Dialog());
    EXPECT_EQ(open.Result(), c.expected);
  }
}

TEST(FolderBrowser, NewFolderIsNumberedRenamedThroughItsLabelAndAFailedRenameLosesNothing) {
  TempTree tree;
  OpenDialog open(tree.Path());
  const HWND dialog = open.Dialog();
  const auto labelEditor = [&] {
    const std::vector<HWND> edits = ChildWindows(open.Tree(), u"Edit");
    return edits.empty() ? nullptr : edits.front();
  };
  ClickButton(dialog, kTexts.NewFolder);
  EXPECT_TRUE(fs::is_directory(fs::path(tree.Path(u"New Folder"))));
  ExpectSelected(open.Tree(), tree.Path(u"New Folder"));
  ASSERT_NE(labelEditor(), nullptr);  // the name is being edited
  PressKey(dialog, VK_ESCAPE);        // ends the editing, not the dialog
  WaitUntil([&] { return labelEditor() == nullptr; }, u"the label editing to end");
  ASSERT_TRUE(IsWindow(dialog));

  SelectTreePath(open.Tree(), Levels(tree.Path()));
  ClickButton(dialog, kTexts.NewFolder);
  EXPECT_TRUE(fs::is_directory(fs::path(tree.Path(u"New Folder (2)"))));
  SetEditText(labelEditor(), u"Renamed");
  PressKey(dialog, VK_RETURN);  // ends the editing, not the dialog
  // The folder is renamed on disk first, then in the tree.
  WaitUntil(
      [&] {
        const std::vector<String> selected = SelectedTreePath(open.Tree());
        return !selected.empty() && selected.back() == u"Renamed";
      },
      u"the item to be renamed");
  ExpectSelected(open.Tree(), tree.Path(u"Renamed"));
  EXPECT_TRUE(fs::is_directory(fs::path(tree.Path(u"Renamed"))));
  EXPECT_FALSE(fs::exists(fs::path(tree.Path(u"New Folder (2)"))));

  // A name that is taken or that would move the folder elsewhere: the system says why, and every folder
  // stays as it was.
  SelectTreePath(open.Tree(), Levels(tree.Path()));
  ClickButton(dialog, kTexts.NewFolder);
  const struct {
    const char16_t* typed;
    DWORD reason;
  } refused[] = {{u"Renamed", ERROR_ALREADY_EXISTS}, {u"Renamed\\Inside", ERROR_INVALID_NAME}};
  for (const auto& r : refused) {
    SCOPED_TRACE(ToUtf8(r.typed));
    if (!labelEditor()) {  // F2 on the selected item, as the user starts the editing again
      const LPARAM item = SendMessageW(open.Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0);
      SendMessageW(open.Tree(), TVM_EDITLABELW, 0, item);
    }
    SetEditText(labelEditor(), r.typed);
    PressKey(dialog, VK_RETURN);
    const String shown = AnswerDialog(DialogSpec(kTexts.Title, GetCurrentProcessId()), IDOK);
    const String reason = SysErrorMessage(r.reason);
    EXPECT_EQ(shown.substr(0, reason.size()), reason);
    for (const char16_t* kept : {u"New Folder", u"New Folder (2)", u"Renamed"})
      EXPECT_TRUE(fs::is_directory(fs::path(tree.Path(kept)))) << ToUtf8(kept);
    EXPECT_FALSE(fs::exists(fs::path(tree.Path(u"Renamed\\Inside"))));
    ExpectSelected(open.Tree(), tree.Path(u"New Folder (2)"));
  }
  ClickButton(dialog, kTexts.Ok);
  EXPECT_EQ(open.Result(), tree.Path(u"New Folder (2)"));
}

TEST(FolderBrowser, OnlyAFolderMadeInThisOpeningCanBeRenamed) {
  TempTree tree;
  tree.Make(u"Common Files\\Shared");
  OpenDialog open(tree.Path(u"Common Files"));
  const HWND dialog = open.Dialog(), treeView = open.Tree();
  const auto labelEditor = [&] { return reinterpret_cast<HWND>(SendMessageW(treeView, TVM_GETEDITCONTROL, 0, 0)); };
  // F2 (the tree handles it itself, so the key is sent to it) and the tree's own request, which a slow
  // second click makes. Should an editor open, a new name is typed and confirmed, as a user would.
  const auto tryRename = [&](const char* how) {
    SCOPED_TRACE(how);
    const LPARAM item = SendMessageW(treeView, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (std::string(how) == "F2")
      SendMessageW(treeView, WM_KEYDOWN, VK_F2, 1);
    else
      SendMessageW(treeView, TVM_EDITLABELW, 0, item);
    const HWND editor = labelEditor();
    EXPECT_EQ(editor, nullptr) << "the label editor opened";
    if (editor) {
      SetEditText(editor, u"Renamed");
      PressKey(dialog, VK_RETURN);
      WaitUntil([&] { return labelEditor() == nullptr; }, u"the label editing to end");
    }
  };
  for (const char* how : {"F2", "edit request"}) tryRename(how);
  EXPECT_TRUE(fs::is_directory(fs::path(tree.Path(u"Common Files\\Shared"))));
  EXPECT_FALSE(fs::exists(fs::path(tree.Path(u"Renamed"))));
  ExpectSelected(treeView, tree.Path(u"Common Files"));

  // The positive control: the folder that New Folder made takes F2 and its new name.
  ClickButton(dialog, kTexts.NewFolder);
  WaitUntil([&] { return labelEditor() != nullptr; }, u"the new folder's label editor");
  PressKey(dialog, VK_ESCAPE);
  WaitUntil([&] { return labelEditor() == nullptr; }, u"the label editing to end");
  SendMessageW(treeView, WM_KEYDOWN, VK_F2, 1);
  ASSERT_NE(labelEditor(), nullptr);
  SetEditText(labelEditor(), u"Mine");
  PressKey(dialog, VK_RETURN);
  WaitUntil([&] { return fs::is_directory(fs::path(tree.Path(u"Common Files\\Mine"))); }, u"the new folder renamed");
  ClickButton(dialog, kTexts.Cancel);
  EXPECT_EQ(open.Result(), std::nullopt);
  EXPECT_TRUE(fs::is_directory(fs::path(tree.Path(u"Common Files\\Shared"))));
}

TEST(FolderBrowser, ANewFolderThatCannotBeMadeShowsTheSystemsReasonAndChangesNothing) {
  TempTree tree;
  const String gone = tree.Make(u"Gone");
  OpenDialog open(gone);
  fs::remove(fs::path(gone));  // removed behind the dialog's back
  ClickButton(open.Dialog(), kTexts.NewFolder);
  const String shown = AnswerDialog(DialogSpec(kTexts.Title, GetCurrentProcessId()), IDOK);
  const String reason = SysErrorMessage(ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(shown.substr(0, reason.size()), reason);
  ExpectSelected(open.Tree(), gone);
  EXPECT_TRUE(ChildWindows(open.Tree(), u"Edit").empty());
  ClickButton(open.Dialog(), kTexts.Cancel);
  EXPECT_EQ(open.Result(), std::nullopt);
}

}  // namespace
}  // namespace dux::win
