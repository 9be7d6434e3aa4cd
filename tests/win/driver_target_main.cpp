// A small program for the driver's own tests: a window with a label, an edit, a combo box, buttons and a
// tree view whose selection the label shows.
// "Greet" asks a question in a message box and shows the answer; "Ask" does the same with a dialog window of
// its own class, as the in-house dialogs are. The exit code is the last answer (IDYES, IDNO...), 0 if none.
// With "--relaunch" it starts another copy of itself and ends, as an installer that relaunches itself does.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>

namespace {

enum : int { kStatus = 100, kName = 101, kColour = 102, kGreet = 103, kAsk = 104, kLocked = 105, kTree = 106 };
constexpr wchar_t kMainClass[] = L"VornDriverTarget";
constexpr wchar_t kQuestionClass[] = L"VornDriverQuestion";

int g_last_answer = 0;

std::wstring Text(HWND window) {
  std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return text;
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
  HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return child;
}

void CreateControls(HWND window) {
  Child(window, L"Static", L"Ready", 0, 10, 10, 300, 20, kStatus);
  Child(window, L"Edit", L"", WS_BORDER | ES_AUTOHSCROLL, 10, 40, 200, 22, kName);
  HWND colour = Child(window, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 70, 200, 120, kColour);
  for (const wchar_t* item : {L"Red", L"Green", L"Blue"}) {
    SendMessageW(colour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  SendMessageW(colour, CB_SETCURSEL, 0, 0);
  Child(window, L"Button", L"&Greet", BS_PUSHBUTTON, 10, 110, 90, 26, kGreet);
  Child(window, L"Button", L"&Ask", BS_PUSHBUTTON, 110, 110, 90, 26, kAsk);
  Child(window, L"Button", L"&Locked", BS_PUSHBUTTON | WS_DISABLED, 210, 110, 90, 26, kLocked);
  HWND tree = Child(window, WC_TREEVIEWW, L"", WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT, 10, 145, 300, 100, kTree);
  // A drive with a label, a folder with one inside it, and a second drive.
  HTREEITEM parent = TVI_ROOT;
  for (const wchar_t* text : {L"Local Disk (C:)", L"users", L"Public"}) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(text);
    parent = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  TVINSERTSTRUCTW second{};
  second.hParent = TVI_ROOT;
  second.hInsertAfter = TVI_LAST;
  second.item.mask = TVIF_TEXT;
  second.item.pszText = const_cast<wchar_t*>(L"D:");
  SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&second));
}

std::wstring Question(HWND window) {
  return L"Hello, " + Text(GetDlgItem(window, kName)) + L"!\nDo you like " + Text(GetDlgItem(window, kColour)) + L"?";
}

void ShowAnswer(HWND window, int answer) {
  g_last_answer = answer;
  SetDlgItemTextW(window, kStatus, (L"Answer: " + std::to_wstring(answer)).c_str());
}

// A modal dialog of our own class: a label and two buttons, the owner disabled while it is open.
int AskInHouse(HWND owner, const std::wstring& text) {
  HWND dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, kQuestionClass, L"Question", WS_POPUP | WS_CAPTION, 60, 60, 280,
                                140, owner, nullptr, nullptr, nullptr);
  Child(dialog, L"Static", text.c_str(), 0, 10, 10, 250, 40, 0xFFFF);
  Child(dialog, L"Button", L"&Accept", BS_PUSHBUTTON, 40, 60, 90, 26, IDYES);
  Child(dialog, L"Button", L"&Reject", BS_PUSHBUTTON, 140, 60, 90, 26, IDNO);
  EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOWNOACTIVATE);
  MSG msg;
  while (IsWindow(dialog) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EnableWindow(owner, TRUE);
  return g_last_answer;
}

LRESULT CALLBACK QuestionProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    g_last_answer = LOWORD(wparam);
    DestroyWindow(window);
    PostMessageW(nullptr, WM_NULL, 0, 0);  // wakes the modal loop, which waits for a posted message
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: CreateControls(window); return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == kGreet && HIWORD(wparam) == BN_CLICKED) {
        ShowAnswer(window, MessageBoxW(window, Question(window).c_str(), L"Greeting", MB_YESNO | MB_ICONQUESTION));
      } else if (LOWORD(wparam) == kAsk && HIWORD(wparam) == BN_CLICKED) {
        ShowAnswer(window, AskInHouse(window, Question(window)));
      } else if (LOWORD(wparam) == kColour && HIWORD(wparam) == CBN_SELCHANGE) {
        SetDlgItemTextW(window, kStatus, (L"Colour: " + Text(GetDlgItem(window, kColour))).c_str());
      } else if (LOWORD(wparam) == kName && HIWORD(wparam) == EN_CHANGE) {
        SetDlgItemTextW(window, kStatus, (L"Name: " + Text(GetDlgItem(window, kName))).c_str());
      }
      return 0;
    case WM_NOTIFY: {
      const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lparam);
      if (change->hdr.idFrom == kTree && change->hdr.code == TVN_SELCHANGEDW) {
        wchar_t text[64] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = change->itemNew.hItem;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(change->hdr.hwndFrom, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SetDlgItemTextW(window, kStatus, (std::wstring(L"Folder: ") + text).c_str());
      }
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(g_last_answer); return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int Relaunch() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 3;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  if (std::wstring(arguments).find(L"--relaunch") != std::wstring::npos) return Relaunch();
  WNDCLASSW wc = {};
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = kMainClass;
  RegisterClassW(&wc);
  wc.lpfnWndProc = QuestionProc;
  wc.lpszClassName = kQuestionClass;
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, kMainClass, L"Driver Target", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 20, 20, 340,
                                300, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
