/*
 * Turns the Integration choices of the settings into switches for Elevator.exe, saves the registry
 * keys it writes so an undo can put them back, runs it, and lists the choices in the summary.
 * CommandLine joins Read and ElevatorSwitches with the session's folder, Windows version and
 * unattended option; Execute builds on it.
 */
#include "product/action_integrate.h"

#include "core/setup_changes.h"
#include "core/setup_session.h"
#include "core/setup_summary_builder.h"
#include "core/setup_system.h"
#include "dux/file_system.h"
#include "dux/ini_file.h"
#include "product/update_task_uninstall.h"

namespace setup::vorn {

TIntegrationChoices TIntegrationChoices::Read(dux::TDUXIniFile& settings) {
  TIntegrationChoices choices;
  // A missing key, or one that does not read as an integer, gives the default true.
  choices.IntegrateToWindows = settings.ReadBool(u"Integration", u"IntegrateToWindows", true);
  choices.RegisterContextMenu = settings.ReadBool(u"Integration", u"RegisterContextMenu", true);
  choices.AssociateWithFiles = settings.ReadBool(u"Integration", u"AssociateWithFiles", true);
  return choices;
}

String TSetupActionIntegrate::ElevatorSwitches(const TIntegrationChoices& choices, bool windows8OrLater,
                                               bool unattended) {
  String switches;
  // For example, integration and context menu off and association on, on Windows 10 with a person
  // present, gives " /REG=R2 /REG_UI".
  if (choices.IntegrateToWindows) switches += u" /REG=L1 /REG=D1 /REG=R1";
  if (choices.RegisterContextMenu) switches += u" /REG=M1";
  if (choices.AssociateWithFiles) switches += u" /REG=R2";
  // Since Windows 8 only the user can make a program the default; the settings page lets them.
  if (choices.AssociateWithFiles && windows8OrLater && !unattended) switches += u" /REG_UI";
  return switches;
}

String TSetupActionIntegrate::CommandLine() const {
  const String switches =
      ElevatorSwitches(TIntegrationChoices::Read(Settings()), IsWindowsVersionOrLater(Session().System(), 6, 2),
                       Session().HasOption(soAuto));
  // All choices off: no switch, so Execute runs nothing.
  if (switches.empty()) return {};
  return u"\"" + Session().DestPath() + u"Elevator.exe\"" + switches;
}

void TSetupActionIntegrate::Execute() {
  // Without the registration program there is nothing to run, and no key is noted.
  if (!dux::FileExists(Session().DestPath() + u"Elevator.exe")) return;
  const String commandLine = CommandLine();
  if (commandLine.empty()) return;
  // Noted first: a registration cut short is taken away as well.
  for (const String& key : RegistryKeys()) Changes().BeforeKeyChange(key);
  RunRegistrationProgram(commandLine);
}

std::vector<String> TSetupActionIntegrate::RegistryKeys() {
  // Four fixed keys and three per media type make thirteen keys.
  std::vector<String> keys = {u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VORN.exe",
                              u"Software\\Classes\\Applications\\VORN.exe", u"Software\\VORN",
                              u"Software\\RegisteredApplications"};
  // The media types of the product: their ProgIDs, the types' own keys (OpenWithProgids, the default) and
  // the context-menu verb.
  for (const char16_t* type : {u".vrn", u".vrna", u".mka"}) {
    keys.push_back(u"Software\\Classes\\VORN" + String(type));
    keys.push_back(u"Software\\Classes\\" + String(type));
    keys.push_back(u"Software\\Classes\\SystemFileAssociations\\" + String(type));
  }
  return keys;
}

void TSetupActionIntegrate::BuildSummary(TSetupSummaryBuilder& builder) {
  const TIntegrationChoices choices = TIntegrationChoices::Read(Settings());
  // The header appears in the summary only with an item below it; with all choices off the summary
  // is empty.
  builder.AddHeader(u"PageIntegration", u"LB2");
  if (choices.IntegrateToWindows) builder.AddItem(u"PageIntegration", u"CB4");
  if (choices.RegisterContextMenu) builder.AddItem(u"PageIntegration", u"CB5");
  if (choices.AssociateWithFiles) builder.AddItem(u"PageIntegration", u"CB3");
}

}  // namespace setup::vorn
