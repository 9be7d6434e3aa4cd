// The in-house controls. Each is a real window of the system's matching class (a button is a BUTTON, a
// memo an EDIT, a progress bar a msctls_progress32), so keyboard focus, Tab order, the default button,
// mnemonics and screen readers work as everywhere in Windows; only the look is ours: each control answers
// the colour, owner-draw and custom-draw messages that its container (form.h) hands it, with the colours
// of the application's light or dark table, so it looks the same on Windows and under Wine.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "dux/format.h"
#include "dux/win/form.h"

namespace dux::win {

class TDUXControl {
 public:
  virtual ~TDUXControl() = default;
  TDUXControl(const TDUXControl&) = delete;
  TDUXControl& operator=(const TDUXControl&) = delete;

  HWND Handle() const { return window_.get(); }
  TDUXWindow& Parent() const { return parent_; }
  // The caption pass gives a named control with a caption the text of its name.
  const String& Name() const { return name_; }
  void SetName(StringView name) { name_ = String(name); }
  virtual bool HasCaption() const { return true; }
  String Caption() const;
  virtual void SetCaption(StringView text);

  // Design bounds at 96 DPI, relative to the container.
  void SetBounds(const TDUXRect& bounds) { bounds_ = bounds; }
  const TDUXRect& Bounds() const { return bounds_; }
  void SetAlign(TDUXAlign align, TDUXMargins margins) { align_ = align, margins_ = margins; }
  TDUXAlign Align() const { return align_; }
  // A control that another control places (the button inside an edit); its container leaves it alone.
  void SetPlacedByOwner() { placedByOwner_ = true; }
  bool PlacedByOwner() const { return placedByOwner_; }
  const TDUXMargins& Margins() const { return margins_; }
  // Font size in points at the container's DPI (9 unless set); the face is "Segoe UI".
  void SetFontSize(int points, bool bold = false);
  // A colour of its own for the text instead of the table's (a red heading, a link).
  void SetTextColor(std::optional<TDUXColor> color);
  // A background of its own for a control that stands on something other than the window colour.
  void SetBackgroundColor(std::optional<TDUXColor> color) { backgroundColor_ = color; }
  void SetVisible(bool visible);
  bool Visible() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;
  void Focus();
  // Places the window (pixels) and gives it the font of the container's DPI.
  virtual void Place(const RECT& rect, int dpi);

  std::function<void()> OnClick;

  // Messages that the container hands on; false: not handled.
  virtual bool OnColor(HDC dc, HBRUSH& brush);
  virtual bool OnDrawItem(const DRAWITEMSTRUCT&) { return false; }
  virtual bool OnNotify(const NMHDR&, LRESULT&) { return false; }
  virtual void OnCommand(WORD code);
  virtual void SkinChanged() { InvalidateRect(Handle(), nullptr, TRUE); }
  static TDUXControl* FromHandle(HWND window);

 protected:
  explicit TDUXControl(TDUXWindow& parent) : parent_(parent) {}
  void CreateHandle(const wchar_t* className, DWORD style, DWORD exStyle, StringView text = {});
  TDUXColor TextColor() const;
  virtual bool Underlined() const { return false; }
  const TDUXSkin& Skin() const { return TDUXApplication::Instance().Skin(); }
  HFONT Font() const { return font_.get(); }

 private:
  TDUXWindow& parent_;
  UniqueHWnd window_;
  UniqueHFont font_;
  String name_;
  TDUXRect bounds_;
  TDUXAlign align_ = TDUXAlign::None;
  TDUXMargins margins_;
  bool placedByOwner_ = false;
  int fontPoints_ = 9;
  bool fontBold_ = false;
  std::optional<TDUXColor> textColor_;

 protected:
  std::optional<TDUXColor> backgroundColor_;
};

// A push button drawn by its owner: flat face, accent frame when it is the default button.
class TDUXButton : public TDUXControl {
 public:
  TDUXButton(TDUXWindow& parent, int id, StringView caption = {});
  void SetDefault(bool isDefault);
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  bool default_ = false;
};

// A check box (BS_AUTOCHECKBOX) or radio button (BS_AUTORADIOBUTTON) painted through custom draw; where the
// system sends no custom draw, its own painting uses our text and background colours.
class TDUXCheckBox : public TDUXControl {
 public:
  explicit TDUXCheckBox(TDUXWindow& parent, StringView caption = {}) : TDUXCheckBox(parent, caption, false) {}
  bool Checked() const;
  // Does not run OnClick: only the user's toggle does.
  void SetChecked(bool checked);
  bool OnNotify(const NMHDR& header, LRESULT& result) override;

 protected:
  TDUXCheckBox(TDUXWindow& parent, StringView caption, bool radio);

 private:
  void DrawMark(HDC dc, const RECT& box, bool checked, bool enabled) const;
  bool radio_;
};

class TDUXRadioBox : public TDUXCheckBox {
 public:
  explicit TDUXRadioBox(TDUXWindow& parent, StringView caption = {}) : TDUXCheckBox(parent, caption, true) {}
};

// A static text; with a link target it is a link that opens in the browser when clicked.
class TDUXLabel : public TDUXControl {
 public:
  enum class TAlignment { Left, Center, Right };
  TDUXLabel(TDUXWindow& parent, bool wordWrap, TAlignment alignment = TAlignment::Left);
  void SetUrl(StringView url);
  const String& Url() const { return url_; }
  // Makes the label as wide and high as its text (a link in a line of its own).
  void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
  // A single line centred between top and bottom (beside a button).
  void SetVerticalCenter();
  // Only the text is drawn; what lies beneath (the page, an overlapping label) shows through, so labels may
  // overlap without hiding each other's lines.
  void SetTransparent();
  void SetCaption(StringView text) override;
  void Place(const RECT& rect, int dpi) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  void OnCommand(WORD code) override;

 protected:
  // A label that paints itself (OnDrawItem).
  struct OwnerDrawn {};
  TDUXLabel(TDUXWindow& parent, OwnerDrawn);
  bool Underlined() const override { return !url_.empty(); }

 private:
  // The parent repaints what lies beneath the label, which then draws its text on it.
  void RepaintBeneath();
  String url_;
  bool autoSize_ = false;
  bool transparent_ = false;
};

// A label whose text is a pattern with %s parameters (a language text that names something).
class TDUXFormattedLabel : public TDUXLabel {
 public:
  using TDUXLabel::TDUXLabel;
  void SetPattern(StringView pattern, std::initializer_list<FormatArg> values);
};

// A message under the inputs that they lead to something the user should know (an update, a copy that
// will be replaced): the system's warning icon with the text beside it, word-wrapped; hidden while empty.
class TDUXValidationLabel : public TDUXLabel {
 public:
  explicit TDUXValidationLabel(TDUXWindow& parent);
  void SetCaption(StringView text) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
};

// A single-line edit, optionally with a button inside its right end (Browse...).
class TDUXEdit : public TDUXControl {
 public:
  TDUXEdit(TDUXWindow& parent, StringView buttonCaption = {});
  bool HasCaption() const override { return false; }
  String Text() const { return Caption(); }
  void SetText(StringView text) { SetCaption(text); }
  TDUXButton* Button() const { return button_; }
  std::function<void()> OnChange;
  void Place(const RECT& rect, int dpi) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  void OnCommand(WORD code) override;

 private:
  TDUXButton* button_ = nullptr;  // a sibling owned by the container, over the edit's right end
};

// A read-only multi-line text with a vertical scroll bar.
class TDUXMemo : public TDUXControl {
 public:
  explicit TDUXMemo(TDUXWindow& parent);
  bool HasCaption() const override { return false; }
  void SetLines(const std::vector<String>& lines);
  void Place(const RECT& rect, int dpi) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  void SkinChanged() override;

 protected:
  struct TInner {};
  TDUXMemo(TDUXWindow& parent, TInner) : TDUXControl(parent) {}
  // Dark scroll bars where the system has them.
  void ApplyScrollBarTheme();
};

// A progress bar (0..100) painted in the accent colour on the track colour.
class TDUXProgressBar : public TDUXControl {
 public:
  explicit TDUXProgressBar(TDUXWindow& parent);
  bool HasCaption() const override { return false; }
  double Position() const { return position_; }
  void SetPosition(double position);

 private:
  static LRESULT CALLBACK PaintProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  double position_ = 0;
};

// Opens a web link with the shell's default action; a bare address becomes an http link. A program that
// runs elevated hands links to the opener it set instead, so that no browser starts with its rights.
void OpenLink(StringView url);
using LinkOpener = std::function<void(const String& url)>;
void SetLinkOpener(LinkOpener opener);

}  // namespace dux::win
