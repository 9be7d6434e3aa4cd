// The in-house controls on real windows under Wine: each is a window of the system's matching class, and
// behaves as the pages rely on.
#include "dux/win/controls.h"

#include <gtest/gtest.h>
#include <richedit.h>

#include "dux/case_map.h"
#include "dux/memory_stream.h"
#include "dux/win/os_error.h"
#include "dux/win/rich_viewer.h"

namespace dux::win {
namespace {

class TestForm : public TDUXForm {
 public:
  TestForm() { CreateForm(L"TDUXControlsTestForm", u"Controls", 400, 300); }
};

String ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return FromW(name);
}

TEST(Controls, EachIsAWindowOfTheSystemsMatchingClass) {
  TestForm form;
  const struct {
    HWND window;
    const char16_t* cls;
  } cases[] = {
      {form.Adopt(std::make_unique<TDUXButton>(form, 1, u"&Next")).Handle(), u"Button"},
      {form.Adopt(std::make_unique<TDUXCheckBox>(form, u"Check")).Handle(), u"Button"},
      {form.Adopt(std::make_unique<TDUXRadioBox>(form, u"Radio")).Handle(), u"Button"},
      {form.Adopt(std::make_unique<TDUXLabel>(form, true)).Handle(), u"Static"},
      {form.Adopt(std::make_unique<TDUXEdit>(form, u"Browse...")).Handle(), u"Edit"},
      {form.Adopt(std::make_unique<TDUXMemo>(form)).Handle(), u"Edit"},
      {form.Adopt(std::make_unique<TDUXProgressBar>(form)).Handle(), u"msctls_progress32"},
      {form.Adopt(std::make_unique<TDUXRichViewer>(form)).Handle(), u"RICHEDIT50W"},
  };
  for (const auto& c : cases) EXPECT_TRUE(SameText(ClassOf(c.window), c.cls)) << ToUtf8(c.cls);
  // Check box and radio button keep the system's own kinds, which screen readers announce.
  EXPECT_EQ(GetWindowLongW(cases[1].window, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(GetWindowLongW(cases[2].window, GWL_STYLE) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
  EXPECT_TRUE(GetWindowLongW(cases[5].window, GWL_STYLE) & ES_READONLY);
}

TEST(Controls, OnlyTheUsersToggleRunsTheClickHandler) {
  TestForm form;
  TDUXCheckBox& box = form.Adopt(std::make_unique<TDUXCheckBox>(form, u"Check"));
  box.SetBounds({10, 10, 200, 27});  // a press counts only inside the control
  form.LayoutControls();
  int clicks = 0;
  box.OnClick = [&] { ++clicks; };
  box.SetChecked(true);
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(clicks, 0);
  SendMessageW(box.Handle(), BM_CLICK, 0, 0);  // what the mouse and the space bar do
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(clicks, 1);
}

TEST(Controls, EditButtonValidationAndFormattedLabels) {
  TestForm form;
  TDUXEdit& edit = form.Adopt(std::make_unique<TDUXEdit>(form, u"Browse..."));
  ASSERT_NE(edit.Button(), nullptr);
  edit.SetBounds({10, 10, 390, 35});
  form.LayoutControls();
  int changes = 0, browses = 0;
  edit.OnChange = [&] { ++changes; };
  edit.Button()->OnClick = [&] { ++browses; };
  edit.SetText(u"C:\\VORN\\");
  SendMessageW(edit.Button()->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(edit.Text(), u"C:\\VORN\\");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(browses, 1);

  TDUXValidationLabel& check = form.Adopt(std::make_unique<TDUXValidationLabel>(form));
  EXPECT_FALSE(check.Visible());
  check.SetCaption(u"The folder cannot be created");
  EXPECT_TRUE(check.Visible());
  check.SetCaption(u"");
  EXPECT_FALSE(check.Visible());

  TDUXFormattedLabel& label = form.Adopt(std::make_unique<TDUXFormattedLabel>(form, true));
  label.SetPattern(u"The add-ons are provided by %s.", {u"Example Ltd"});
  EXPECT_EQ(label.Caption(), u"The add-ons are provided by Example Ltd.");
}

TEST(RichViewer, ZoomRatioAndItsLimits) {
  TestForm form;
  TDUXRichViewer& viewer = form.Adopt(std::make_unique<TDUXRichViewer>(form));
  const auto ratio = [&] {
    WPARAM numerator = 0;
    LPARAM denominator = 0;
    SendMessageW(viewer.Handle(), EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator),
                 reinterpret_cast<LPARAM>(&denominator));
    return std::pair<WPARAM, LPARAM>{numerator, denominator};
  };
  viewer.SetZoom(150);
  EXPECT_EQ(viewer.Zoom(), 150);
  EXPECT_EQ(ratio(), (std::pair<WPARAM, LPARAM>{96, 64}));
  viewer.SetZoom(0);  // outside the range: nothing changes
  EXPECT_EQ(viewer.Zoom(), 150);
  EXPECT_EQ(ratio(), (std::pair<WPARAM, LPARAM>{96, 64}));
}

TEST(RichViewer, RichTextPlainTextAndEmptyStreams) {
  TestForm form;
  TDUXRichViewer& viewer = form.Adopt(std::make_unique<TDUXRichViewer>(form));
  TDUXMemoryStream rtf(std::string("{\\rtf1\\ansi {\\b Licence} terms\\par}"));
  viewer.LoadFromStream(&rtf);
  EXPECT_EQ(viewer.Text().substr(0, 14), u"Licence terms");
  viewer.LoadFromStream(nullptr);  // no licence: the viewer keeps what it has
  EXPECT_EQ(viewer.Text().substr(0, 14), u"Licence terms");
  TDUXMemoryStream empty;
  viewer.LoadFromStream(&empty);
  EXPECT_EQ(viewer.Text(), u"");
  viewer.SetText(u"Destination folder:\r\n * C:\\VORN\\");
  EXPECT_NE(viewer.Text().find(u"C:\\VORN\\"), String::npos);
  // Read-only for the user.
  EXPECT_TRUE(GetWindowLongW(viewer.Handle(), GWL_STYLE) & ES_READONLY);
}

// A move to a monitor of 150 %: the system sends WM_DPICHANGED with the new DPI and a suggested place.
TEST(Controls, AMoveToAnotherDpiRescalesTheFormItsControlsAndTheRichText) {
  TestForm form;
  TDUXButton& button = form.Adopt(std::make_unique<TDUXButton>(form, 1, u"Next"));
  button.SetBounds({100, 200, 221, 225});
  TDUXRichViewer& viewer = form.Adopt(std::make_unique<TDUXRichViewer>(form));
  viewer.SetBounds({10, 10, 390, 190});
  form.ChangeScale(96);
  ASSERT_EQ(form.Dpi(), 96);  // the test assumes the prefix's 96 DPI
  RECT suggested{50, 50, 700, 550};
  SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

  RECT client;
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 450);
  RECT placed;
  GetWindowRect(button.Handle(), &placed);
  MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, 150);
  EXPECT_EQ(placed.top, 300);
  EXPECT_EQ(placed.right - placed.left, 182);  // 121 * 1.5 = 181.5, rounded as MulDiv does
  EXPECT_EQ(viewer.Zoom(), 150);
  // The font follows too: text of the same size is half as high again.
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(button.Handle(), WM_GETFONT, 0, 0));
  LOGFONTW logFont{};
  GetObjectW(font, sizeof(logFont), &logFont);
  EXPECT_EQ(logFont.lfHeight, -MulDiv(9, 144, 72));
}

}  // namespace
}  // namespace dux::win
