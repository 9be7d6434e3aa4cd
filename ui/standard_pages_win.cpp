/*
 * Builds the standard wizard pages by kind and gives each its controls and behaviour. Each page
 * lays out its controls in CreateControls and refreshes them from the session in Prepare when it
 * is selected. CanGoNext and CanGoBack decide whether the user may move on or back. The ready page
 * asks each of the product's actions to describe itself into one summary. The install page starts
 * the worker and repaints its bars and status line from the worker's notifications. The finish
 * page writes the state of its action check boxes to the session's settings.
 */
#include "ui/standard_pages_win.h"

#include "core/setup_product_info.h"
#include "core/setup_resources_interface.h"
#include "core/setup_script.h"
#include "core/setup_summary_builder.h"
#include "core/setup_text_source.h"
#include "dux/ini_file.h"
#include "dux/string_list.h"
#include "ui/wizard_layout.h"

namespace setup::ui {
namespace {

using dux::win::TDUXAlign;
using dux::win::TDUXMemo;
using dux::win::TDUXProgressBar;
using dux::win::TDUXRichViewer;

// The session's language texts as the summary builder reads them.
class TResourceTexts final : public ISetupTextSource {
 public:
  explicit TResourceTexts(ISetupResources& resources) : resources_(resources) {}
  String GetText(StringView section, StringView key) const override { return resources_.GetText(section, key); }

 private:
  // Held by reference, so the adapter must not outlive the resources; the ready page keeps it only
  // for the length of its Prepare.
  ISetupResources& resources_;
};

}  // namespace

// Any kind without a case here falls to default and yields null, so callers must check the result
// before using it.
std::unique_ptr<TSetupCustomPage> CreateStandardPage(TSetupPageKind kind, TSetup& setup, HWND wizard) {
  switch (kind) {
    case TSetupPageKind::Welcome: return std::make_unique<TSetupPageWelcome>(setup, wizard);
    case TSetupPageKind::License: return std::make_unique<TSetupPageLicense>(setup, wizard);
    case TSetupPageKind::ReadyToInstall: return std::make_unique<TSetupPageReadyToInstall>(setup, wizard);
    case TSetupPageKind::Install: return std::make_unique<TSetupPageInstall>(setup, wizard);
    case TSetupPageKind::Uninstall: return std::make_unique<TSetupPageUninstall>(setup, wizard);
    case TSetupPageKind::Finish: return std::make_unique<TSetupPageFinish>(setup, wizard);
    case TSetupPageKind::UninstallFinish: return std::make_unique<TSetupPageUninstallFinish>(setup, wizard);
    default: return nullptr;
  }
}

TSetupPageWelcome::TSetupPageWelcome(TSetup& setup, HWND wizard)
    : TSetupPageFullScreen(setup, wizard, TSetupPageKind::Welcome, L"TSetupPageWelcome") {}

// --- licence

TSetupPageLicense::TSetupPageLicense(TSetup& setup, HWND wizard)
    : TSetupPage(setup, wizard, TSetupPageKind::License, L"TSetupPageLicense") {}

void TSetupPageLicense::CreateControls() {
  TSetupPage::CreateControls();
  viewer_ = &CreateControl<TDUXRichViewer>({}, u"");
  viewer_->SetAlign(TDUXAlign::Client, {28, 22, 28, 4});
  // Toggling the box calls Changed(), so Next, which CanGoNext enables only while the box is
  // checked, can follow it.
  accept_ = &CreateCheckBox({0, 0, 0, 16}, u"L1", [this] { Changed(); });
  accept_->SetAlign(TDUXAlign::Bottom, {28, 4, 28, 22});
}

void TSetupPageLicense::Prepare() {
  TSetupPage::Prepare();
  // Without a licence stream the viewer keeps its current text; the stream is released when the if
  // statement ends.
  if (const std::unique_ptr<dux::TDUXStream> licence = Setup().Resources().GetLicenseStream())
    viewer_->LoadFromStream(licence.get());
}

void TSetupPageLicense::Shown() {
  // Before acceptance the licence text gets the focus for keyboard scrolling; the wizard leaves
  // focus inside the page alone once Shown has set it.
  if (!accept_->Checked()) viewer_->Focus();
}

// --- ready

TSetupPageReadyToInstall::TSetupPageReadyToInstall(TSetup& setup, HWND wizard)
    : TSetupPage(setup, wizard, TSetupPageKind::ReadyToInstall, L"TSetupPageReadyToInstall") {}

void TSetupPageReadyToInstall::CreateControls() {
  TSetupPage::CreateControls();
  viewer_ = &CreateControl<TDUXRichViewer>({}, u"");
  viewer_->SetAlign(TDUXAlign::Client, {28, 22, 28, 22});
  // Disabled, so the wizard's first-input search skips the summary and it takes no input.
  viewer_->SetEnabled(false);
}

void TSetupPageReadyToInstall::Prepare() {
  TSetupPage::Prepare();
  // Each action describes itself from the settings that the earlier pages wrote.
  const TResourceTexts texts(Setup().Resources());
  TSetupSummaryBuilder builder(texts);
  // Each action class is instantiated, writes its part into the shared builder, and is destroyed
  // at the end of the lambda. The summary is rebuilt on every entry, so settings changed after
  // going back show up.
  Setup().ProductInfo().PopulateActions([&](TSetupActionClass actionClass) {
    const std::unique_ptr<TSetupAction> action = actionClass(Setup());
    action->BuildSummary(builder);
  });
  viewer_->SetText(builder.ToString());
}

// --- progress

TSetupPageInstall::TSetupPageInstall(TSetup& setup, HWND wizard, TSetupPageKind kind, const wchar_t* className)
    : TSetupPage(setup, wizard, kind, className) {
  // Registered from construction until the destructor removes it, so the session never calls
  // Notify on a destroyed page.
  Setup().AddListener(this);
}

TSetupPageInstall::~TSetupPageInstall() { Setup().RemoveListener(this); }

void TSetupPageInstall::CreateControls() {
  TSetupPage::CreateControls();
  action_ = &CreateControl<TDUXProgressBar>({30, 40, 610, 58}, u"");
  overall_ = &CreateControl<TDUXProgressBar>({30, 65, 610, 83}, u"");
  status_ = &CreateControl<TDUXLabel>({30, 16, 610, 34}, u"", false);
  status_->SetFontSize(8);
}

void TSetupPageInstall::Prepare() {
  TSetupPage::Prepare();
  // Unnamed, so the caption pass leaves it to the worker's status lines.
  if (Setup().State() == kSetupStateIdle) status_->SetCaption(GetText(u"L1"));
  // Prepare runs on selection, so the worker starts only once the user reaches this page.
  Setup().Run(false);
}

void TSetupPageInstall::Notify(int32_t code, intptr_t data) {
  switch (code) {
    // From here CanGoNext answers true; nothing in this file clears the flag again.
    case kNotifyFinished: finished_ = true; break;
    case kNotifyProgress: {
      const TProgressBars bars = ProgressBarsOf(data);
      // Unchanged positions skip the synchronous repaint below. For example, a second report of
      // the same action and overall values returns here.
      if (bars.Action == action_->Position() && bars.Overall == overall_->Position()) return;
      action_->SetPosition(bars.Action);
      overall_->SetPosition(bars.Overall);
      // The worker waits until this returns: paint now, so that the page never looks frozen.
      RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      break;
    }
    case kNotifyStatusText:
      status_->SetCaption(NotifyText(data));
      RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      break;
    default: break;
  }
}

// --- finish

void TSetupPageCustomFinish::CreateControls() {
  TSetupPageFullScreen::CreateControls();
  memo_ = &CreateControl<TDUXMemo>({}, u"");
  memo_->SetAlign(TDUXAlign::Client, {210, 120, 20, 4});
}

void TSetupPageCustomFinish::Prepare() {
  TSetupPageFullScreen::Prepare();
  // The memo's visibility is what ErrorsShown reads, so subclasses must call this Prepare before
  // they ask.
  const bool errors = Setup().HasErrors();
  memo_->SetVisible(errors);
  if (!errors) return;
  Heading().SetTextColor(0xFF0000);
  Heading().SetCaption(GetText(u"E1"));
  std::vector<String> lines;
  // Copies the session's error lines in order into the memo.
  for (int32_t i = 0; i < Setup().Errors().Count(); ++i) lines.push_back(Setup().Errors().Strings(i));
  memo_->SetLines(lines);
  Body().SetCaption(GetText(u"E2"));
}

TSetupPageFinish::TSetupPageFinish(TSetup& setup, HWND wizard)
    : TSetupPageCustomFinish(setup, wizard, TSetupPageKind::Finish, L"TSetupPageFinish") {}

void TSetupPageFinish::CreateControls() {
  TSetupPageCustomFinish::CreateControls();
  link_ = &CreateControl<TDUXLabel>({0, 0, 0, 16}, u"L3", false, TDUXLabel::TAlignment::Center);
  link_->SetAlign(TDUXAlign::Bottom, {210, 0, 20, 4});
  // The label opens the product's home page, sits at the bottom and sizes itself to its text.
  link_->SetUrl(Setup().ProductInfo().GetHomePage());
  link_->SetTextColor(0x0066CC);
  link_->SetFontSize(8);
  link_->SetAutoSize(true);
  const TSetupScriptGroup& actions = Setup().Resources().Script().Actions;
  for (size_t i = 0; i < actions.Count(); ++i) {
    // One box per Actions entry, 24 units apart from 120: the first spans 120 to 137, the second
    // 144 to 161. Their texts are keyed CB1, CB2 and so on.
    const int top = 120 + 24 * int(i);
    TDUXCheckBox& box =
        CreateCheckBox({210, top, 530, top + 17}, u"CB" + dux::IntToStr(int64_t(i + 1)), [this] { Save(); });
    box.SetChecked(true);
    boxes_.push_back(&box);
  }
}

void TSetupPageFinish::Prepare() {
  TSetupPageCustomFinish::Prepare();
  const TSetupScriptGroup& actions = Setup().Resources().Script().Actions;
  // Bounded by both counts, so a mismatch between boxes and script entries is ignored rather than
  // indexed past. Boxes are hidden while errors are shown.
  for (size_t i = 0; i < boxes_.size() && i < actions.Count(); ++i) {
    boxes_[i]->SetCaption(GetText(actions.Items(i).GetValue()));
    boxes_[i]->SetVisible(!ErrorsShown());
  }
  // Saving on entry records the initial checked states, hidden boxes included, even if the user
  // never clicks one.
  Save();
}

void TSetupPageFinish::Save() {
  const TSetupScriptGroup& actions = Setup().Resources().Script().Actions;
  for (size_t i = 0; i < boxes_.size() && i < actions.Count(); ++i)
    Setup().Settings().WriteBool(u"Actions", actions.Items(i).Name, boxes_[i]->Checked());
}

TSetupPageUninstallFinish::TSetupPageUninstallFinish(TSetup& setup, HWND wizard)
    : TSetupPageCustomFinish(setup, wizard, TSetupPageKind::UninstallFinish, L"TSetupPageUninstallFinish") {}

}  // namespace setup::ui
