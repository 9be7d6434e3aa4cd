// TSetupActionAddonsInstall: for the add-ons that the Russian wizard offers, unpacks the add-on installer
// named in the setup package's addons.ini into a new private temporary folder and starts it with the
// switches of the user's choices. It does not wait: the add-on installer runs beside the installation.
#pragma once

#include "core/setup_action.h"
#include "dux/string_list.h"
#include "dux/text.h"

namespace dux {
class TDUXIniFile;
}

namespace setup::vorn {

using dux::String;
using dux::StringView;

// The add-ons page's choices, section "Common"; each defaults to false.
struct TAddonChoices {
  bool Viewer = false;      // "AddonsViewer"
  bool Extensions = false;  // "AddonsExtensions"
  bool Shortcuts = false;   // "AddonsShortcuts"

  static TAddonChoices Read(dux::TDUXIniFile& settings);
  bool Any() const { return Viewer || Extensions || Shortcuts; }
};

class TSetupActionAddonsInstall : public TSetupAction {
 public:
  using TSetupAction::TSetupAction;

  // Nothing at all when no add-on is chosen. Else unpacks addons.ini's "P4" from the setup packages into
  // AddonInstallerFolder, marks the file and the folder for deletion at the next restart and starts it
  // with AddonParameters. A missing addons.ini or installer raises EInstallerInstallError before anything
  // is written.
  void Execute() override;
  // "PageAddons": "Title", then "CB1", "CB2", "CB3" for the viewer, extensions and shortcuts chosen.
  void BuildSummary(TSetupSummaryBuilder& builder) override;

  // addons.ini's "P1" when the extensions are NOT chosen, "P2" for the viewer, "P3" for the shortcuts, each
  // followed by a blank.
  static String AddonSwitches(const TAddonChoices& choices, const dux::TDUXStringList& addonsIni);
  // addons.ini's "CL" formatted with the switches as its one text argument.
  static String AddonParameters(const TAddonChoices& choices, const dux::TDUXStringList& addonsIni);
};

// The platform's part (Windows; natively a new folder in the system's temporary folder and no process):
// A new folder for the add-on's installer, absolute and in its long form, with a trailing backslash. The
// installer is started elevated, so on Windows only administrators and the system may change that folder:
// in the user's own temporary folder any program of the user could replace the file before it starts.
// Raises the system's error when no folder can be made.
String AddonInstallerFolder();
// Opens the program with the shell's default verb, the parameters and SW_SHOW; neither waits nor reports.
void StartAddonInstaller(const String& program, const String& parameters);

}  // namespace setup::vorn
