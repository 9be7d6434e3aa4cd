/*
 * Backs a tree-view control that lists drives and their shown folders, and reads each item's
 * children from disk only when the item first expands. Each tree item's lParam points to a TNode
 * owned by nodes_; the TNode holds the name on disk and the Loaded and Created flags. NodeOf
 * recovers the node, and PathOf rebuilds a full path by walking the item's parents up to the drive
 * root. LoadDrives must run before SelectFolder can find a root. SelectFolder, CreateFolder and
 * the expand notification all go through Load, which fills an item at most once. Label editing is
 * allowed only on Created folders, and the end of an edit hands the typed name to Rename, which
 * moves the folder on disk before it updates the item.
 */
#include "dux/win/folder_tree.h"

#include <algorithm>

#include "dux/case_map.h"
#include "dux/exception.h"
#include "dux/file_system.h"
#include "dux/folder_names.h"
#include "dux/win/os_error.h"

namespace dux::win {
namespace {

constexpr TDUXColor kSelectedText = 0xFFFFFF;  // on the accent, as the check box's tick

// An empty removable drive must not make the system ask for a disk while the tree looks at it.
class TQuietDriveErrors {
 public:
  // Sets SEM_FAILCRITICALERRORS for this thread only and saves the previous mode in old_. The
  // destructor puts the previous mode back when the scope ends, even when an exception leaves it.
  TQuietDriveErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &old_); }
  ~TQuietDriveErrors() { SetThreadErrorMode(old_, nullptr); }
  // Not copyable: a copy would restore the saved mode a second time.
  TQuietDriveErrors(const TQuietDriveErrors&) = delete;
  TQuietDriveErrors& operator=(const TQuietDriveErrors&) = delete;

 private:
  DWORD old_ = 0;
};

// True only for directory entries that are neither hidden nor system, and are not the "." or ".."
// entries.
bool IsShownFolder(const WIN32_FIND_DATAW& entry) {
  if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
  return lstrcmpW(entry.cFileName, L".") != 0 && lstrcmpW(entry.cFileName, L"..") != 0;
}

// The folders the tree shows inside `folder`, at most `limit` of them, in the file system's order; none
// when the folder cannot be read (no access: the user sees it empty).
std::vector<String> ShownSubfolders(const String& folder, size_t limit = SIZE_MAX) {
  // Held for the whole enumeration, because FindNextFileW touches the drive as well as
  // FindFirstFileW.
  const TQuietDriveErrors quiet;
  std::vector<String> names;
  WIN32_FIND_DATAW entry;
  // The "*" pattern matches every entry. An invalid handle, such as a folder without access,
  // returns the empty list.
  const UniqueHFind find(FindFirstFileW(W(SystemPath(ChildFolderPath(folder, u"*"))), &entry));
  if (!find) return names;
  // The first entry is already in `entry`, hence the do-while. The loop stops once `limit` names
  // are gathered, so Load's probe with limit 1 stops reading after the first shown folder instead
  // of listing the whole folder.
  do {
    if (IsShownFolder(entry)) names.push_back(FromW(entry.cFileName));
  } while (names.size() < limit && FindNextFileW(find.get(), &entry));
  return names;
}

// "C:", or "System (C:)" for a fixed drive with a label; removable drives are not asked (a slow or empty
// drive would hold the dialog up).
String DriveText(const String& root) {
  // The first two characters of a root such as "C:\" give "C:".
  const String letter = root.substr(0, 2);
  const UINT type = GetDriveTypeW(W(root));
  // Only fixed and RAM drives are asked for a label; every other drive type shows just its letter.
  if (type != DRIVE_FIXED && type != DRIVE_RAMDISK) return letter;
  wchar_t label[MAX_PATH + 1] = {};
  const TQuietDriveErrors quiet;
  // A failed query or an empty label falls back to the letter; with the label "System" the result
  // is "System (C:)".
  if (!GetVolumeInformationW(W(root), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) || !label[0])
    return letter;
  return FromW(label) + u" (" + letter + u")";
}

}  // namespace

TDUXFolderTree::TDUXFolderTree(TDUXWindow& parent) : TDUXControl(parent) {
  // Registers the tree-view window class before CreateHandle asks for it.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  CreateHandle(WC_TREEVIEWW,
               WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                   TVS_SHOWSELALWAYS | TVS_EDITLABELS,
               0);
  // The subclass, id 1, carries `this` as its reference data, so SubclassProc can reach the skin;
  // a failure raises the system error.
  if (!SetWindowSubclass(Handle(), &SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this)))
    RaiseLastOSError(u"SetWindowSubclass");
  ApplyColors();
}

TDUXFolderTree::~TDUXFolderTree() {
  // The window outlives this part of the object by a moment: it must not call back into it.
  RemoveWindowSubclass(Handle(), &SubclassProc, 1);
}

// Throws when the control no longer knows the item or the item has no node pointer. nodes_ drops a
// node only when its insertion fails, so a pointer stored in an item stays valid for the tree
// object's life.
TDUXFolderTree::TNode& TDUXFolderTree::NodeOf(HTREEITEM item) const {
  TVITEMW data{};
  data.mask = TVIF_HANDLE | TVIF_PARAM;
  data.hItem = item;
  if (!TreeView_GetItem(Handle(), &data) || !data.lParam) throw EInvalidOperation(u"The folder tree lost an item");
  return *reinterpret_cast<TNode*>(data.lParam);
}

String TDUXFolderTree::PathOf(HTREEITEM item) const {
  std::vector<const String*> names;
  // Collects names from the item up to its drive, so the last entry is the root. `item` must not
  // be null, because names.back() needs at least one entry.
  for (HTREEITEM i = item; i; i = TreeView_GetParent(Handle(), i)) names.push_back(&NodeOf(i).Name);
  String path = *names.back();
  // Appends the remaining names from the top down: for {"Apps", "D:\"} the path starts as "D:\"
  // and becomes ChildFolderPath("D:\", "Apps").
  for (auto it = names.rbegin() + 1; it != names.rend(); ++it) path = ChildFolderPath(path, **it);
  return path;
}

HTREEITEM TDUXFolderTree::Insert(HTREEITEM parent, String name, StringView text, bool hasChildren) {
  // The node is stored before the item exists, because the item's lParam needs the node's address.
  nodes_.push_back(std::make_unique<TNode>(TNode{std::move(name)}));
  String caption(text);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  // An empty caption uses a literal empty string in place of the String's buffer. The control
  // copies the text, so `caption` can go when this returns.
  insert.item.pszText = caption.empty() ? const_cast<wchar_t*>(L"") : reinterpret_cast<wchar_t*>(caption.data());
  insert.item.lParam = reinterpret_cast<LPARAM>(nodes_.back().get());
  // A count of 1 shows an expand button before any children are read; Load clears it when the
  // folder turns out empty.
  insert.item.cChildren = hasChildren ? 1 : 0;
  const HTREEITEM item = TreeView_InsertItem(Handle(), &insert);
  if (!item) {
    // Removed again, so nodes_ holds no node without an item.
    nodes_.pop_back();
    throw EInvalidOperation(u"The folder tree refused the folder \"" + caption + u"\"");
  }
  return item;
}

void TDUXFolderTree::LoadDrives() {
  // Each root such as "C:\" takes three characters and a terminator, so 26 drives fill 104
  // characters, and the list's closing nul makes 105.
  wchar_t buffer[4 * 26 + 1] = {};
  const DWORD length = GetLogicalDriveStringsW(DWORD(std::size(buffer)), buffer);
  // Zero means failure. A length at or above the buffer size is the size that would be needed, so
  // both cases raise.
  if (length == 0 || length >= std::size(buffer)) RaiseLastOSError(u"GetLogicalDriveStrings");
  // The list is a series of nul-ended roots that ends with an empty string; each step skips one
  // root and its terminator.
  for (const wchar_t* root = buffer; *root; root += lstrlenW(root) + 1) {
    const String path = FromW(root);
    Insert(TVI_ROOT, path, DriveText(path), true);  // whether it has folders shows when it opens
  }
}

void TDUXFolderTree::Load(HTREEITEM item) {
  TNode& node = NodeOf(item);
  // Marked as loaded before reading, so a second expand or a SelectFolder pass never inserts the
  // same children again, even when reading finds nothing.
  if (node.Loaded) return;
  node.Loaded = true;
  const String path = PathOf(item);
  std::vector<String> names = ShownSubfolders(path);
  // Sorted with CompareText, the same comparison that CompareNodes gives SortChildren, so later
  // re-sorts keep this order.
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  // Each child is probed for one shown subfolder, so its expand button appears only when it has
  // one. This costs one directory read per child.
  for (const String& name : names) Insert(item, name, name, !ShownSubfolders(ChildFolderPath(path, name), 1).empty());
  // An empty or unreadable folder loses its expand button.
  if (names.empty()) SetHasChildren(item, false);
}

HTREEITEM TDUXFolderTree::FindChild(HTREEITEM parent, StringView name) const {
  for (HTREEITEM child = TreeView_GetChild(Handle(), parent); child; child = TreeView_GetNextSibling(Handle(), child)) {
    // Compared with node names, not captions: a drive's caption may be "System (C:)" while its
    // node name is the root.
    if (SameText(NodeOf(child).Name, name)) return child;
  }
  return nullptr;
}

int CALLBACK TDUXFolderTree::CompareNodes(LPARAM a, LPARAM b, LPARAM) {
  return CompareText(reinterpret_cast<const TNode*>(a)->Name, reinterpret_cast<const TNode*>(b)->Name);
}

void TDUXFolderTree::SortChildren(HTREEITEM parent) {
  TVSORTCB sort{parent, &CompareNodes, 0};
  // Passing FALSE sorts only the direct children of `parent`.
  TreeView_SortChildrenCB(Handle(), &sort, FALSE);
}

void TDUXFolderTree::SetHasChildren(HTREEITEM item, bool hasChildren) {
  TVITEMW data{};
  data.mask = TVIF_HANDLE | TVIF_CHILDREN;
  data.hItem = item;
  data.cChildren = hasChildren ? 1 : 0;
  // The mask names only TVIF_CHILDREN, so the item's text and node pointer stay as they are.
  TreeView_SetItem(Handle(), &data);
}

void TDUXFolderTree::Select(HTREEITEM item) {
  TreeView_SelectItem(Handle(), item);
  // Expands and scrolls as needed so the selected item is on screen.
  TreeView_EnsureVisible(Handle(), item);
}

bool TDUXFolderTree::SelectFolder(StringView folder) {
  const std::optional<TFolderLevels> levels = SplitFolderPath(folder);
  // A path that SplitFolderPath cannot split gives false and leaves the selection as it was.
  if (!levels) return false;
  // Drives are matched by their root, so LoadDrives must have run first.
  HTREEITEM item = FindChild(TVI_ROOT, levels->Root);
  if (!item) return false;
  for (const String& name : levels->Names) {
    // Items below a folder that was never opened do not exist yet, so each level is loaded before
    // its child is searched.
    Load(item);
    const HTREEITEM child = FindChild(item, name);
    if (!child) break;  // hidden, or gone since: its parent is as near as the tree gets
    // Expanding raises TVN_ITEMEXPANDING, whose Load call returns at once because the node is
    // already loaded.
    TreeView_Expand(Handle(), item, TVE_EXPAND);
    item = child;
  }
  Select(item);
  return true;
}

std::optional<String> TDUXFolderTree::SelectedFolder() const {
  const HTREEITEM item = TreeView_GetSelection(Handle());
  if (!item) return std::nullopt;
  return PathOf(item);
}

void TDUXFolderTree::CreateFolder(StringView baseName) {
  const HTREEITEM parent = TreeView_GetSelection(Handle());
  if (!parent) throw EInvalidOperation(u"No folder is selected");
  Load(parent);  // before the new folder exists, so that it is not listed twice
  const String parentPath = PathOf(parent);
  // Any existing entry, file or folder, counts as taken, because GetFileAttributesW succeeds for
  // both.
  const String name = NewFolderName(baseName, [&](const String& candidate) {
    return GetFileAttributesW(W(SystemPath(ChildFolderPath(parentPath, candidate)))) != INVALID_FILE_ATTRIBUTES;
  });
  const String path = ChildFolderPath(parentPath, name);
  // A failure raises with the new folder's path.
  if (!CreateDirectoryW(W(SystemPath(path)), nullptr)) RaiseLastOSError(path);
  // Inserted without an expand button, since the folder is empty.
  const HTREEITEM item = Insert(parent, name, name, false);
  // Marks the one kind of folder whose label may be edited.
  NodeOf(item).Created = true;
  // Insert appends at the end, so the parent's children are re-sorted to put the new folder in its
  // place by name.
  SortChildren(parent);
  // Load may have cleared the parent's button when the parent had no shown folders.
  SetHasChildren(parent, true);
  TreeView_Expand(Handle(), parent, TVE_EXPAND);
  Select(item);
  Focus();
  // Raises TVN_BEGINLABELEDIT, which OnNotify allows because the node is Created.
  TreeView_EditLabel(Handle(), item);
}

bool TDUXFolderTree::Editing() const { return TreeView_GetEditControl(Handle()) != nullptr; }

// The macro's flag means cancel, so keeping the text maps to FALSE.
void TDUXFolderTree::EndEditing(bool keep) { TreeView_EndEditLabelNow(Handle(), keep ? FALSE : TRUE); }

void TDUXFolderTree::Rename(HTREEITEM item, StringView name) {
  TNode& node = NodeOf(item);
  // An unchanged name does nothing, even for folders that were not made here.
  if (name == node.Name) return;
  // Folders this object did not create are refused with access denied before any path is built.
  if (!node.Created) RaiseOSError(ERROR_ACCESS_DENIED, PathOf(item));
  const String from = PathOf(item);
  const String to = ChildFolderPath(PathOf(TreeView_GetParent(Handle(), item)), name);
  if (!IsValidFolderName(name)) RaiseOSError(ERROR_INVALID_NAME, String(name));
  // The disk comes first: when MoveFileW fails, the node and the item keep the old name and the
  // error names the target.
  if (!MoveFileW(W(SystemPath(from)), W(SystemPath(to)))) RaiseLastOSError(to);
  node.Name = String(name);
  TVITEMW data{};
  data.mask = TVIF_HANDLE | TVIF_TEXT;
  data.hItem = item;
  // Points into node.Name; the control copies the text.
  data.pszText = reinterpret_cast<wchar_t*>(node.Name.data());
  TreeView_SetItem(Handle(), &data);
  // Re-sorted by node names, which already hold the new name.
  SortChildren(TreeView_GetParent(Handle(), item));
  TreeView_EnsureVisible(Handle(), item);
}

void TDUXFolderTree::Place(const RECT& rect, int dpi) {
  TDUXControl::Place(rect, dpi);
  // Indent and row height are set again on each placement, so they follow a DPI change.
  TreeView_SetIndent(Handle(), ScaleToDpi(19, dpi));
  TreeView_SetItemHeight(Handle(), ScaleToDpi(20, dpi));
}

bool TDUXFolderTree::OnNotify(const NMHDR& header, LRESULT& result) {
  result = 0;
  switch (header.code) {
    case TVN_ITEMEXPANDINGW: {
      const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
      // Only expansion loads; collapsing leaves the loaded children in place.
      if (change.action & TVE_EXPAND) Load(change.itemNew.hItem);
      return true;
    }
    case TVN_SELCHANGEDW:
      if (OnSelectionChange) OnSelectionChange();
      return true;
    case TVN_BEGINLABELEDITW: {
      // Refused before the editor opens (TRUE cancels) unless this opening made the folder: F2 or a slow
      // second click on "C:\Program Files" must not rename it.
      const auto& edit = reinterpret_cast<const NMTVDISPINFOW&>(header);
      result = !NodeOf(edit.item.hItem).Created;
      return true;
    }
    case TVN_ENDLABELEDITW: {
      // The item's text is set by Rename itself; FALSE keeps the tree from setting it again.
      const auto& edit = reinterpret_cast<const NMTVDISPINFOW&>(header);
      if (!edit.item.pszText) return true;  // the user cancelled
      try {
        // The catch keeps the exception from leaving the notification handler; a failed rename
        // reaches OnRenameFailed, and the item keeps its old text.
        Rename(edit.item.hItem, FromW(edit.item.pszText));
      } catch (const Exception& e) {
        if (OnRenameFailed) OnRenameFailed(e.Message());
      }
      return true;
    }
    case NM_CUSTOMDRAW: {
      // The const_cast is needed because the colours are returned by writing into the notification
      // structure.
      auto& draw = const_cast<NMTVCUSTOMDRAW&>(reinterpret_cast<const NMTVCUSTOMDRAW&>(header));
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
        // Asks for a notification for each item, which is where selected items are recoloured.
        result = CDRF_NOTIFYITEMDRAW;
      } else if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && (draw.nmcd.uItemState & CDIS_SELECTED)) {
        // The selection in the accent, also while the focus is elsewhere (the system's would be grey).
        draw.clrText = ToColorRef(kSelectedText);
        draw.clrTextBk = ToColorRef(Skin().Accent);
        // Clearing CDIS_SELECTED stops the control from painting its own selection colours over
        // the ones just set.
        draw.nmcd.uItemState &= ~CDIS_SELECTED;
        result = CDRF_DODEFAULT;
      }
      return true;
    }
    default: return false;
  }
}

void TDUXFolderTree::SkinChanged() {
  // The tree's own colours are set before the base class handles the skin change.
  ApplyColors();
  TDUXControl::SkinChanged();
}

void TDUXFolderTree::ApplyColors() {
  TreeView_SetBkColor(Handle(), ToColorRef(Skin().Content));
  TreeView_SetTextColor(Handle(), ToColorRef(Skin().ContentText));
  TreeView_SetLineColor(Handle(), ToColorRef(Skin().Border));
  using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  // Looked up once, on the first call. When the library or the function is missing, the theme is
  // left as it is.
  static const auto setWindowTheme =
      reinterpret_cast<SetWindowThemeFn>(reinterpret_cast<void*>(SystemFunction(L"uxtheme.dll", "SetWindowTheme")));
  if (setWindowTheme)
    setWindowTheme(Handle(), TDUXApplication::Instance().DarkMode() ? L"DarkMode_Explorer" : nullptr, nullptr);
}

LRESULT CALLBACK TDUXFolderTree::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR data) {
  // `data` is the `this` that the constructor passed to SetWindowSubclass.
  auto* self = reinterpret_cast<TDUXFolderTree*>(data);
  switch (message) {
    case WM_CTLCOLOREDIT: {
      // The label editor is the tree's child: it asks the tree, not the form, for its colours.
      const HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, ToColorRef(self->Skin().ContentText));
      SetBkColor(dc, ToColorRef(self->Skin().Content));
      // The application caches brushes, so each repaint reuses one brush per colour.
      return reinterpret_cast<LRESULT>(TDUXApplication::Instance().Brush(self->Skin().Content));
    }
    case WM_KEYDOWN:
      // F2 opens the editor on the selected item, where TVN_BEGINLABELEDIT still refuses folders
      // not made here. Returning 0 keeps the key from DefSubclassProc.
      if (wParam == VK_F2) {
        if (const HTREEITEM item = TreeView_GetSelection(window)) TreeView_EditLabel(window, item);
        return 0;
      }
      break;
    default: break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace dux::win
