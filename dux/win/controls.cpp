/*
 * Child controls built on Win32 window classes and painted in the application's skin colours:
 * button, check box or radio button, labels, an edit box with an optional embedded button, a
 * read-only memo and a progress bar. CreateHandle makes each window and attaches the object to it
 * as a window property, so FromHandle can map a handle back to its control. OnColor, OnCommand,
 * OnNotify and OnDrawItem take the data of the matching Win32 messages and return whether they
 * dealt with them. Place creates the font for the DPI and then moves the window, so font settings
 * take effect only at the next Place.
 */
#include "dux/win/controls.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "dux/format.h"
#include "dux/win/os_error.h"

namespace dux::win {
namespace {

// Name of the window property that holds the TDUXControl pointer. CreateHandle sets it and
// FromHandle reads it.
constexpr wchar_t kControlProperty[] = L"DUXControl";

TDUXApplication& App() { return TDUXApplication::Instance(); }

// The brush comes from App().Brush and is not deleted here.
void Fill(HDC dc, const RECT& r, TDUXColor color) { FillRect(dc, &r, App().Brush(color)); }

// Draws width nested one-pixel frames, each inset one pixel more. For example, width 2 on
// {0,0,10,10} draws {0,0,10,10} and then {1,1,9,9}.
void Frame(HDC dc, const RECT& r, TDUXColor color, int width = 1) {
  HBRUSH brush = App().Brush(color);
  for (int i = 0; i < width; ++i) {
    const RECT f{r.left + i, r.top + i, r.right - i, r.bottom - i};
    FrameRect(dc, &f, brush);
  }
}

// The buffer holds one more unit for the terminating null. GetWindowTextW returns the count it
// copied without that null, so the resize drops the null and any shortfall if the text shrank
// between the two calls.
String WindowTextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  String text(size_t(length) + 1, u'\0');
  text.resize(size_t(GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1)));
  return text;
}

}  // namespace

namespace {
// A function-local static, so it is constructed on first use.
LinkOpener& Opener() {
  static LinkOpener opener;
  return opener;
}
}  // namespace

// An empty opener makes OpenLink fall back to ShellExecuteW.
void SetLinkOpener(LinkOpener opener) { Opener() = std::move(opener); }

void OpenLink(StringView url) {
  String target(url);
  if (target.find(u"://") == String::npos && target.rfind(u"mailto:", 0) != 0) target = u"http://" + target;
  // A set opener replaces the shell call entirely.
  if (Opener()) return Opener()(target);
  ShellExecuteW(nullptr, L"open", W(target), nullptr, nullptr, SW_SHOWNORMAL);
}

// --- TDUXControl

TDUXControl* TDUXControl::FromHandle(HWND window) {
  // A null handle, or a window that never had the property, both give null.
  return window ? static_cast<TDUXControl*>(GetPropW(window, kControlProperty)) : nullptr;
}

// WS_CHILD is always added, and the window starts at zero size until Place positions it. The
// window_ member takes ownership. The property is set only after CreateWindowExW returns, so
// FromHandle yields null for messages sent during creation. On failure the OS error names the
// class.
void TDUXControl::CreateHandle(const wchar_t* className, DWORD style, DWORD exStyle, StringView text) {
  const String caption(text);
  const HWND window = CreateWindowExW(exStyle, className, W(caption), style | WS_CHILD, 0, 0, 0, 0, parent_.Handle(),
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) RaiseLastOSError(u"CreateWindowEx " + FromW(className));
  window_.reset(window);
  SetPropW(window, kControlProperty, this);
}

String TDUXControl::Caption() const { return WindowTextOf(Handle()); }

void TDUXControl::SetCaption(StringView text) {
  // Copied into a String because a StringView need not end in a null, which SetWindowTextW
  // requires.
  const String caption(text);
  SetWindowTextW(Handle(), W(caption));
}

// Only recorded here. The font is built from these values at the next Place.
void TDUXControl::SetFontSize(int points, bool bold) {
  fontPoints_ = points;
  fontBold_ = bold;
}

// nullopt goes back to the skin's text colour. The invalidation makes the next paint use the new
// colour.
void TDUXControl::SetTextColor(std::optional<TDUXColor> color) {
  textColor_ = color;
  InvalidateRect(Handle(), nullptr, TRUE);
}

TDUXColor TDUXControl::TextColor() const {
  // A disabled control ignores any colour set through SetTextColor.
  if (!Enabled()) return Skin().DisabledText;
  return textColor_.value_or(Skin().Text);
}

// SW_SHOWNA shows the control without activating it.
void TDUXControl::SetVisible(bool visible) { ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE); }

bool TDUXControl::Visible() const { return (GetWindowLongW(Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }

void TDUXControl::SetEnabled(bool enabled) {
  if (Enabled() != enabled) EnableWindow(Handle(), enabled);
}

bool TDUXControl::Enabled() const { return IsWindowEnabled(Handle()) != FALSE; }

void TDUXControl::Focus() { SetFocus(Handle()); }

// Builds a new font for this DPI on every call. WM_SETFONT is sent without redraw because the
// invalidation after the move repaints everything once.
void TDUXControl::Place(const RECT& rect, int dpi) {
  font_ = CreateSkinFont(fontPoints_, dpi, fontBold_, Underlined());
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  SetWindowPos(Handle(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(Handle(), nullptr, TRUE);
}

// Text and background colours for the control. The returned brush paints the background, which
// defaults to the skin's window colour.
bool TDUXControl::OnColor(HDC dc, HBRUSH& brush) {
  ::SetTextColor(dc, ToColorRef(TextColor()));
  const TDUXColor background = backgroundColor_.value_or(Skin().Window);
  SetBkColor(dc, ToColorRef(background));
  SetBkMode(dc, TRANSPARENT);
  brush = App().Brush(background);
  return true;
}

void TDUXControl::OnCommand(WORD code) {
  if (code == BN_CLICKED && OnClick) OnClick();
}

// --- TDUXButton

TDUXButton::TDUXButton(TDUXWindow& parent, int id, StringView caption) : TDUXControl(parent) {
  // The button is owner-drawn, so OnDrawItem paints it. The id is set after creation because
  // CreateHandle passes no menu or id.
  CreateHandle(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, caption);
  SetWindowLongPtrW(Handle(), GWLP_ID, id);
}

// Repaints so that OnDrawItem shows or drops the accent frame.
void TDUXButton::SetDefault(bool isDefault) {
  default_ = isDefault;
  InvalidateRect(Handle(), nullptr, TRUE);
}

bool TDUXButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const TDUXSkin& skin = Skin();
  const HDC dc = item.hDC;
  const RECT r = item.rcItem;
  const bool disabled = item.itemState & ODS_DISABLED;
  const bool pressed = item.itemState & ODS_SELECTED;
  Fill(dc, r, pressed ? skin.FacePressed : skin.Face);
  // At least one pixel even where scaling rounds down to zero. An enabled default button gets an
  // accent frame twice this thick.
  const int thick = std::max(1, Parent().Scale(1));
  Frame(dc, r, default_ && !disabled ? skin.Accent : skin.Border, default_ && !disabled ? 2 * thick : thick);
  const HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ToColorRef(disabled ? skin.DisabledText : skin.FaceText));
  RECT text = r;
  const String caption = Caption();
  DrawTextW(dc, W(caption), -1, &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | ((item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
  SelectObject(dc, old);
  // The focus rectangle is inset three frame thicknesses and is drawn only while keyboard cues are
  // shown.
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = r;
    InflateRect(&focus, -3 * thick, -3 * thick);
    DrawFocusRect(dc, &focus);
  }
  return true;
}

// --- TDUXCheckBox

TDUXCheckBox::TDUXCheckBox(TDUXWindow& parent, StringView caption, bool radio) : TDUXControl(parent), radio_(radio) {
  // The auto styles let the system toggle the state on click. The look comes from custom draw in
  // OnNotify.
  CreateHandle(L"BUTTON", WS_VISIBLE | WS_TABSTOP | (radio ? BS_AUTORADIOBUTTON : BS_AUTOCHECKBOX), 0, caption);
}

// BST_INDETERMINATE also counts as unchecked.
bool TDUXCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TDUXCheckBox::SetChecked(bool checked) {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A radio mark is a circle with, when checked, an inner disc inset a quarter of the width: a
// 13-pixel box gives an inset of 3 and a disc 7 pixels wide. The pens are created here and deleted
// only after the previous objects are selected back.
void TDUXCheckBox::DrawMark(HDC dc, const RECT& box, bool checked, bool enabled) const {
  const TDUXSkin& skin = Skin();
  const TDUXColor frame = enabled ? (checked ? skin.Accent : skin.Border) : skin.DisabledText;
  if (radio_) {
    const HGDIOBJ oldBrush = SelectObject(dc, App().Brush(skin.Content));
    const HPEN pen = CreatePen(PS_SOLID, std::max(1, Parent().Scale(1)), ToColorRef(frame));
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (checked) {
      const int inset = (box.right - box.left) / 4;
      SelectObject(dc, App().Brush(frame));
      Ellipse(dc, box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    return;
  }
  Fill(dc, box, checked && enabled ? skin.Accent : skin.Content);
  Frame(dc, box, frame, std::max(1, Parent().Scale(1)));
  if (!checked) return;
  // A tick of two strokes, in the content colour on the accent.
  const int w = box.right - box.left;
  // The pen is at least 2 pixels wide. For w = 13 the tick runs from offset (2,6) to (5,9) to
  // (10,3) within the box.
  const HPEN pen = CreatePen(PS_SOLID, std::max(2, w / 8), ToColorRef(enabled ? 0xFFFFFF : skin.DisabledText));
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  const POINT tick[] = {{box.left + w * 2 / 9, box.top + w / 2},
                        {box.left + w * 4 / 9, box.top + w * 7 / 10},
                        {box.left + w * 7 / 9, box.top + w * 3 / 10}};
  Polyline(dc, tick, 3);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// Handles only NM_CUSTOMDRAW. The prepaint stage paints the whole control itself and answers
// CDRF_SKIPDEFAULT, and every other stage is left to the default drawing.
bool TDUXCheckBox::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.code != NM_CUSTOMDRAW) return false;
  const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(header);
  if (draw.dwDrawStage != CDDS_PREPAINT) {
    result = CDRF_DODEFAULT;
    return true;
  }
  const HDC dc = draw.hdc;
  const RECT r = draw.rc;
  Fill(dc, r, Skin().Window);
  const int size = Parent().Scale(13);
  // The mark is centred vertically: a 20-pixel-high control with a 13-pixel box puts the box 3
  // pixels down.
  const RECT box{r.left, r.top + (r.bottom - r.top - size) / 2, r.left + size,
                 r.top + (r.bottom - r.top - size) / 2 + size};
  DrawMark(dc, box, Checked(), Enabled());
  const HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ToColorRef(TextColor()));
  RECT text{box.right + Parent().Scale(6), r.top, r.right, r.bottom};
  const String caption = Caption();
  // WM_QUERYUISTATE tells whether accelerator underlines and the focus rectangle are currently
  // hidden.
  const LRESULT ui = SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0);
  DrawTextW(dc, W(caption), -1, &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | ((ui & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0));
  if ((draw.uItemState & CDIS_FOCUS) && !(ui & UISF_HIDEFOCUS)) {
    RECT focus = text;
    // DT_CALCRECT only measures: it narrows the rectangle to the caption's width without drawing.
    // The focus rectangle then spans the full height plus 2 pixels on each side.
    DrawTextW(dc, W(caption), -1, &focus, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
    focus.top = r.top, focus.bottom = r.bottom;
    InflateRect(&focus, 2, 0);
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old);
  result = CDRF_SKIPDEFAULT;
  return true;
}

// --- TDUXLabel

TDUXLabel::TDUXLabel(TDUXWindow& parent, bool wordWrap, TAlignment alignment) : TDUXControl(parent) {
  // SS_NOTIFY makes the control send STN_CLICKED, which OnCommand uses. The word-wrap choice
  // affects only left alignment, because centred and right-aligned statics always wrap.
  DWORD style = WS_VISIBLE | SS_NOTIFY;
  switch (alignment) {
    case TAlignment::Left: style |= wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP; break;
    case TAlignment::Center: style |= SS_CENTER; break;
    case TAlignment::Right: style |= SS_RIGHT; break;
  }
  CreateHandle(L"STATIC", style, 0);
}

// The OwnerDrawn tag selects this constructor, which leaves all painting to OnDrawItem.
TDUXLabel::TDUXLabel(TDUXWindow& parent, OwnerDrawn) : TDUXControl(parent) {
  CreateHandle(L"STATIC", WS_VISIBLE | SS_NOTIFY | SS_OWNERDRAW, 0);
}

void TDUXLabel::SetVerticalCenter() {
  // On a text static, SS_CENTERIMAGE centres a single line vertically.
  SetWindowLongW(Handle(), GWL_STYLE, GetWindowLongW(Handle(), GWL_STYLE) | SS_CENTERIMAGE);
}

void TDUXLabel::SetTransparent() {
  transparent_ = true;
  // The system paints the windows beneath first, and the parent's painting does not leave the label out.
  SetWindowLongW(Handle(), GWL_EXSTYLE, GetWindowLongW(Handle(), GWL_EXSTYLE) | WS_EX_TRANSPARENT);
  // Repaints what is beneath right away, so the opaque background painted so far disappears.
  RepaintBeneath();
}

void TDUXLabel::SetCaption(StringView text) {
  TDUXControl::SetCaption(text);
  if (transparent_) RepaintBeneath();  // the old text would stay beneath the new one
}

bool TDUXLabel::OnColor(HDC dc, HBRUSH& brush) {
  if (!transparent_) return TDUXControl::OnColor(dc, brush);
  ::SetTextColor(dc, ToColorRef(TextColor()));
  SetBkMode(dc, TRANSPARENT);
  // The null brush erases nothing, so what the parent painted shows around the text.
  brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  return true;
}

// Does nothing for a hidden label or one without a parent. The screen rectangle is mapped into the
// parent's client coordinates as two points, and that area of the parent and its children is
// invalidated and erased.
void TDUXLabel::RepaintBeneath() {
  const HWND parent = GetParent(Handle());
  if (!parent || !IsWindowVisible(Handle())) return;
  RECT r;
  GetWindowRect(Handle(), &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TDUXLabel::SetUrl(StringView url) {
  // The colour is the skin's link colour at the time of the call. Clicks then open the URL through
  // OnCommand.
  url_ = String(url);
  SetTextColor(Skin().Link);
}

void TDUXLabel::Place(const RECT& rect, int dpi) {
  TDUXControl::Place(rect, dpi);
  if (!autoSize_) return;
  const HDC dc = GetDC(Handle());
  const HGDIOBJ old = SelectObject(dc, Font());
  const String caption = Caption();
  RECT text{0, 0, 0, 0};
  DrawTextW(dc, W(caption), -1, &text, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(Handle(), dc);
  // As wide and high as its one line of text, centred on the space it was given: a centred static control
  // narrower than its text would wrap it onto a second line that the height leaves out.
  const int width = text.right;
  // The label is aligned to the bottom of the given space. For example, rect {0,0,200,40} with
  // text measuring 80 by 16 gives left 60, top 24, width 80 and height 16.
  const int left = rect.left + (rect.right - rect.left - width) / 2;
  SetWindowPos(Handle(), nullptr, left, rect.bottom - text.bottom, width, text.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TDUXLabel::OnCommand(WORD code) {
  // With both a URL and OnClick, the link opens first and then OnClick runs.
  if (code == STN_CLICKED && !url_.empty()) OpenLink(url_);
  if (code == STN_CLICKED && OnClick) OnClick();
}

void TDUXFormattedLabel::SetPattern(StringView pattern, std::initializer_list<FormatArg> values) {
  SetCaption(Format(pattern, values));
}

// The label starts hidden and becomes visible only through a non-empty caption.
TDUXValidationLabel::TDUXValidationLabel(TDUXWindow& parent) : TDUXLabel(parent, OwnerDrawn{}) { SetVisible(false); }

void TDUXValidationLabel::SetCaption(StringView text) {
  TDUXLabel::SetCaption(text);
  // Invalidates so that OnDrawItem redraws with the new text. An empty caption hides the label
  // again.
  InvalidateRect(Handle(), nullptr, TRUE);
  SetVisible(!text.empty());
}

bool TDUXValidationLabel::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const HDC dc = item.hDC;
  const RECT r = item.rcItem;
  Fill(dc, r, backgroundColor_.value_or(Skin().Window));
  // The icon at its size for the DPI, not the system's 32 pixels squeezed.
  const int size = Parent().Scale(16);
  using LoadIconWithScaleDownFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  // LoadIconWithScaleDown is looked up at run time. When it is missing or fails, the shared system
  // icon from LoadIconW is drawn stretched instead and is not destroyed. The scaled icon is owned
  // by UniqueHIcon and destroyed after drawing.
  const auto loadScaled = reinterpret_cast<LoadIconWithScaleDownFn>(
      reinterpret_cast<void*>(SystemFunction(L"comctl32.dll", "LoadIconWithScaleDown")));
  HICON scaled = nullptr;
  if (loadScaled && SUCCEEDED(loadScaled(nullptr, IDI_WARNING, size, size, &scaled))) {
    const UniqueHIcon icon(scaled);
    DrawIconEx(dc, r.left, r.top, icon.get(), size, size, 0, nullptr, DI_NORMAL);
  } else {
    DrawIconEx(dc, r.left, r.top, LoadIconW(nullptr, IDI_WARNING), size, size, 0, nullptr, DI_NORMAL);
  }
  const HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ToColorRef(TextColor()));
  RECT text{r.left + size + Parent().Scale(8), r.top, r.right, r.bottom};
  const String caption = Caption();
  // DT_NOPREFIX shows ampersands literally, and DT_WORDBREAK wraps the message within the label's
  // width.
  DrawTextW(dc, W(caption), -1, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  return true;
}

// --- TDUXEdit

TDUXEdit::TDUXEdit(TDUXWindow& parent, StringView buttonCaption) : TDUXControl(parent) {
  // WS_CLIPSIBLINGS keeps the edit from painting over sibling windows. The optional button is a
  // sibling owned by the parent through Adopt, and the edit keeps only a pointer to it.
  CreateHandle(L"EDIT", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, 0);
  if (!buttonCaption.empty()) {
    button_ = &parent.Adopt(std::make_unique<TDUXButton>(parent, 0, buttonCaption));
    button_->SetPlacedByOwner();
  }
}

void TDUXEdit::Place(const RECT& rect, int dpi) {
  TDUXControl::Place(rect, dpi);
  if (!button_) return;
  // The button sits inside the edit's frame at its right end; the text stops before it. 100 wide, or wider
  // when the language's caption needs it.
  int width = ScaleToDpi(100, dpi);
  {
    const UniqueHFont font = CreateSkinFont(9, dpi);
    const HDC dc = GetDC(Handle());
    const HGDIOBJ old = SelectObject(dc, font.get());
    const String caption = button_->Caption();
    RECT text{0, 0, 0, 0};
    DrawTextW(dc, W(caption), -1, &text, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    width = std::max<int>(width, text.right + ScaleToDpi(16, dpi));
  }
  // The button sits 1 pixel inside the edit's frame. For example, rect {10,10,310,34} with width
  // 100 gives inner {209,11,309,33}, and the hole in window coordinates is {199,1,299,23}.
  const RECT inner{rect.right - width - 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  button_->Place(inner, dpi);
  // Right after the edit in the tab order (edit, then its button), so below it: the edit's region leaves
  // the button's place out, so that the edit never paints over it.
  SetWindowPos(button_->Handle(), Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  UniqueHRgn region(CreateRectRgn(0, 0, rect.right - rect.left, rect.bottom - rect.top));
  UniqueHRgn hole(
      CreateRectRgn(inner.left - rect.left, inner.top - rect.top, inner.right - rect.left, inner.bottom - rect.top));
  CombineRgn(region.get(), region.get(), hole.get(), RGN_DIFF);
  // On failure the region stays with UniqueHRgn and is freed.
  if (SetWindowRgn(Handle(), region.get(), TRUE)) region.release();  // the window owns it now
  // The right margin of width plus 2 scaled pixels keeps the text from running under the button.
  SendMessageW(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, width + ScaleToDpi(2, dpi)));
}

bool TDUXEdit::OnColor(HDC dc, HBRUSH& brush) {
  ::SetTextColor(dc, ToColorRef(Enabled() ? Skin().ContentText : Skin().DisabledText));
  SetBkColor(dc, ToColorRef(Skin().Content));
  brush = App().Brush(Skin().Content);
  return true;
}

void TDUXEdit::OnCommand(WORD code) {
  if (code == EN_CHANGE && OnChange) OnChange();
}

// --- TDUXMemo

TDUXMemo::TDUXMemo(TDUXWindow& parent) : TDUXControl(parent) {
  // Without ES_AUTOHSCROLL, a multiline edit wraps long lines rather than scrolling sideways.
  CreateHandle(L"EDIT", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
               0);
  ApplyScrollBarTheme();
}

void TDUXMemo::Place(const RECT& rect, int dpi) {
  TDUXControl::Place(rect, dpi);
  // Text a little away from the frame.
  const int margin = ScaleToDpi(4, dpi);
  SendMessageW(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
}

// Every line, the last included, ends in CR LF, as a multiline edit needs for line breaks. An
// empty vector clears the memo.
void TDUXMemo::SetLines(const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) text += line + u"\r\n";
  SetCaption(text);
}

bool TDUXMemo::OnColor(HDC dc, HBRUSH& brush) {
  ::SetTextColor(dc, ToColorRef(Skin().ContentText));
  SetBkColor(dc, ToColorRef(Skin().Content));
  brush = App().Brush(Skin().Content);
  return true;
}

// Re-themes the scroll bar for the new dark or light mode before the shared handling runs.
void TDUXMemo::SkinChanged() {
  ApplyScrollBarTheme();
  TDUXControl::SkinChanged();
}

void TDUXMemo::ApplyScrollBarTheme() {
  using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  // Looked up once for all memos. The dark theme name applies in dark mode, and null restores the
  // default theme.
  static const auto setWindowTheme =
      reinterpret_cast<SetWindowThemeFn>(reinterpret_cast<void*>(SystemFunction(L"uxtheme.dll", "SetWindowTheme")));
  if (setWindowTheme && Handle()) setWindowTheme(Handle(), App().DarkMode() ? L"DarkMode_Explorer" : nullptr, nullptr);
}

// --- TDUXProgressBar

TDUXProgressBar::TDUXProgressBar(TDUXWindow& parent) : TDUXControl(parent) {
  CreateHandle(PROGRESS_CLASSW, WS_VISIBLE | PBS_SMOOTH, 0);
  // The range is 0 to 100, so positions are percentages. The subclass uses id 1 and carries this
  // object as its data.
  SendMessageW(Handle(), PBM_SETRANGE32, 0, 100);
  SetWindowSubclass(Handle(), &PaintProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void TDUXProgressBar::SetPosition(double position) {
  // The double is kept for painting, while the control itself gets the truncated integer: 42.7
  // becomes 42.
  position_ = position;
  SendMessageW(Handle(), PBM_SETPOS, WPARAM(int(position)), 0);
  // No erase is needed, because PaintProc fills the whole client area.
  InvalidateRect(Handle(), nullptr, FALSE);
}

// The bar's own painting is replaced: the system repaints a progress bar only through WM_PAINT.
LRESULT CALLBACK TDUXProgressBar::PaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR data) {
  auto* self = reinterpret_cast<TDUXProgressBar*>(data);
  switch (message) {
    // Nonzero tells the system the background is erased, since WM_PAINT fills everything.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(window, &ps);
      RECT r;
      GetClientRect(window, &r);
      const TDUXSkin& skin = App().Skin();
      Fill(dc, r, skin.Track);
      RECT done = r;
      // Computed in tenths of a percent after clamping. For example, width 200 and position 42.7
      // give MulDiv(200, 427, 1000), which is 85 pixels filled.
      done.right = r.left + MulDiv(r.right - r.left, int(std::clamp(self->position_, 0.0, 100.0) * 10), 1000);
      Fill(dc, done, skin.Accent);
      EndPaint(window, &ps);
      return 0;
    }
    // The subclass is removed as the window is destroyed, and the message still passes on to
    // DefSubclassProc.
    case WM_NCDESTROY: RemoveWindowSubclass(window, &PaintProc, 1); break;
    default: break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace dux::win
