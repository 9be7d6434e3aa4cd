// The wizard's page framework: the page base classes, the owning page list with its navigation, the
// creation helpers with which a page builds its controls at 96-DPI bounds, and the caption pass that gives
// every named control the language text of its name from the section named after the page.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/setup.h"
#include "dux/win/controls.h"
#include "dux/win/image.h"
#include "ui/page_navigation.h"

namespace setup::ui {

using dux::String;
using dux::StringView;
using dux::TDUXRect;
using dux::win::TDUXCheckBox;
using dux::win::TDUXLabel;
using dux::win::TDUXRadioBox;

class TSetupCustomPage : public dux::win::TDUXCustomControl, public INavigablePage {
 public:
  ~TSetupCustomPage() override = default;

  TSetupPageKind Kind() const override { return kind_; }
  // The page's name and language section: its class name without "TSetup" ("PageWelcome").
  const String& Name() const { return name_; }
  // 0..100: drawn in the progress strip and added to the taskbar progress.
  virtual int GetProgress() const { return 0; }
  // Every time the page is entered, forwards or backwards, just before it shows.
  virtual void Prepare() {}
  // After the page became visible (the focus may go to one of its controls).
  virtual void Shown() {}
  // The pages that cover the window's header and progress strip.
  virtual bool FullScreen() const { return false; }
  // Tells the wizard that an input changed on which CanGoNext depends (notification 5).
  void Changed();

 protected:
  // Creates the hidden page window, of the class named after the page, under the wizard's window.
  TSetupCustomPage(TSetup& setup, HWND wizard, TSetupPageKind kind, const wchar_t* className);
  TSetup& Setup() const { return setup_; }

 private:
  TSetup& setup_;
  TSetupPageKind kind_;
  String name_;
};

class TSetupPage : public TSetupCustomPage {
 public:
  const String& Title() const { return title_; }
  const String& Description() const { return description_; }
  // Builds the controls; the list calls it once, right after construction.
  virtual void CreateControls() {}
  // Title, description, then every named control with a caption gets the text of its name.
  virtual void LoadTexts();
  String GetText(StringView key) const;

 protected:
  using TSetupCustomPage::TSetupCustomPage;
  // Creates a control owned by the page at `bounds` (96 DPI), named `name` (empty: the caption pass leaves
  // it alone).
  template <typename T, typename... Args>
  T& CreateControl(const TDUXRect& bounds, StringView name, Args&&... args) {
    auto control = std::make_unique<T>(*this, std::forward<Args>(args)...);
    control->SetBounds(bounds);
    control->SetName(name);
    return Adopt(std::move(control));
  }
  TDUXLabel& CreateLabel(const TDUXRect& bounds, StringView name, bool wordWrap);
  // A heading of an option group: 11 points.
  TDUXLabel& CreateHeaderLabel(const TDUXRect& bounds, StringView name);
  TDUXCheckBox& CreateCheckBox(const TDUXRect& bounds, StringView name, std::function<void()> onClick);
  TDUXRadioBox& CreateRadioBox(const TDUXRect& bounds, StringView name, std::function<void()> onClick);
  void Paint(HDC dc, const RECT& client) override;

 private:
  String title_;
  String description_;
};

// A page over the whole area above the footer: the side picture down the left, a heading and a body.
class TSetupPageFullScreen : public TSetupPage {
 public:
  bool FullScreen() const override { return true; }
  void CreateControls() override;

 protected:
  using TSetupPage::TSetupPage;
  void Paint(HDC dc, const RECT& client) override;
  TDUXLabel& Heading() const { return *heading_; }
  TDUXLabel& Body() const { return *body_; }

 private:
  std::unique_ptr<dux::win::TDUXImage> sidePicture_;  // chosen for the mode of the moment the page is built
  TDUXLabel* body_ = nullptr;
  TDUXLabel* heading_ = nullptr;
};

// Makes the page of a kind under the wizard's window; null for a kind it does not know.
using TSetupPageFactory = std::function<std::unique_ptr<TSetupCustomPage>(TSetup& setup, HWND wizard)>;

// The product's own pages (setup, add-ons, integration, uninstall options) register here; a kind that nobody
// registered is left out of the wizard.
void RegisterSetupPage(TSetupPageKind kind, TSetupPageFactory factory);

// The wizard's pages in navigation order; owns them.
class TSetupPageList final : public TPageNavigation {
 public:
  TSetupPageList(TSetup& setup, HWND wizard) : setup_(setup), wizard_(wizard) {}
  // Creates a page of the kind, builds its controls and loads its texts, and appends it; null when no page
  // of that kind is known.
  TSetupCustomPage* Add(TSetupPageKind kind);
  int Count() const override { return int(pages_.size()); }
  TSetupCustomPage& At(int index) const override { return *pages_.at(size_t(index)); }
  TSetupCustomPage& First() const { return At(0); }
  TSetupCustomPage& Last() const { return At(Count() - 1); }
  TSetupCustomPage* Next(const TSetupCustomPage* page) const;
  TSetupCustomPage* Prev(const TSetupCustomPage* page) const;

 private:
  TSetup& setup_;
  HWND wizard_;
  std::vector<std::unique_ptr<TSetupCustomPage>> pages_;
};

}  // namespace setup::ui
