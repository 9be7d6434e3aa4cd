#include "tests/win/window_driver.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <thread>
#include <unordered_map>

#include "dux/case_map.h"
#include "dux/format.h"
#include "dux/mnemonic.h"
#include "dux/win/os_error.h"

namespace setup::test {

using dux::Format;
using dux::win::FromW;
using dux::win::W;

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kReplyMs = 5000;  // how long a window may take to answer one message
constexpr Timeout kPollInterval{50};

// The window's text, or nothing when it does not answer; for descriptions in error messages.
String TryWindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kReplyMs, &length)) return {};
  std::wstring buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_NORMAL,
                           kReplyMs, &copied)) {
    return {};
  }
  return FromW(buffer.c_str(), std::min<size_t>(copied, length));
}

String Describe(HWND window) { return Format(u"\"%s\" \"%s\"", {WindowClass(window), TryWindowText(window)}); }

String DescribeSpec(const WindowSpec& spec) {
  String text = u"window";
  if (!spec.class_name.empty()) text += u" of class \"" + spec.class_name + u"\"";
  if (!spec.title.empty()) text += u" titled \"" + spec.title + u"\"";
  if (spec.process_id) text += Format(u" of process %d or a process it started", {spec.process_id});
  return text;
}

LRESULT SendOrFail(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, kReplyMs, &result)) {
    if (!IsWindow(window)) throw EDriverError(u"The window is gone");
    throw EDriverTimeout(Format(u"Window %s did not answer within %d ms", {Describe(window), kReplyMs}));
  }
  return static_cast<LRESULT>(result);
}

// Returns once the window's thread has handled everything sent to it before, or has entered a modal loop
// (which dispatches sent messages). A window that goes away in the meantime needs no more waiting; asking in
// short rounds notices that, since Wine answers a message to a destroyed window only after a long while.
void Sync(HWND window) {
  const auto deadline = Clock::now() + Timeout(kReplyMs);
  DWORD_PTR ignored = 0;
  while (IsWindow(window) && Clock::now() < deadline) {
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 100, &ignored)) return;
  }
}

// A user can use a control only when it and every window it sits in are shown and enabled; a modal box
// disables its owner, and so every control of the owner.
void RequireUsable(HWND control, StringView what) {
  if (!IsWindow(control)) throw EDriverError(String(what) + u" is gone");
  if (!IsWindowVisible(control)) throw EDriverError(String(what) + u" " + Describe(control) + u" is hidden");
  const HWND desktop = GetDesktopWindow();
  for (HWND w = control; w && w != desktop; w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowEnabled(w)) {
      throw EDriverError(String(what) + u" " + Describe(control) +
                         (w == control ? u" is disabled" : u" is in a disabled window " + Describe(w)));
    }
  }
}

// Every process's parent, as one snapshot.
std::unordered_map<DWORD, DWORD> ParentProcesses() {
  std::unordered_map<DWORD, DWORD> parents;
  dux::win::UniqueHFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));  // INVALID_HANDLE_VALUE on failure
  if (!snapshot) return parents;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    parents[entry.th32ProcessID] = entry.th32ParentProcessID;
  }
  return parents;
}

bool IsSameOrDescendant(DWORD process_id, DWORD ancestor, const std::unordered_map<DWORD, DWORD>& parents) {
  // The depth bound guards against a cycle through a reused process id.
  for (int depth = 0; depth < 64 && process_id; ++depth) {
    if (process_id == ancestor) return true;
    const auto parent = parents.find(process_id);
    if (parent == parents.end() || parent->second == process_id) return false;
    process_id = parent->second;
  }
  return false;
}

// For error messages: every visible top-level window, whoever owns it.
String VisibleTopWindows() {
  String list;
  for (HWND w : FindTopWindows({{}, {}, 0, true})) {
    list += Format(u"\r\n  %s, process %d", {Describe(w), WindowProcessId(w)});
  }
  return list.empty() ? u" none" : list;
}

}  // namespace

WindowSpec DialogSpec(StringView title, DWORD process_id, StringView class_name) {
  return WindowSpec{String(class_name), String(title), process_id};
}

bool IsSameOrDescendantProcess(DWORD process_id, DWORD ancestor) {
  return IsSameOrDescendant(process_id, ancestor, ParentProcesses());
}

std::vector<HWND> FindTopWindows(const WindowSpec& spec) {
  if (!spec.process_id && !spec.any_process) {
    throw EDriverError(u"Name the process whose windows to look for, or ask for any process");
  }
  std::vector<HWND> all;
  EnumWindows(
      [](HWND w, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  const auto parents = spec.process_id ? ParentProcesses() : std::unordered_map<DWORD, DWORD>{};
  std::vector<HWND> found;
  for (HWND w : all) {
    if (!IsWindowVisible(w)) continue;
    if (spec.process_id && !IsSameOrDescendant(WindowProcessId(w), spec.process_id, parents)) continue;
    if (!spec.class_name.empty() && !dux::SameText(WindowClass(w), spec.class_name)) continue;
    if (!spec.title.empty() && TryWindowText(w) != spec.title) continue;
    found.push_back(w);
  }
  return found;
}

HWND FindTopWindow(const WindowSpec& spec) {
  const std::vector<HWND> found = FindTopWindows(spec);
  return found.empty() ? nullptr : found.front();
}

HWND WaitForTopWindow(const WindowSpec& spec, Timeout timeout) {
  HWND found = nullptr;
  const auto deadline = Clock::now() + timeout;
  while (!(found = FindTopWindow(spec))) {
    if (Clock::now() >= deadline) {
      throw EDriverTimeout(Format(u"No %s appeared within %d ms; visible windows:%s",
                                  {DescribeSpec(spec), timeout.count(), VisibleTopWindows()}));
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return found;
}

void WaitForWindowGone(HWND window, Timeout timeout) {
  const String description = Describe(window);
  WaitUntil([window] { return !IsWindow(window); }, u"window " + description + u" to close", timeout);
}

void WaitUntil(const std::function<bool()>& condition, StringView what, Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) {
      throw EDriverTimeout(Format(u"Waited %d ms for %s in vain", {timeout.count(), what}));
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

void WaitForText(HWND window, StringView text, Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  String seen;
  while ((seen = WindowText(window)) != text) {
    if (Clock::now() >= deadline) {
      throw EDriverTimeout(Format(u"Waited %d ms for %s to show \"%s\" in vain; it shows \"%s\"",
                                  {timeout.count(), Describe(window), text, seen}));
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::vector<HWND> ChildWindows(HWND parent, StringView class_name) {
  std::vector<HWND> all;
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  if (class_name.empty()) return all;
  std::vector<HWND> found;
  for (HWND w : all) {
    if (dux::SameText(WindowClass(w), class_name)) found.push_back(w);
  }
  return found;
}

HWND FindChildByText(HWND parent, StringView caption, StringView class_name) {
  const String wanted = StripAccelerators(caption);
  for (HWND w : ChildWindows(parent, class_name)) {
    if (IsWindowVisible(w) && dux::SameText(StripAccelerators(TryWindowText(w)), wanted)) return w;
  }
  return nullptr;
}

HWND FindChildById(HWND parent, int id) {
  HWND hidden = nullptr;
  for (HWND w : ChildWindows(parent)) {
    if (GetDlgCtrlID(w) != id) continue;
    if (IsWindowVisible(w)) return w;
    if (!hidden) hidden = w;
  }
  return hidden;
}

String WindowClass(HWND window) {
  wchar_t name[256];
  const int n = GetClassNameW(window, name, 256);
  return n > 0 ? FromW(name, n) : String();
}

String WindowText(HWND window) {
  const auto length = static_cast<size_t>(SendOrFail(window, WM_GETTEXTLENGTH, 0, 0));
  // One more than the length, plus room in case the text grows between the two messages.
  std::wstring buffer(length + 256, L'\0');
  const auto copied =
      static_cast<size_t>(SendOrFail(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())));
  return FromW(buffer.c_str(), std::min(copied, buffer.size() - 1));
}

DWORD WindowProcessId(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

String StripAccelerators(StringView caption) { return dux::WithoutMnemonics(caption); }

String DescribeWindowTree(HWND window) {
  String out = Describe(window);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof(gui);
  const HWND focus = GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui) ? gui.hwndFocus : nullptr;
  for (HWND w : ChildWindows(window)) {
    String indent = u"\r\n";
    for (HWND p = GetParent(w); p && p != window; p = GetParent(p)) indent += u"  ";
    // Buttons and labels as they read, without their mnemonic markers.
    const String cls = WindowClass(w);
    const bool captioned = dux::SameText(cls, u"Button") || dux::SameText(cls, u"Static");
    const String text = captioned ? StripAccelerators(TryWindowText(w)) : TryWindowText(w);
    out += Format(u"%s  \"%s\" \"%s\" id %d", {indent, cls, text, GetDlgCtrlID(w)});
    if (!IsWindowVisible(w)) out += u" hidden";
    if (!IsWindowEnabled(w)) out += u" disabled";
    // Check boxes and radio buttons tell their state; other buttons answer unchecked.
    if (dux::SameText(WindowClass(w), u"Button") && SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED)
      out += u" checked";
    if (w == focus) out += u" focused";
    // A progress bar tells where it stands.
    if (dux::SameText(cls, u"msctls_progress32")) out += Format(u" at %d", {int(SendMessageW(w, PBM_GETPOS, 0, 0))});
    // A combo box tells the item it shows.
    if (dux::SameText(cls, u"ComboBoxEx32") || dux::SameText(cls, u"ComboBox")) {
      const LRESULT current = SendMessageW(w, CB_GETCURSEL, 0, 0);
      const std::vector<String> items = current >= 0 ? ComboItems(w) : std::vector<String>();
      if (current >= 0 && size_t(current) < items.size()) out += u" shows \"" + items[size_t(current)] + u"\"";
    }
  }
  return out;
}

void Click(HWND button) {
  RequireUsable(button, u"Button");
  // Not SendMessage: the handler may open a modal box and would not return until someone closes it.
  if (!SendNotifyMessageW(button, BM_CLICK, 0, 0)) dux::win::RaiseLastOSError(u"BM_CLICK");
  Sync(GetAncestor(button, GA_ROOT));
}

void ClickButton(HWND parent, StringView caption) {
  HWND button = FindChildByText(parent, caption);
  if (!button) {
    throw EDriverError(Format(u"No visible button \"%s\" in %s", {caption, DescribeWindowTree(parent)}));
  }
  Click(button);
}

void SetEditText(HWND edit, StringView text) {
  RequireUsable(edit, u"Edit");
  const String cls = WindowClass(edit);
  const bool is_edit = dux::SameText(cls, u"Edit") || dux::SameText(cls.substr(0, 8), u"RichEdit");
  if (is_edit && (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY)) {
    throw EDriverError(u"Edit " + Describe(edit) + u" is read-only");
  }
  const String value(text);
  if (!SendOrFail(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(W(value)))) {
    throw EDriverError(u"Edit " + Describe(edit) + u" refused the text \"" + value + u"\"");
  }
  Sync(GetAncestor(edit, GA_ROOT));
}

std::vector<String> ComboItems(HWND combo) {
  const auto count = SendOrFail(combo, CB_GETCOUNT, 0, 0);
  std::vector<String> items;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendOrFail(combo, CB_GETLBTEXTLEN, i, 0);
    if (length == CB_ERR) {
      items.emplace_back();
      continue;
    }
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendOrFail(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
    items.push_back(copied == CB_ERR ? String() : FromW(buffer.c_str(), static_cast<size_t>(copied)));
  }
  return items;
}

void SelectComboItem(HWND combo, int index) {
  RequireUsable(combo, u"Combo box");
  const auto count = SendOrFail(combo, CB_GETCOUNT, 0, 0);
  if (index < 0 || index >= count) {
    throw EDriverError(Format(u"Combo box %s has no item %d (it has %d)", {Describe(combo), index, count}));
  }
  if (SendOrFail(combo, CB_SETCURSEL, index, 0) != index) {
    throw EDriverError(Format(u"Combo box %s did not select item %d", {Describe(combo), index}));
  }
  // CB_SETCURSEL alone tells nobody; a user's choice sends CBN_SELCHANGE to the parent.
  HWND parent = GetParent(combo);
  SendNotifyMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
  Sync(GetAncestor(combo, GA_ROOT));
}

void SelectComboItem(HWND combo, StringView text) {
  const String wanted(text);
  const LRESULT index =
      SendOrFail(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(W(wanted)));
  if (index == CB_ERR) {
    String items;
    for (const String& item : ComboItems(combo)) items += u" \"" + item + u"\"";
    throw EDriverError(Format(u"Combo box %s has no item \"%s\"; items:%s", {Describe(combo), wanted, items}));
  }
  SelectComboItem(combo, static_cast<int>(index));
}

void SendClose(HWND window) {
  // Not SendMessage: the window may ask first in a modal box.
  if (!SendNotifyMessageW(window, WM_CLOSE, 0, 0)) dux::win::RaiseLastOSError(u"WM_CLOSE");
  Sync(window);
}

void PressKey(HWND window, UINT virtual_key) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof(gui);
  HWND target = window;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui) && gui.hwndFocus) target = gui.hwndFocus;
  // Posted, as the keyboard's messages are: the program's message loop sees them (and its dialog manager).
  const UINT scan = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC);
  if (!PostMessageW(target, WM_KEYDOWN, virtual_key, LPARAM(1 | scan << 16)))
    dux::win::RaiseLastOSError(u"PostMessage key");
  // The key may already have closed its window (Escape in an in-place editor): then its release has no one to
  // go to, as with a real keyboard.
  if (!PostMessageW(target, WM_KEYUP, virtual_key, LPARAM(1 | scan << 16 | 0xC0000000u)) && IsWindow(target))
    dux::win::RaiseLastOSError(u"PostMessage key");
  Sync(window);
}

void SendSettingChange(HWND window, StringView area) {
  const String text(area);
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(W(text)), SMTO_NORMAL, kReplyMs,
                           &ignored))
    dux::win::RaiseLastOSError(u"WM_SETTINGCHANGE");
}

void PressCloseBox(HWND window) {
  if (!SendNotifyMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0)) dux::win::RaiseLastOSError(u"WM_SYSCOMMAND");
  Sync(window);
}

String DialogText(HWND dialog) {
  std::vector<HWND> labels;
  for (HWND w : ChildWindows(dialog, u"Static")) {
    if (IsWindowVisible(w)) labels.push_back(w);
  }
  if (labels.empty()) {  // an in-house dialog without standard labels: everything it shows
    for (HWND w : ChildWindows(dialog)) {
      if (IsWindowVisible(w)) labels.push_back(w);
    }
  }
  String text;
  for (HWND w : labels) {
    const String line = WindowText(w);
    if (line.empty()) continue;
    if (!text.empty()) text += u"\n";
    text += line;
  }
  return text;
}

namespace {

String PressAndWait(HWND dialog, HWND button, StringView name, Timeout timeout) {
  if (!button) {
    throw EDriverError(Format(u"Dialog has no button %s: %s", {name, DescribeWindowTree(dialog)}));
  }
  const String text = DialogText(dialog);
  const HWND owner = GetWindow(dialog, GW_OWNER);
  const bool modal = owner && !IsWindowEnabled(owner);
  Click(button);
  // A click that the dialog did not take (a fresh process under load) is given again, once a second, until
  // the dialog is gone.
  auto clickedAt = Clock::now();
  WaitUntil(
      [&] {
        if (!IsWindow(dialog)) return true;
        if (Clock::now() - clickedAt >= std::chrono::seconds(1) && IsWindowVisible(button) && IsWindowEnabled(button)) {
          SendNotifyMessageW(button, BM_CLICK, 0, 0);  // the window may go at any moment: no error then
          clickedAt = Clock::now();
        }
        return false;
      },
      u"dialog " + Describe(dialog) + u" to close after its button " + String(name), timeout);
  // A modal dialog is over for the user once its owner can be used again.
  if (modal) {
    WaitUntil([owner] { return !IsWindow(owner) || IsWindowEnabled(owner); }, u"the dialog's owner to be enabled",
              timeout);
  }
  return text;
}

}  // namespace

String AnswerDialog(const WindowSpec& dialog, StringView button_caption, Timeout timeout) {
  const HWND box = WaitForTopWindow(dialog, timeout);
  return PressAndWait(box, FindChildByText(box, button_caption), Format(u"\"%s\"", {button_caption}), timeout);
}

String AnswerDialog(const WindowSpec& dialog, int button_id, Timeout timeout) {
  const HWND box = WaitForTopWindow(dialog, timeout);
  return PressAndWait(box, FindChildById(box, button_id), Format(u"with id %d", {button_id}), timeout);
}

}  // namespace setup::test
