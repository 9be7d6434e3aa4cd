// Acting on the tree views (SysTreeView32) of another thread or process as a user would: read their items,
// open them level by level and select one. The items' texts cross into this process through a buffer in
// the target process, since the system carries no tree-view message's pointers across processes.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/win/test_process.h"

namespace setup::test {

struct TreeItem {
  String text;
  int level = 0;  // 0 for the roots
  bool selected = false;
  bool expanded = false;
};

// The items the tree holds now, depth first (a tree that loads lazily holds only what was opened).
std::vector<TreeItem> TreeItems(HWND tree);
// One line per item: two blanks per level, the quoted text, and the marks "selected" and "expanded".
String DescribeTreeItems(HWND tree);

// Whether an item's text names `level`: the same text ignoring case, or a label that ends in "(level)"
// ("System (C:)" for "C:").
bool TreeItemMatches(StringView text, StringView level);
// Opens the tree level by level along `path` (one text per level, matched by TreeItemMatches) and selects
// the last, as a user's clicks would: the tree tells its parent of each opening and of the selection.
// Raises EDriverError, listing the items that are there, when a level has no such item, or when the tree
// is hidden or disabled.
void SelectTreePath(HWND tree, const std::vector<String>& path);
// The texts from a root down to the selected item; empty when nothing is selected.
std::vector<String> SelectedTreePath(HWND tree);

}  // namespace setup::test
