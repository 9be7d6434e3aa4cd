// The product's own pages: destination and mode, add-ons, integration, uninstall options. Each shows the session's
// state when entered and writes every change straight back (the session's destination and options, or the
// settings that the summary and the actions read).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "dux/string_list.h"
#include "dux/win/controls.h"
#include "dux/win/image.h"
#include "ui/setup_pages_win.h"

namespace setup::vorn {

// The wizard's page framework and controls, which these pages build on.
using dux::TDUXRect;
using dux::win::TDUXCheckBox;
using dux::win::TDUXLabel;
using dux::win::TDUXRadioBox;
using ui::TSetupPage;

// Registers the pages above with the wizard, by kind.
void RegisterProductPages();

class TSetupPageSetup final : public TSetupPage {
 public:
  TSetupPageSetup(TSetup& setup, HWND wizard);
  void CreateControls() override;
  bool CanGoNext() const override;
  void Prepare() override;

 private:
  void Refresh();
  void EditChanged();
  void ApplyPath(dux::StringView path);
  void Browse();
  void OptionsClicked();
  void ModeClicked();

  dux::win::TDUXEdit* edit_ = nullptr;
  bool editing_ = false;
  TDUXCheckBox* backup_ = nullptr;
  TDUXCheckBox* update_ = nullptr;
  TDUXRadioBox* installed_ = nullptr;
  TDUXRadioBox* portable_ = nullptr;
  dux::win::TDUXValidationLabel* warning_ = nullptr;
};

// The offer of the add-ons (only in the languages that offer them): three choices, as settings "Common" that
// the add-on installer's action reads, beside the add-on's picture, with the supplier's texts from addons.ini.
class TSetupPageAddons final : public TSetupPage {
 public:
  // Loads addons.ini and its picture first: a setup package without them cannot offer add-ons.
  TSetupPageAddons(TSetup& setup, HWND wizard);
  void CreateControls() override;
  void LoadTexts() override;
  void Prepare() override;

 protected:
  void Paint(HDC dc, const RECT& client) override;

 private:
  void Save();
  std::unique_ptr<dux::TDUXStringList> values_;
  std::unique_ptr<dux::win::TDUXImage> picture_;
  dux::win::TDUXFormattedLabel* firstText_ = nullptr;
  dux::win::TDUXFormattedLabel* secondText_ = nullptr;
  TDUXCheckBox* viewer_ = nullptr;
  TDUXCheckBox* extensions_ = nullptr;
  TDUXCheckBox* shortcuts_ = nullptr;
};

// Shortcuts and Windows integration, as settings "Integration" that the integration and shortcut actions
// read. A portable copy and an update skip it: they keep Windows as it is.
class TSetupPageIntegration final : public TSetupPage {
 public:
  TSetupPageIntegration(TSetup& setup, HWND wizard);
  bool IsActive() const override;
  void CreateControls() override;
  void Prepare() override;

 private:
  void Save();
  std::vector<std::pair<TDUXCheckBox*, const char16_t*>> boxes_;  // each with its settings key
};

// What an uninstallation removes besides the program: the backups and the users' profiles, as the
// "Common" settings that the removal of the files reads.
class TSetupPageUninstallParams final : public TSetupPage {
 public:
  TSetupPageUninstallParams(TSetup& setup, HWND wizard);
  void CreateControls() override;
  void Prepare() override;

 private:
  void Save();
  TDUXCheckBox* backups_ = nullptr;
  TDUXCheckBox* content_ = nullptr;
};

}  // namespace setup::vorn
