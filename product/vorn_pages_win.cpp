/*
 * Builds the product's four wizard pages and registers a factory for each one by page kind. Each
 * page creates its controls in CreateControls, fills them from the session in Prepare, and writes
 * every click straight back. The destination page does this through ApplyDestPath,
 * ApplyUpdateOptions and ApplyMode, then redraws everything from SetupPageView. The other pages
 * write into the session's settings under "Common" or "Integration". The destination page's
 * editing_ flag keeps Refresh from overwriting the edit while the user's own typing is being
 * applied.
 */
#include "product/vorn_pages_win.h"

#include "core/setup_product_info.h"
#include "core/setup_resources_interface.h"
#include "dux/ini_file.h"
#include "dux/win/folder_browser.h"
#include "product/setup_page_model.h"

namespace setup::vorn {

using dux::win::TDUXAlign;

// --- destination and mode

TSetupPageSetup::TSetupPageSetup(TSetup& setup, HWND wizard)
    : TSetupPage(setup, wizard, TSetupPageKind::Setup, L"TSetupPageSetup") {}

void TSetupPageSetup::CreateControls() {
  TSetupPage::CreateControls();
  CreateHeaderLabel({40, 30, 580, 50}, u"LB1");
  // The edit's built-in button opens the folder browser, so typing and browsing both end in
  // ApplyPath.
  edit_ = &CreateControl<dux::win::TDUXEdit>({60, 70, 600, 91}, u"PathEdit", GetText(u"Browse"));
  edit_->OnChange = [this] { EditChanged(); };
  edit_->Button()->OnClick = [this] { Browse(); };
  // Both check boxes lead to OptionsClicked, which hands over the states of both together, not
  // just the one that was clicked.
  update_ = &CreateCheckBox({60, 100, 600, 117}, u"CB1", [this] { OptionsClicked(); });
  backup_ = &CreateCheckBox({60, 120, 600, 137}, u"CB4", [this] { OptionsClicked(); });
  CreateHeaderLabel({40, 150, 580, 170}, u"LB2");
  portable_ = &CreateRadioBox({60, 186, 600, 202}, u"CB3", [this] { ModeClicked(); });
  TDUXLabel& hint = CreateLabel({79, 206, 600, 250}, u"CB3Hint", true);
  // The hint label is created disabled, so it is drawn apart from the radio choices it explains.
  hint.SetEnabled(false);
  installed_ = &CreateRadioBox({60, 252, 600, 268}, u"CB2", [this] { ModeClicked(); });
  // An update, a second copy or a refused destination is said in one line under the choices; at most one
  // of them applies at a time.
  warning_ = &CreateControl<dux::win::TDUXValidationLabel>({0, 0, 0, 40}, u"");
  warning_->SetAlign(TDUXAlign::Bottom, {40, 0, 40, 16});
  warning_->SetFontSize(9, true);
}

// The view is rebuilt from the session on each call, so the Next button follows the same state
// that Refresh last showed.
bool TSetupPageSetup::CanGoNext() const { return SetupPageView(Setup()).NextEnabled; }

void TSetupPageSetup::Prepare() {
  TSetupPage::Prepare();
  Refresh();
}

void TSetupPageSetup::Refresh() {
  Changed();
  // While EditChanged is applying the typed text, the edit keeps it. Otherwise the edit is
  // rewritten only when it differs from the stored destination, for example after Browse or on
  // entering the page.
  if (!editing_ && edit_->Text() != Setup().DestPath()) edit_->SetText(Setup().DestPath());
  const TSetupPageView view = SetupPageView(Setup());
  update_->SetChecked(view.UpdateChecked);
  update_->SetVisible(view.UpdateVisible);
  backup_->SetChecked(view.BackupChecked);
  backup_->SetVisible(view.BackupVisible);
  portable_->SetEnabled(view.ModeEnabled);
  installed_->SetEnabled(view.ModeEnabled);
  // The two radios are always set as a pair from one flag, so exactly one of them is checked.
  portable_->SetChecked(view.Portable);
  installed_->SetChecked(!view.Portable);
  // The refusal comes first and each warning follows on its own line. For example, no refusal and
  // warnings {A, B} give "text(A)\ntext(B)", with no leading line break.
  String warnings = view.Refusal.empty() ? String() : GetText(view.Refusal);
  for (const String& key : view.Warnings) warnings += (warnings.empty() ? u"" : u"\n") + GetText(key);
  warning_->SetCaption(warnings);
}

void TSetupPageSetup::EditChanged() {
  // The session adds a backslash to what it stores: the user's text stays as typed.
  editing_ = true;
  // The flag is cleared again on the way out of a throw, so a failed path still leaves later
  // refreshes free to update the edit.
  try {
    ApplyPath(edit_->Text());
  } catch (...) {
    editing_ = false;
    throw;
  }
  editing_ = false;
}

void TSetupPageSetup::ApplyPath(dux::StringView path) {
  // The page is redrawn only when ApplyDestPath returns true; otherwise the controls stay as they
  // are.
  if (ApplyDestPath(Setup(), path)) Refresh();
}

void TSetupPageSetup::Browse() {
  ISetupResources& resources = Setup().Resources();
  // The browser's captions come from the "Common" texts of the setup resources, not from this
  // page's own texts.
  const dux::win::TDUXFolderBrowserTexts texts{
      resources.GetText(u"Common", u"lBrowse"), resources.GetText(u"Common", u"lNewFolder"),
      resources.GetText(u"Common", u"lOk"), resources.GetText(u"Common", u"lCancel")};
  // The browser opens at the current destination; when no folder comes back, nothing changes.
  const std::optional<String> folder = dux::win::BrowseForFolder(Handle(), texts, Setup().DestPath());
  // The chosen folder and the product name go through BrowsedDestination. Because editing_ is
  // false here, the Refresh that follows writes the result into the edit.
  if (folder) ApplyPath(BrowsedDestination(*folder, Setup().ProductInfo().GetProductName()));
}

void TSetupPageSetup::OptionsClicked() {
  ApplyUpdateOptions(Setup(), update_->Checked(), backup_->Checked());
  Refresh();
}

void TSetupPageSetup::ModeClicked() {
  // Only the portable radio is read; the installed radio is always its complement after Refresh.
  ApplyMode(Setup(), portable_->Checked());
  Refresh();
}

// --- add-ons

TSetupPageAddons::TSetupPageAddons(TSetup& setup, HWND wizard)
    : TSetupPage(setup, wizard, TSetupPageKind::Addons, L"TSetupPageAddons"),
      values_(setup.Resources().GetStrings(u"addons.ini")) {
  // The picture's resource name is the value of key I0 in addons.ini, so the page cannot be built
  // without both.
  const auto stream = setup.Resources().GetStream(values_->Values(u"I0"));
  picture_ = dux::win::TDUXImage::LoadFromStream(*stream);
}

void TSetupPageAddons::CreateControls() {
  TSetupPage::CreateControls();
  CreateControl<TDUXLabel>({40, 30, 340, 70}, u"L0", true).SetFontSize(11);
  viewer_ = &CreateCheckBox({60, 100, 560, 117}, u"CB1", [this] { Save(); });
  extensions_ = &CreateCheckBox({60, 120, 560, 137}, u"CB2", [this] { Save(); });
  shortcuts_ = &CreateCheckBox({60, 140, 560, 157}, u"CB3", [this] { Save(); });
  // Both labels start with an empty caption and get their patterns in LoadTexts.
  firstText_ = &CreateControl<dux::win::TDUXFormattedLabel>({40, 280, 540, 300}, u"", true);
  secondText_ = &CreateControl<dux::win::TDUXFormattedLabel>({40, 310, 590, 360}, u"", true);
}

void TSetupPageAddons::LoadTexts() {
  TSetupPage::LoadTexts();
  // The page's own texts L1 and L2 are patterns; they are filled from addons.ini, the first with
  // its L0 value and the second with its L1 and L2 values.
  firstText_->SetPattern(GetText(u"L1"), {values_->Values(u"L0")});
  secondText_->SetPattern(GetText(u"L2"), {values_->Values(u"L1"), values_->Values(u"L2")});
}

void TSetupPageAddons::Prepare() {
  TSetupPage::Prepare();
  dux::TDUXIniFile& settings = Setup().Settings();
  // An absent key counts as true, so a first run offers all three add-ons checked.
  viewer_->SetChecked(settings.ReadBool(u"Common", u"AddonsViewer", true));
  shortcuts_->SetChecked(settings.ReadBool(u"Common", u"AddonsShortcuts", true));
  extensions_->SetChecked(settings.ReadBool(u"Common", u"AddonsExtensions", true));
  // The offer is taken as shown: the action reads the keys even when the user clicks nothing.
  Save();
}

// All three keys are written on every click, so one change records the whole offer.
void TSetupPageAddons::Save() {
  dux::TDUXIniFile& settings = Setup().Settings();
  settings.WriteBool(u"Common", u"AddonsViewer", viewer_->Checked());
  settings.WriteBool(u"Common", u"AddonsExtensions", extensions_->Checked());
  settings.WriteBool(u"Common", u"AddonsShortcuts", shortcuts_->Checked());
}

void TSetupPageAddons::Paint(HDC dc, const RECT& client) {
  TSetupPage::Paint(dc, client);
  // The picture is placed at the top, right-aligned with a scaled margin of 10. For example,
  // client.right 600 at scale 1 with a 120-wide picture draws from x = 470.
  const int width = Scale(picture_->Width());
  picture_->Draw(dc, client.right - Scale(10) - width, client.top, width, Scale(picture_->Height()));
}

// --- integration

TSetupPageIntegration::TSetupPageIntegration(TSetup& setup, HWND wizard)
    : TSetupPage(setup, wizard, TSetupPageKind::Integration, L"TSetupPageIntegration") {}

// Whether the wizard shows this page is decided each time by IntegrationPageActive on the session.
bool TSetupPageIntegration::IsActive() const { return IntegrationPageActive(Setup()); }

void TSetupPageIntegration::CreateControls() {
  TSetupPage::CreateControls();
  // Each box is created with its settings key and stored in boxes_, so Prepare and Save handle
  // every box in one loop.
  const auto box = [this](const TDUXRect& bounds, StringView name, const char16_t* key) {
    boxes_.emplace_back(&CreateCheckBox(bounds, name, [this] { Save(); }), key);
  };
  CreateHeaderLabel({40, 30, 580, 50}, u"LB1");
  box({60, 70, 600, 86}, u"CB1", u"ShortcutDesktop");
  box({60, 90, 600, 106}, u"CB2", u"ShortcutStartMenu");
  CreateHeaderLabel({40, 120, 580, 140}, u"LB2");
  box({60, 160, 600, 176}, u"CB4", u"IntegrateToWindows");
  CreateLabel({79, 180, 600, 228}, u"CB4Hint", true).SetEnabled(false);
  box({60, 230, 600, 246}, u"CB3", u"AssociateWithFiles");
  box({60, 250, 600, 266}, u"CB5", u"RegisterContextMenu");
  // Shown (and tabbed through) with the Windows integration first, but saved CB1 to CB5: the order in
  // which the keys reach VORN.ini.
  std::swap(boxes_[2], boxes_[3]);
}

void TSetupPageIntegration::Prepare() {
  TSetupPage::Prepare();
  // Nothing is written here: the installed copy's choices, copied into the settings with the destination,
  // stay what they are until the user clicks.
  const bool byDefault = !Setup().HasOption(soPortable);
  // An absent key means checked for an installed copy and unchecked for a portable one.
  for (const auto& [box, key] : boxes_) box->SetChecked(Setup().Settings().ReadBool(u"Integration", key, byDefault));
}

void TSetupPageIntegration::Save() {
  // Every key is rewritten on each click, in boxes_ order.
  for (const auto& [box, key] : boxes_) Setup().Settings().WriteBool(u"Integration", key, box->Checked());
}

// --- uninstall options

TSetupPageUninstallParams::TSetupPageUninstallParams(TSetup& setup, HWND wizard)
    : TSetupPage(setup, wizard, TSetupPageKind::UninstallParams, L"TSetupPageUninstallParams") {}

void TSetupPageUninstallParams::CreateControls() {
  TSetupPage::CreateControls();
  backups_ = &CreateCheckBox({44, 40, 600, 57}, u"CB1", [this] { Save(); });
  content_ = &CreateCheckBox({44, 65, 600, 82}, u"CB2", [this] { Save(); });
}

void TSetupPageUninstallParams::Prepare() {
  TSetupPage::Prepare();
  // Written only when the user clicks: an absent key leaves the removal its own default.
  backups_->SetChecked(Setup().Settings().ReadBool(u"Common", u"RemoveBackups", false));
  content_->SetChecked(Setup().Settings().ReadBool(u"Common", u"RemoveContent", false));
}

// Any click writes both keys, so from then on both choices are in the settings.
void TSetupPageUninstallParams::Save() {
  Setup().Settings().WriteBool(u"Common", u"RemoveBackups", backups_->Checked());
  Setup().Settings().WriteBool(u"Common", u"RemoveContent", content_->Checked());
}

// --- registration

namespace {

// The factory captures nothing, so each call makes a new page of type TPage for the given session
// and wizard window.
template <typename TPage>
void RegisterProductPage(TSetupPageKind kind) {
  ui::RegisterSetupPage(kind, [](TSetup& setup, HWND wizard) -> std::unique_ptr<ui::TSetupCustomPage> {
    return std::make_unique<TPage>(setup, wizard);
  });
}

}  // namespace

// Each of the four product page kinds gets its own factory here.
void RegisterProductPages() {
  RegisterProductPage<TSetupPageSetup>(TSetupPageKind::Setup);
  RegisterProductPage<TSetupPageAddons>(TSetupPageKind::Addons);
  RegisterProductPage<TSetupPageIntegration>(TSetupPageKind::Integration);
  RegisterProductPage<TSetupPageUninstallParams>(TSetupPageKind::UninstallParams);
}

}  // namespace setup::vorn
