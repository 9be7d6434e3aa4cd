// TDUXFolderTree: the folder browser's tree of drives and folders, a SysTreeView32 in the skin's colours.
// Folders load when their item first opens (only folders, neither hidden nor system ones, sorted ignoring
// case); a new folder is made under the selected one and may be renamed through its label. No other folder
// can be renamed: the browser runs elevated, and picking a folder must not change one that exists.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dux/win/controls.h"

namespace dux::win {

class TDUXFolderTree : public TDUXControl {
 public:
  explicit TDUXFolderTree(TDUXWindow& parent);
  ~TDUXFolderTree() override;
  bool HasCaption() const override { return false; }

  // One item per drive of the machine ("C:", or "Label (C:)" when the volume has a label).
  void LoadDrives();
  // Opens the tree down to `folder` (a drive path) and selects the deepest of its folders that the tree
  // shows; false when not even its drive is there (nothing is selected then).
  bool SelectFolder(StringView folder);
  // The selected folder's full path ("D:\" for a drive, "D:\Apps" below it); nothing when none is selected.
  std::optional<String> SelectedFolder() const;
  // Makes a folder named `baseName` (or "baseName (2)"...) under the selected one, selects it and starts
  // editing its label. Raises EOSError with the system's reason when the folder cannot be made.
  void CreateFolder(StringView baseName);
  bool Editing() const;
  // Ends the label editing, keeping (true) or dropping the typed name.
  void EndEditing(bool keep);

  // The selection changed.
  std::function<void()> OnSelectionChange;
  // A rename failed; the message says why. Told after the label editing has ended.
  std::function<void(const String& message)> OnRenameFailed;

  void Place(const RECT& rect, int dpi) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void SkinChanged() override;

 private:
  struct TNode {
    String Name;  // the folder's name on disk; a drive's root ("C:\")
    bool Loaded = false;
    bool Created = false;  // made by CreateFolder in this opening: the only folders whose label may be edited
  };

  TNode& NodeOf(HTREEITEM item) const;
  String PathOf(HTREEITEM item) const;
  HTREEITEM Insert(HTREEITEM parent, String name, StringView text, bool hasChildren);
  // Fills the item's children once, from disk.
  void Load(HTREEITEM item);
  HTREEITEM FindChild(HTREEITEM parent, StringView name) const;
  void SortChildren(HTREEITEM parent);
  void SetHasChildren(HTREEITEM item, bool hasChildren);
  void Select(HTREEITEM item);
  // Renames the item's folder on disk, then the item; raises EOSError with the system's reason.
  void Rename(HTREEITEM item, StringView name);
  void ApplyColors();
  // By the nodes' names, not the items' texts: a renamed item's text changes only after the sort.
  static int CALLBACK CompareNodes(LPARAM a, LPARAM b, LPARAM);
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  std::vector<std::unique_ptr<TNode>> nodes_;
};

}  // namespace dux::win
