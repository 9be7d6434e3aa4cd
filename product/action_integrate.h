// TSetupActionIntegrate: after the files and VORN.ini are in place, has the product's own registration
// program Elevator.exe register VORN with the shell (application, default programs, file types, context
// menu), as the integration choices of the settings ask. The installer only passes the switches and waits.
#pragma once

#include <vector>

#include "core/setup_action.h"
#include "dux/text.h"

namespace dux {
class TDUXIniFile;
}

namespace setup::vorn {

using dux::String;
using dux::StringView;

// The choices of the settings' "Integration" section that Elevator.exe acts on; each defaults to true.
struct TIntegrationChoices {
  bool IntegrateToWindows = true;
  bool RegisterContextMenu = true;
  bool AssociateWithFiles = true;

  static TIntegrationChoices Read(dux::TDUXIniFile& settings);
};

class TSetupActionIntegrate : public TSetupAction {
 public:
  using TSetupAction::TSetupAction;

  // Runs Elevator.exe of the program folder with the switches of the choices and waits for it; nothing when
  // the program is missing or no switch applies. Its result is not looked at. No status text.
  void Execute() override;
  // "PageIntegration": "LB2", then "CB4", "CB5", "CB3" for the choices made.
  void BuildSummary(TSetupSummaryBuilder& builder) override;

  // Each switch with a blank before it: " /REG=L1 /REG=D1 /REG=R1" to integrate, " /REG=M1" for the context
  // menu, " /REG=R2" to associate, and " /REG_UI" with it when a person can answer Windows' own default-apps
  // settings (Windows 8 and later, not an unattended run).
  static String ElevatorSwitches(const TIntegrationChoices& choices, bool windows8OrLater, bool unattended);
  // "<program folder>Elevator.exe" in quotes, so that a folder with blanks cannot make another program run
  // in its place, followed by the switches of the session's choices; empty when no switch applies.
  String CommandLine() const;
  // The registry keys below HKEY_LOCAL_MACHINE that Elevator.exe writes, each saved whole with its
  // subkeys before it runs: undoing a fresh installation's integration puts back what stood there, where
  // "/REG=U" would also take away what another copy's registration wrote.
  static std::vector<String> RegistryKeys();
};

}  // namespace setup::vorn
