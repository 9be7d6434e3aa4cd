/*
 * Drives the SysTreeView32 controls of another process as a user would: reading their items,
 * opening them level by level, and selecting one. Every message goes through Send, which limits
 * each wait and raises EDriverTimeout. RemoteItemReader keeps one buffer in the tree's process: a
 * TVITEMW followed by room for its text. Each Read writes the request into that buffer, sends
 * TVM_GETITEMW and copies the answer back. TreeItems and SelectTreePath each create one reader and
 * use it for their whole walk. SelectTreePath expands each parent before it reads that parent's
 * children.
 */
#include "tests/win/tree_view_driver.h"

#include <commctrl.h>

#include "dux/case_map.h"
#include "dux/format.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "tests/win/window_driver.h"

namespace setup::test {
namespace {

// The longest time any single message may wait for an answer from the tree's thread.
constexpr UINT kReplyMs = 5000;
// Counts wchar_t, not bytes; it sizes both the remote text area and the local copy, so at most 519
// characters survive the forced terminator in Read.
constexpr int kTextCapacity = 520;  // characters; more than any folder name

// SendMessageTimeoutW returns zero both when the wait times out and when sending fails, so both
// cases raise EDriverTimeout; otherwise the message's own result is returned.
LRESULT Send(HWND tree, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(tree, message, wparam, lparam, SMTO_NORMAL, kReplyMs, &result)) {
    throw EDriverTimeout(dux::Format(u"Tree view \"%s\" did not answer within %d ms", {WindowText(tree), kReplyMs}));
  }
  return static_cast<LRESULT>(result);
}

// Returns nullptr when no item stands in `relation`, which ends the sibling loops in Collect and
// SelectTreePath.
HTREEITEM Next(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// An item and its text, read through memory of the tree's process.
class RemoteItemReader {
 public:
  // The process needs VM_OPERATION for VirtualAllocEx and VM_WRITE/VM_READ for the copies in Read.
  // A failure in either step raises here, before any message is sent.
  explicit RemoteItemReader(HWND tree) : tree_(tree) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(tree, &process_id);
    process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id));
    if (!process_) dux::win::RaiseLastOSError(u"OpenProcess of a tree view");
    buffer_ = VirtualAllocEx(process_.get(), nullptr, sizeof(TVITEMW) + kTextCapacity * sizeof(wchar_t),
                             MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!buffer_) dux::win::RaiseLastOSError(u"VirtualAllocEx for a tree view");
  }
  // Releases the remote buffer, which the tree's process would otherwise keep for its whole life.
  ~RemoteItemReader() { VirtualFreeEx(process_.get(), buffer_, 0, MEM_RELEASE); }
  RemoteItemReader(const RemoteItemReader&) = delete;
  RemoteItemReader& operator=(const RemoteItemReader&) = delete;

  // The request and its text area share one remote block, so one WriteProcessMemory and two reads
  // carry a whole item across.
  TreeItem Read(HTREEITEM handle) {
    auto* remote_text = reinterpret_cast<wchar_t*>(static_cast<char*>(buffer_) + sizeof(TVITEMW));
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_STATE;
    item.hItem = handle;
    item.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
    item.pszText = remote_text;
    item.cchTextMax = kTextCapacity;
    if (!WriteProcessMemory(process_.get(), buffer_, &item, sizeof(item), nullptr))
      dux::win::RaiseLastOSError(u"WriteProcessMemory");
    // TVM_GETITEMW answers FALSE for a handle that is no longer an item, for example after a lazy
    // tree has rebuilt a level.
    if (!Send(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer_)))
      throw EDriverError(u"The tree view has no such item any more");
    wchar_t text[kTextCapacity] = {};
    if (!ReadProcessMemory(process_.get(), buffer_, &item, sizeof(item), nullptr) ||
        !ReadProcessMemory(process_.get(), remote_text, text, sizeof(text), nullptr))
      dux::win::RaiseLastOSError(u"ReadProcessMemory");
    // Forces a terminator even when the text filled all 520 slots.
    text[kTextCapacity - 1] = L'\0';
    // A tree that keeps its own text buffer answers with a pointer to it rather than filling ours.
    if (item.pszText != remote_text) {
      // One character less is read here, so the terminator written above stays in place.
      if (!ReadProcessMemory(process_.get(), item.pszText, text, sizeof(text) - sizeof(wchar_t), nullptr))
        dux::win::RaiseLastOSError(u"ReadProcessMemory");
    }
    // Level 0 is only a placeholder; Collect sets the real depth.
    return TreeItem{dux::win::FromW(text), 0, (item.state & TVIS_SELECTED) != 0, (item.state & TVIS_EXPANDED) != 0};
  }

 private:
  HWND tree_;
  dux::win::UniqueHandle process_;
  void* buffer_ = nullptr;
};

// Each item is added before its children, so the order is depth first in pre-order. Children come
// from TVGN_CHILD at level + 1, and only items the tree already holds are visited.
void Collect(HWND tree, RemoteItemReader& reader, HTREEITEM first, int level, std::vector<TreeItem>& items) {
  for (HTREEITEM item = first; item; item = Next(tree, item, TVGN_NEXT)) {
    TreeItem read = reader.Read(item);
    read.level = level;
    items.push_back(read);
    Collect(tree, reader, Next(tree, item, TVGN_CHILD), level + 1, items);
  }
}

// Every window from the tree up to the desktop must be visible and enabled, since a modal box
// disables its owner and everything inside it.
void RequireUsableTree(HWND tree) {
  if (!IsWindow(tree)) throw EDriverError(u"The tree view is gone");
  for (HWND w = tree; w && w != GetDesktopWindow(); w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowVisible(w) || !IsWindowEnabled(w))
      throw EDriverError(u"The tree view is hidden or in a disabled window: " + DescribeWindowTree(w));
  }
}

}  // namespace

// A nullptr item with TVGN_ROOT gives the first root; the other roots are its TVGN_NEXT siblings.
std::vector<TreeItem> TreeItems(HWND tree) {
  RemoteItemReader reader(tree);
  std::vector<TreeItem> items;
  Collect(tree, reader, Next(tree, nullptr, TVGN_ROOT), 0, items);
  return items;
}

// An item at level 2 named users that is selected prints as four blanks, "users", then selected.
String DescribeTreeItems(HWND tree) {
  String out;
  for (const TreeItem& item : TreeItems(tree)) {
    if (!out.empty()) out += u"\n";
    out += String(size_t(item.level) * 2, u' ') + u"\"" + item.text + u"\"";
    if (item.selected) out += u" selected";
    if (item.expanded) out += u" expanded";
  }
  return out;
}

// Example: text "System (C:)" (11 characters) and level "C:" give the label "(C:)" (4); substr(7)
// is "(C:)", so it matches.
bool TreeItemMatches(StringView text, StringView level) {
  if (dux::SameText(text, level)) return true;
  const String label = u"(" + String(level) + u")";
  return text.size() >= label.size() && dux::SameText(text.substr(text.size() - label.size()), label);
}

// `there` gathers the texts read at the current level for the error message. The search stops at
// the first match, so on success `found` ends as the last level's item.
void SelectTreePath(HWND tree, const std::vector<String>& path) {
  if (path.empty()) throw EDriverError(u"No tree item named");
  RequireUsableTree(tree);
  RemoteItemReader reader(tree);
  HTREEITEM parent = nullptr;
  HTREEITEM found = nullptr;
  for (const String& level : path) {
    // A user opens the item to see what is inside: a lazy tree loads it now.
    if (parent) Send(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    found = nullptr;
    String there;
    for (HTREEITEM item = parent ? Next(tree, parent, TVGN_CHILD) : Next(tree, nullptr, TVGN_ROOT); item && !found;
         item = Next(tree, item, TVGN_NEXT)) {
      const String text = reader.Read(item).text;
      if (TreeItemMatches(text, level)) found = item;
      there += u" \"" + text + u"\"";
    }
    if (!found) throw EDriverError(dux::Format(u"The tree has no item \"%s\" there; items:%s", {level, there}));
    parent = found;
  }
  // TVM_SELECTITEM with TVGN_CARET answers FALSE when the tree did not move its selection there.
  if (!Send(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found)))
    throw EDriverError(u"The tree view did not select \"" + path.back() + u"\"");
  // Scrolls the item into view; its result is not checked.
  Send(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
}

// Starts at the caret item and climbs through TVGN_PARENT, inserting at the front so the root
// comes first; with no caret item the loop never runs.
std::vector<String> SelectedTreePath(HWND tree) {
  RemoteItemReader reader(tree);
  std::vector<String> path;
  for (HTREEITEM item = Next(tree, nullptr, TVGN_CARET); item; item = Next(tree, item, TVGN_PARENT))
    path.insert(path.begin(), reader.Read(item).text);
  return path;
}

}  // namespace setup::test
