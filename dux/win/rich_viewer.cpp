#include "dux/win/rich_viewer.h"

#include <richedit.h>

#include <algorithm>

#include "dux/memory_stream.h"
#include "dux/win/os_error.h"

namespace dux::win {
namespace {

// Loaded once for the process; it registers the window class RICHEDIT50W.
void LoadRichEdit() {
  static const HMODULE module = LoadLibraryExW(L"msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) RaiseLastOSError(u"LoadLibrary msftedit.dll");
}

DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG requested, LONG* read) {
  auto* stream = reinterpret_cast<TDUXStream*>(cookie);
  *read = LONG(stream->Read(buffer, size_t(std::max<LONG>(requested, 0))));
  return 0;
}

}  // namespace

TDUXRichViewer::TDUXRichViewer(TDUXWindow& parent) : TDUXMemo(parent, TInner{}) {
  LoadRichEdit();
  CreateHandle(MSFTEDIT_CLASS,
               WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                   ES_DISABLENOSCROLL,
               0);
  SendMessageW(Handle(), EM_SETREADONLY, 1, 0);
  SendMessageW(Handle(), EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_REQUESTRESIZE | ENM_SELCHANGE | ENM_PROTECTED | ENM_LINK);
  SendMessageW(Handle(), EM_AUTOURLDETECT, 1, 0);
  SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, LPARAM(ToColorRef(Skin().Content)));
  SendMessageW(Handle(), EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  // What plain text, and rich text that names no font of its own, is shown in (the control's own default
  // is the bold system font); the control draws it at the window's DPI already.
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_CHARSET;
  format.yHeight = 9 * 20;
  format.bCharSet = DEFAULT_CHARSET;
  lstrcpynW(format.szFaceName, L"Segoe UI", LF_FACESIZE);
  SendMessageW(Handle(), EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  dpi_ = parent.Dpi();
  ApplyScrollBarTheme();
}

void TDUXRichViewer::LoadFromStream(TDUXStream* stream) {
  if (!stream) return;
  rtf_ = stream->ReadToEnd();
  isRtf_ = true;
  StreamIn();
}

void TDUXRichViewer::StreamIn() {
  TDUXMemoryStream source(rtf_);
  EDITSTREAM edit{};
  edit.dwCookie = reinterpret_cast<DWORD_PTR>(static_cast<TDUXStream*>(&source));
  edit.pfnCallback = &ReadStream;
  SendMessageW(Handle(), EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&edit));
  ApplyTextStyle();
}

void TDUXRichViewer::SetText(StringView text) {
  plain_ = String(text);
  isRtf_ = false;
  SETTEXTEX replace{ST_DEFAULT, 1200};  // UTF-16, as plain text in the default format
  SendMessageW(Handle(), EM_SETTEXTEX, reinterpret_cast<WPARAM>(&replace), reinterpret_cast<LPARAM>(plain_.c_str()));
  ApplyTextStyle();
}

String TDUXRichViewer::Text() const { return Caption(); }

void TDUXRichViewer::ApplyTextStyle() {
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_COLOR;
  format.crTextColor = ToColorRef(Skin().ContentText);
  SendMessageW(Handle(), EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  // Licence texts are written dark on white: on the dark background their dark runs take the table's text
  // colour, while coloured headings and links keep theirs.
  if (TDUXApplication::Instance().DarkMode()) {
    const LONG length = LONG(SendMessageW(Handle(), WM_GETTEXTLENGTH, 0, 0));
    RecolourDarkRuns(0, length + 1);
    CHARRANGE start{0, 0};
    SendMessageW(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
  }
  SetZoom(zoom_);
}

void TDUXRichViewer::RecolourDarkRuns(LONG from, LONG to) {
  // A range of one colour is answered with CFM_COLOR set; a mixed one is halved until it is uniform.
  CHARRANGE range{from, to};
  SendMessageW(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  SendMessageW(Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  if (format.dwMask & CFM_COLOR) {
    const COLORREF c = format.crTextColor;
    const bool dark = (format.dwEffects & CFE_AUTOCOLOR) || GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 0x60;
    if (!dark) return;
    format.dwMask = CFM_COLOR;
    format.dwEffects = 0;
    format.crTextColor = ToColorRef(Skin().ContentText);
    SendMessageW(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return;
  }
  if (to - from <= 1) return;
  const LONG middle = from + (to - from) / 2;
  RecolourDarkRuns(from, middle);
  RecolourDarkRuns(middle, to);
}

void TDUXRichViewer::SetZoom(int percent) {
  const std::optional<int> numerator = RichEditZoomNumerator(percent);
  if (!numerator) return;
  zoom_ = percent;
  SendMessageW(Handle(), EM_SETZOOM, WPARAM(*numerator), 64);
}

void TDUXRichViewer::Place(const RECT& rect, int dpi) {
  // The text grows with the DPI while the fonts inside the rich text keep their point sizes.
  if (dpi != dpi_) {
    SetZoom(MulDiv(zoom_, dpi, dpi_));
    dpi_ = dpi;
  }
  SetWindowPos(Handle(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Text a little away from the frame: the formatting rectangle, which the rich-edit control honours.
  RECT text;
  GetClientRect(Handle(), &text);
  InflateRect(&text, -ScaleToDpi(4, dpi), -ScaleToDpi(2, dpi));
  SendMessageW(Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&text));
}

bool TDUXRichViewer::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.code != EN_LINK) return false;
  const auto& link = reinterpret_cast<const ENLINK&>(header);
  result = 0;
  if (link.msg != WM_LBUTTONUP || link.chrg.cpMax <= link.chrg.cpMin) return true;
  std::wstring buffer(size_t(link.chrg.cpMax - link.chrg.cpMin) + 1, L'\0');
  TEXTRANGEW range{link.chrg, buffer.data()};
  const LRESULT length = SendMessageW(Handle(), EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
  buffer.resize(size_t(std::max<LRESULT>(length, 0)));
  if (!buffer.empty()) OpenLink(FromW(buffer.c_str(), buffer.size()));
  return true;
}

void TDUXRichViewer::SkinChanged() {
  SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, LPARAM(ToColorRef(Skin().Content)));
  // Shown anew: the dark mode recoloured all of the text, which the light mode must not keep.
  if (isRtf_)
    StreamIn();
  else
    SetText(String(plain_));
  TDUXMemo::SkinChanged();
}

}  // namespace dux::win
