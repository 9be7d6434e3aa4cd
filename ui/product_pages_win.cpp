/*
 * Runs the destination and mode page, where the user types or browses a folder, ticks the update
 * and backup options and picks portable or installed. Each handler passes its choice to the setup
 * session through the page model's Apply functions and then redraws from a fresh view. Refresh is
 * where the controls get their state. The editing_ flag keeps Refresh from overwriting the path
 * box while the user types.
 */
#include "ui/product_pages_win.h"

#include "core/setup_product_info.h"
#include "core/setup_resources_interface.h"
#include "dux/win/folder_browser.h"
#include "ui/setup_page_model.h"

namespace setup::ui {

using dux::win::TDUXAlign;

// --- destination and mode

TSetupPageSetup::TSetupPageSetup(TSetup& setup, HWND wizard)
    : TSetupPage(setup, wizard, TSetupPageKind::Setup, L"TSetupPageSetup") {}

void TSetupPageSetup::CreateControls() {
  TSetupPage::CreateControls();
  // Bounds are at 96 DPI, and each name is the language key the caption pass gives the control.
  CreateHeaderLabel({40, 30, 580, 50}, u"LB1");
  edit_ = &CreateControl<dux::win::TDUXEdit>({60, 70, 600, 91}, u"PathEdit", GetText(u"Browse"));
  edit_->OnChange = [this] { EditChanged(); };
  edit_->Button()->OnClick = [this] { Browse(); };
  update_ = &CreateCheckBox({60, 100, 600, 117}, u"CB1", [this] { OptionsClicked(); });
  backup_ = &CreateCheckBox({60, 120, 600, 137}, u"CB4", [this] { OptionsClicked(); });
  CreateHeaderLabel({40, 150, 580, 170}, u"LB2");
  portable_ = &CreateRadioBox({60, 186, 600, 202}, u"CB3", [this] { ModeClicked(); });
  TDUXLabel& hint = CreateLabel({79, 206, 600, 250}, u"CB3Hint", true);
  hint.SetEnabled(false);
  installed_ = &CreateRadioBox({60, 252, 600, 268}, u"CB2", [this] { ModeClicked(); });
  // An update or a second copy is said in one line under the choices; at most one of them applies at a time.
  warning_ = &CreateControl<dux::win::TDUXValidationLabel>({0, 0, 0, 40}, u"");
  // The label's zero bounds do not place it; bottom alignment does, and Refresh sets its caption.
  warning_->SetAlign(TDUXAlign::Bottom, {40, 0, 40, 16});
  warning_->SetFontSize(9, true);
}

void TSetupPageSetup::Prepare() {
  TSetupPage::Prepare();
  Refresh();
}

void TSetupPageSetup::Refresh() {
  // Changed comes first, so the wizard asks CanGoNext again after any change.
  Changed();
  // While the user types, the box is left alone; otherwise it is brought in line with the
  // session's path, as after browsing or on entering the page.
  if (!editing_ && edit_->Text() != Setup().DestPath()) edit_->SetText(Setup().DestPath());
  const TSetupPageView view = SetupPageView(Setup());
  update_->SetChecked(view.UpdateChecked);
  update_->SetVisible(view.UpdateVisible);
  backup_->SetChecked(view.BackupChecked);
  backup_->SetVisible(view.BackupVisible);
  portable_->SetEnabled(view.ModeEnabled);
  installed_->SetEnabled(view.ModeEnabled);
  portable_->SetChecked(view.Portable);
  installed_->SetChecked(!view.Portable);
  String warnings;
  // Warnings are joined with line breaks; with none, the label is blank.
  for (const String& key : view.Warnings) warnings += (warnings.empty() ? u"" : u"\n") + GetText(key);
  warning_->SetCaption(warnings);
}

void TSetupPageSetup::EditChanged() {
  // The session adds a backslash to what it stores: the user's text stays as typed.
  editing_ = true;
  // The flag is reset on both paths, so an ApplyPath that throws does not leave Refresh ignoring
  // the box for good.
  try {
    ApplyPath(edit_->Text());
  } catch (...) {
    editing_ = false;
    throw;
  }
  editing_ = false;
}

void TSetupPageSetup::ApplyPath(dux::StringView path) {
  // Refreshes only when ApplyDestPath returns true.
  if (ApplyDestPath(Setup(), path)) Refresh();
}

void TSetupPageSetup::Browse() {
  ISetupResources& resources = Setup().Resources();
  const dux::win::TDUXFolderBrowserTexts texts{
      resources.GetText(u"Common", u"lBrowse"), resources.GetText(u"Common", u"lNewFolder"),
      resources.GetText(u"Common", u"lOk"), resources.GetText(u"Common", u"lCancel")};
  const std::optional<String> folder = dux::win::BrowseForFolder(Handle(), texts, Setup().DestPath());
  // A cancelled dialog changes nothing; a chosen folder passes through BrowsedDestination with the
  // product name before it is applied.
  if (folder) ApplyPath(BrowsedDestination(*folder, Setup().ProductInfo().GetProductName()));
}

void TSetupPageSetup::OptionsClicked() {
  ApplyUpdateOptions(Setup(), update_->Checked(), backup_->Checked());
  Refresh();
}

void TSetupPageSetup::ModeClicked() {
  ApplyMode(Setup(), portable_->Checked());
  Refresh();
}

// --- registration

void RegisterProductPages() {
  RegisterSetupPage(TSetupPageKind::Setup, [](TSetup& setup, HWND wizard) -> std::unique_ptr<TSetupCustomPage> {
    return std::make_unique<TSetupPageSetup>(setup, wizard);
  });
}

}  // namespace setup::ui
