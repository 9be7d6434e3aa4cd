/*
 * Shows a skinned message box from an empty in-memory dialog template. DialogProc receives a
 * TDialogState through lParam and keeps it in DWLP_USER. At WM_INITDIALOG it creates the icon,
 * text and button controls from that state, then Layout measures the text with a DPI-scaled font,
 * sizes the window and centres it over the owner or the work area. Layout runs again on
 * WM_DPICHANGED. The buttons are owner-drawn by DrawButton in skin colours, and their captions are
 * process-wide statics that SetButtonCaptions replaces.
 */
#include "dux/win/message_dialog.h"

#include <memory>
#include <vector>

#include "dux/win/controls.h"
#include "dux/win/os_error.h"

namespace dux::win {
namespace {

// What the dialog procedure needs: the texts, and the font and buttons of the current DPI.
struct TDialogState {
  String text;
  String caption;
  UINT style = 0;
  int dpi = 96;
  // Replaced on every Layout; the text and buttons are given its handle, so it must live as long
  // as the dialog.
  UniqueHFont font;
  // A shared system icon from LoadIconW with a null instance; null when the style asks for no
  // icon.
  HICON icon = nullptr;
  // In creation order, OK then Cancel; Layout places them from the last one leftwards.
  std::vector<HWND> buttons;
};

// A function-local static, so the caption is built on first use and persists between dialogs until
// SetButtonCaptions replaces it.
String& OkCaption() {
  static String caption = u"OK";
  return caption;
}

String& CancelCaption() {
  static String caption = u"Cancel";
  return caption;
}

// Ids of the two static controls; they differ from IDOK and IDCANCEL, which the buttons use as
// their ids.
constexpr int kTextId = 100;
constexpr int kIconId = 101;

LPCWSTR IconOf(UINT style) {
  // MB_ICONMASK keeps only the icon bits; MB_ICONSTOP and MB_ICONHAND share MB_ICONERROR's value,
  // and MB_ICONEXCLAMATION shares MB_ICONWARNING's. Any other icon value gets no icon.
  switch (style & MB_ICONMASK) {
    case MB_ICONERROR: return IDI_ERROR;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONWARNING: return IDI_WARNING;
    case MB_ICONINFORMATION: return IDI_INFORMATION;
    default: return nullptr;
  }
}

void DrawButton(const DRAWITEMSTRUCT& item, const TDialogState& state) {
  const TDUXSkin& skin = TDUXApplication::Instance().Skin();
  TDUXApplication& app = TDUXApplication::Instance();
  const bool pressed = item.itemState & ODS_SELECTED;
  FillRect(item.hDC, &item.rcItem, app.Brush(pressed ? skin.FacePressed : skin.Face));
  // The default button is IDCANCEL when MB_DEFBUTTON2 is set and IDOK otherwise. It gets a
  // two-pixel accent frame; every other button gets a one-pixel border.
  const bool isDefault = GetWindowLongPtrW(item.hwndItem, GWLP_ID) == ((state.style & MB_DEFBUTTON2) ? IDCANCEL : IDOK);
  const int frame = isDefault ? 2 : 1;
  for (int i = 0; i < frame; ++i) {
    const RECT f{item.rcItem.left + i, item.rcItem.top + i, item.rcItem.right - i, item.rcItem.bottom - i};
    FrameRect(item.hDC, &f, app.Brush(isDefault ? skin.Accent : skin.Border));
  }
  wchar_t text[64] = {};
  GetWindowTextW(item.hwndItem, text, 64);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, ToColorRef(skin.FaceText));
  // The dialog's font is selected only for the caption and the old one is put back, since the DC
  // belongs to the button.
  const HGDIOBJ old = SelectObject(item.hDC, state.font.get());
  RECT r = item.rcItem;
  DrawTextW(item.hDC, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(item.hDC, old);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = item.rcItem;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(item.hDC, &focus);
  }
}

// Lays the dialog out for its text at its DPI: icon, text, buttons on the right under it.
void Layout(HWND dialog, TDialogState& state) {
  const auto s = [&](int v) { return ScaleToDpi(v, state.dpi); };
  // A new font for the current DPI; it is handed to the text and to each button below.
  state.font = CreateSkinFont(9, state.dpi);
  const HWND text = GetDlgItem(dialog, kTextId);
  SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);
  const HDC dc = GetDC(dialog);
  const HGDIOBJ old = SelectObject(dc, state.font.get());
  // With DT_CALCRECT and DT_WORDBREAK, DrawTextW wraps the text at s(420) and reports the wrapped
  // height in bottom and the widest line in right, without drawing.
  RECT measure{0, 0, s(420), 0};
  DrawTextW(dc, W(state.text), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  const int iconSize = state.icon ? s(32) : 0;
  const int left = s(16) + (iconSize ? iconSize + s(12) : 0);
  // The text row is as tall as the taller of text and icon. For a 16-pixel text beside a 32-pixel
  // icon, the text moves down by (32 - 16) / 2 = 8.
  const int textHeight = std::max<int>(measure.bottom, iconSize);
  // At least s(260) wide, so a short text still leaves room for two buttons.
  const int width = std::max<int>(left + measure.right + s(20), s(260));
  MoveWindow(text, left, s(18) + (textHeight - measure.bottom) / 2, measure.right, measure.bottom, FALSE);
  MoveWindow(GetDlgItem(dialog, kIconId), s(16), s(18), iconSize, iconSize, FALSE);
  const int buttonTop = s(18) + textHeight + s(18);
  int right = width - s(12);
  // Walking backwards puts the last button (Cancel) at the right edge and OK to its left. Each
  // button is s(88) wide with an s(8) gap.
  for (auto it = state.buttons.rbegin(); it != state.buttons.rend(); ++it) {
    MoveWindow(*it, right - s(88), buttonTop, s(88), s(26), FALSE);
    SendMessageW(*it, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);
    right -= s(88) + s(8);
  }
  // This is the client size; AdjustWindowRectEx grows it by the caption and frame of the dialog's
  // styles.
  RECT frame{0, 0, width, buttonTop + s(26) + s(12)};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongW(dialog, GWL_EXSTYLE)));
  RECT owner{};
  const HWND ownerWindow = GetWindow(dialog, GW_OWNER);
  // Centres over the owner's rectangle, or over the work area when there is no owner or its
  // rectangle cannot be read. For example, a 1000-pixel-wide owner and a 400-pixel dialog give a
  // left edge 300 pixels in.
  if (!ownerWindow || !GetWindowRect(ownerWindow, &owner)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &owner, 0);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  SetWindowPos(dialog, nullptr, owner.left + (owner.right - owner.left - w) / 2,
               owner.top + (owner.bottom - owner.top - h) / 2, w, h, SWP_NOZORDER);
}

// Children start at zero size; Layout gives them their places.
HWND AddChild(HWND dialog, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                         reinterpret_cast<HMENU>(intptr_t(id)), GetModuleHandleW(nullptr), nullptr);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer, so the handlers below check it before use.
  auto* state = reinterpret_cast<TDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  TDUXApplication& app = TDUXApplication::Instance();
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<TDialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, W(state->caption));
      state->dpi = int(WindowDpi(dialog));
      if (const LPCWSTR icon = IconOf(state->style)) state->icon = LoadIconW(nullptr, icon);
      if (state->icon)
        SendMessageW(AddChild(dialog, L"STATIC", L"", SS_ICON, kIconId), STM_SETICON, WPARAM(state->icon), 0);
      AddChild(dialog, L"STATIC", W(state->text), SS_LEFT | SS_NOPREFIX, kTextId);
      state->buttons.push_back(AddChild(dialog, L"BUTTON", W(OkCaption()), WS_TABSTOP | BS_OWNERDRAW, IDOK));
      if ((state->style & MB_TYPEMASK) == MB_OKCANCEL)
        state->buttons.push_back(AddChild(dialog, L"BUTTON", W(CancelCaption()), WS_TABSTOP | BS_OWNERDRAW, IDCANCEL));
      Layout(dialog, *state);
      // Cancel becomes the default only when it exists.
      const int defaultId = (state->style & MB_DEFBUTTON2) && state->buttons.size() > 1 ? IDCANCEL : IDOK;
      SendMessageW(dialog, DM_SETDEFID, defaultId, 0);
      SetFocus(GetDlgItem(dialog, defaultId));
      // FALSE keeps the focus set above instead of letting the dialog manager choose a control.
      return FALSE;  // the focus is set
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetTextColor(reinterpret_cast<HDC>(wParam), ToColorRef(app.Skin().Text));
      SetBkColor(reinterpret_cast<HDC>(wParam), ToColorRef(app.Skin().Window));
      // The brush paints the dialog and static backgrounds in the skin's window colour.
      return reinterpret_cast<INT_PTR>(app.Brush(app.Skin().Window));
    case WM_DRAWITEM:
      if (state) DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), *state);
      return TRUE;
    case WM_COMMAND:
      // IDCANCEL arrives from the Cancel button, Escape or the close box.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // A box without Cancel answers Escape and the close box with OK, as the system's does.
        const bool hasCancel = state && state->buttons.size() > 1;
        EndDialog(dialog, LOWORD(wParam) == IDCANCEL && hasCancel ? IDCANCEL : IDOK);
        return TRUE;
      }
      return FALSE;
    case WM_DPICHANGED:
      if (state) {
        // HIWORD holds the new vertical DPI, which equals the horizontal one for this message;
        // Layout then resizes and recentres without the suggested rectangle in lParam.
        state->dpi = HIWORD(wParam);
        Layout(dialog, *state);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void TDUXMessageDialog::SetButtonCaptions(StringView ok, StringView cancel) {
  // An empty argument leaves that caption as it is, so one caption can be changed alone.
  if (!ok.empty()) OkCaption() = String(ok);
  if (!cancel.empty()) CancelCaption() = String(cancel);
}

int TDUXMessageDialog::Show(HWND owner, StringView text, StringView caption, UINT style) {
  // An empty template: the controls are made at WM_INITDIALOG and sized for the text.
  struct alignas(4) {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
  } tmpl{};
  tmpl.dialog.style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  tmpl.dialog.dwExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  TDialogState state;
  state.text = String(text);
  state.caption = String(caption);
  state.style = style;
  // `state` lives on this frame for the whole modal loop, so the pointer kept in DWLP_USER stays
  // valid while the dialog runs.
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tmpl.dialog, owner, &DialogProc,
                                                 reinterpret_cast<LPARAM>(&state));
  // The system reports failure as -1 or 0, while EndDialog here only ever passes IDOK or IDCANCEL,
  // so any answer of 0 or less means the box did not run.
  if (answer <= 0) RaiseLastOSError(u"DialogBoxIndirectParam");
  return int(answer);
}

}  // namespace dux::win
