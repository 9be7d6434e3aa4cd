// TDUXRichViewer: a read-only memo whose window is the system's rich-edit control (RICHEDIT50W): rich text
// from a stream or plain text, the skin's colours, a zoom that follows the DPI, and links that open in the
// browser when clicked.
#pragma once

#include "dux/stream.h"
#include "dux/win/controls.h"

namespace dux::win {

class TDUXRichViewer : public TDUXMemo {
 public:
  // Loads MSFTEDIT.DLL from the system folder on first use; raises EOSError when it cannot.
  explicit TDUXRichViewer(TDUXWindow& parent);

  // Replaces the content with the RTF read from the stream's position to its end; nothing without one.
  void LoadFromStream(TDUXStream* stream);
  // Replaces the content with plain text.
  void SetText(StringView text);
  int Zoom() const { return zoom_; }
  // Percent; a ratio outside 2/64..4095/64 is ignored.
  void SetZoom(int percent);
  // Plain text of the content (what a screen reader and the tests read).
  String Text() const;

  void Place(const RECT& rect, int dpi) override;
  bool OnColor(HDC, HBRUSH&) override { return false; }
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void SkinChanged() override;

 private:
  void StreamIn();
  void ApplyTextStyle();
  void RecolourDarkRuns(LONG from, LONG to);
  // What was shown last, so that a change of the colour mode shows it again in the new colours.
  std::string rtf_;
  String plain_;
  bool isRtf_ = false;
  int zoom_ = 100;
  int dpi_ = 96;
};

}  // namespace dux::win
