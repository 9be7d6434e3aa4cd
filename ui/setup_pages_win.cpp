/*
 * Implements the page framework: one child window per page class, text loading that reads each
 * named control's caption from the page's language section, control creation helpers, painting,
 * and the page list. The list builds each page from the standard set or from a factory given to
 * RegisterSetupPage, and keeps every page it builds.
 */
#include "ui/setup_pages_win.h"

#include <map>

#include "core/setup_resources_interface.h"
#include "dux/win/os_error.h"
#include "ui/standard_pages_win.h"
#include "ui/wizard_layout.h"

namespace setup::ui {
namespace {

std::map<TSetupPageKind, TSetupPageFactory>& RegisteredPages() {
  // A function-local static is created on first use, so registering from any static initialiser
  // finds the map ready.
  static std::map<TSetupPageKind, TSetupPageFactory> pages;
  return pages;
}

TWizardColors Colors() { return WizardColors(dux::win::TDUXApplication::Instance().DarkMode()); }

}  // namespace

// --- TSetupCustomPage

TSetupCustomPage::TSetupCustomPage(TSetup& setup, HWND wizard, TSetupPageKind kind, const wchar_t* className)
    : setup_(setup), kind_(kind) {
  const String name = dux::win::FromW(className);
  // Cutting the first six characters drops "TSetup", so L"TSetupPageSetup" gives "PageSetup"; a
  // name of six characters or fewer is kept whole.
  name_ = name.size() > 6 ? name.substr(6) : name;
  CreateChild(className, wizard);
}

void TSetupCustomPage::Changed() { setup_.SendNotify(kNotifyPageState, 0); }

// --- TSetupPage

String TSetupPage::GetText(StringView key) const { return Setup().Resources().GetText(Name(), key); }

void TSetupPage::LoadTexts() {
  title_ = GetText(u"Title");
  description_ = GetText(u"Description");
  // The wizard paints them in its header; the page's own name carries them for screen readers (and tests).
  SetWindowTextW(Handle(), dux::win::W(title_ + u": " + description_));
  for (const auto& control : Controls()) {
    // Controls with an empty name or no caption are skipped, so a label created with no name keeps
    // the text its page sets at run time.
    if (!control->Name().empty() && control->HasCaption()) control->SetCaption(GetText(control->Name()));
  }
}

TDUXLabel& TSetupPage::CreateLabel(const TDUXRect& bounds, StringView name, bool wordWrap) {
  return CreateControl<TDUXLabel>(bounds, name, wordWrap);
}

TDUXLabel& TSetupPage::CreateHeaderLabel(const TDUXRect& bounds, StringView name) {
  TDUXLabel& label = CreateLabel(bounds, name, false);
  label.SetFontSize(11);
  return label;
}

TDUXCheckBox& TSetupPage::CreateCheckBox(const TDUXRect& bounds, StringView name, std::function<void()> onClick) {
  TDUXCheckBox& box = CreateControl<TDUXCheckBox>(bounds, name);
  box.OnClick = std::move(onClick);
  return box;
}

TDUXRadioBox& TSetupPage::CreateRadioBox(const TDUXRect& bounds, StringView name, std::function<void()> onClick) {
  TDUXRadioBox& box = CreateControl<TDUXRadioBox>(bounds, name);
  box.OnClick = std::move(onClick);
  return box;
}

void TSetupPage::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, dux::win::TDUXApplication::Instance().Brush(Colors().Background));
}

// --- TSetupPageFullScreen

void TSetupPageFullScreen::CreateControls() {
  TSetupPage::CreateControls();
  const bool dark = dux::win::TDUXApplication::Instance().DarkMode();
  const auto stream = Setup().Resources().GetStream(dark ? u"wizard_dark.png" : u"wizard_light.png");
  sidePicture_ = dux::win::TDUXImage::LoadFromStream(*stream);
  body_ = &CreateLabel({210, 61, 610, 301}, u"L2", true);
  // 400 x 50 for a heading of two lines, over the body's top: both labels draw only their text, so
  // neither hides the other's lines.
  heading_ = &CreateLabel({210, 22, 610, 72}, u"L1", true);
  heading_->SetFontSize(11);
  body_->SetTransparent();
  heading_->SetTransparent();
}

void TSetupPageFullScreen::Paint(HDC dc, const RECT& client) {
  TSetupPage::Paint(dc, client);
  // Paint draws the picture only when LoadFromStream returned one. The picture fills 188 by 435 at
  // 96 DPI, scaled, over the background painted just before.
  if (sidePicture_) sidePicture_->DrawOpaque(dc, 0, 0, Scale(188), Scale(435));
}

// --- TSetupPageList

void RegisterSetupPage(TSetupPageKind kind, TSetupPageFactory factory) { RegisteredPages()[kind] = std::move(factory); }

TSetupCustomPage* TSetupPageList::Add(TSetupPageKind kind) {
  // A registered factory is consulted only for kinds CreateStandardPage does not make, so
  // registering a standard kind has no effect.
  std::unique_ptr<TSetupCustomPage> page = CreateStandardPage(kind, setup_, wizard_);
  if (!page) {
    const auto registered = RegisteredPages().find(kind);
    if (registered == RegisteredPages().end()) return nullptr;
    page = registered->second(setup_, wizard_);
    if (!page) return nullptr;
  }
  // Only TSetupPage and its subclasses get controls and texts; controls come first so that the
  // caption pass finds them by name.
  if (auto* withControls = dynamic_cast<TSetupPage*>(page.get())) {
    withControls->CreateControls();
    withControls->LoadTexts();
  }
  pages_.push_back(std::move(page));
  return pages_.back().get();
}

TSetupCustomPage* TSetupPageList::Next(const TSetupCustomPage* page) const {
  // The cast holds because every page in the list is a TSetupCustomPage, and a null from NextPage
  // stays null.
  return static_cast<TSetupCustomPage*>(NextPage(page));
}

TSetupCustomPage* TSetupPageList::Prev(const TSetupCustomPage* page) const {
  return static_cast<TSetupCustomPage*>(PrevPage(page));
}

}  // namespace setup::ui
