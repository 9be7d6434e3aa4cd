// Acting on the windows of another thread or process as a user would: find them, read them, press their
// buttons, type into their edits, choose in their combo boxes, answer their message boxes, close them.
//
// Everything goes through window messages, never through focus or input simulation: under Xvfb without a
// window manager no window becomes the foreground window. A button press is delivered without waiting for its
// handler to return (the handler may open a modal box), followed by a round trip that returns once the target
// thread has handled the press or entered a modal loop. Windows of the calling thread are handled
// synchronously by the system, so drive a window from another thread than the one that owns it.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "tests/win/test_process.h"

namespace setup::test {

// Which top-level windows to look for. Empty class and title match anything.
//
// A test looks only at the windows of the programs it started: `process_id` names the process under test,
// and the windows of the processes it started count as its own (a program that relaunched itself, the
// uninstaller's temporary copy). The chain is followed through process ids the system still reports, so a
// grandchild whose parent has ended is not found. A look-up without a process is refused unless the caller
// asks for `any_process`.
struct WindowSpec {
  String class_name;  // the registered class name, e.g. u"#32770"; compared ignoring case
  String title;       // the exact window text
  DWORD process_id = 0;
  bool any_process = false;
};

// A message box or another dialog: `class_name` "#32770" unless the caller names an in-house dialog class.
WindowSpec DialogSpec(StringView title, DWORD process_id, StringView class_name = u"#32770");

// Whether `process_id` is `ancestor` or was started by it, directly or through processes still known.
bool IsSameOrDescendantProcess(DWORD process_id, DWORD ancestor);

// Visible top-level windows that match, topmost first. Raises EDriverError for a spec without a process
// that does not ask for any process.
std::vector<HWND> FindTopWindows(const WindowSpec& spec);
HWND FindTopWindow(const WindowSpec& spec);  // nullptr when none
// Raises EDriverTimeout, listing the visible top-level windows, when none matches within `timeout`.
HWND WaitForTopWindow(const WindowSpec& spec, Timeout timeout = kDefaultTimeout);
// Raises EDriverTimeout when `window` still exists after `timeout`.
void WaitForWindowGone(HWND window, Timeout timeout = kDefaultTimeout);
// Waits until the window's text is `text`; raises EDriverTimeout naming the text it last showed.
void WaitForText(HWND window, StringView text, Timeout timeout = kDefaultTimeout);
// Polls `condition` until it holds; raises EDriverTimeout with `what` when it does not within `timeout`.
void WaitUntil(const std::function<bool()>& condition, StringView what, Timeout timeout = kDefaultTimeout);

// All descendants of `parent` (any visibility) in the system's order, optionally only those of one class.
std::vector<HWND> ChildWindows(HWND parent, StringView class_name = {});
// The first visible descendant whose text matches `caption` (ignoring case and '&' accelerator marks),
// optionally of one class; nullptr when none.
HWND FindChildByText(HWND parent, StringView caption, StringView class_name = {});
// The first descendant with control id `id`; nullptr when none.
HWND FindChildById(HWND parent, int id);

String WindowClass(HWND window);
// The window's text through WM_GETTEXT, which the system carries across processes.
String WindowText(HWND window);
DWORD WindowProcessId(HWND window);
// `caption` without '&' accelerator marks ("&&" stays one '&').
String StripAccelerators(StringView caption);
// One line per descendant: indentation, class, control id, quoted text, and "hidden", "disabled" and
// "checked" marks.
String DescribeWindowTree(HWND window);

// Presses a button (BM_CLICK). Raises EDriverError when it is gone, hidden or disabled, as a user could not
// press it either.
void Click(HWND button);
// Presses the visible descendant of `parent` captioned `caption`.
void ClickButton(HWND parent, StringView caption);
// Replaces an edit's text (WM_SETTEXT; a single-line edit tells its parent with EN_CHANGE, as for typing).
// Raises EDriverError when the edit is hidden, disabled or read-only.
void SetEditText(HWND edit, StringView text);
// The texts of a combo box's items (standard combo boxes and those that keep strings).
std::vector<String> ComboItems(HWND combo);
// Selects an item and tells the combo box's parent (CBN_SELCHANGE) as a user's choice would.
void SelectComboItem(HWND combo, int index);
// Selects the item with this text (ignoring case); raises EDriverError when there is none.
void SelectComboItem(HWND combo, StringView text);
// Asks a window to close (WM_CLOSE), as its close box would; does not wait for it to go.
void SendClose(HWND window);
// Presses a key (VK_ESCAPE, VK_RETURN...) as the keyboard delivers it: posted to the control that has the
// focus in the window's thread (the window itself when none), so the program's dialog manager sees it.
void PressKey(HWND window, UINT virtual_key);
// Tells the window that a system setting changed, as Windows tells every top-level window (the colour mode:
// "ImmersiveColorSet").
void SendSettingChange(HWND window, StringView area);
// Presses the title bar's close box (the system menu's Close command), which a window may have disabled.
void PressCloseBox(HWND window);

// The text a dialog shows the user: the texts of its visible static controls, one per line.
String DialogText(HWND dialog);
// Waits for the dialog, presses its button by caption or by control id (IDOK, IDYES...), waits for the dialog
// to go (and a modal dialog's owner to be enabled again), and returns the text the dialog showed. What the
// program does with the answer happens in its own time: wait for its effect (WaitForText) before checking it.
String AnswerDialog(const WindowSpec& dialog, StringView button_caption, Timeout timeout = kDefaultTimeout);
String AnswerDialog(const WindowSpec& dialog, int button_id, Timeout timeout = kDefaultTimeout);

}  // namespace setup::test
