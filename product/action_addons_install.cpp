#include "product/action_addons_install.h"

#include <memory>

#include "core/setup_file_helpers.h"
#include "core/setup_resources_interface.h"
#include "core/setup_summary_builder.h"
#include "dux/file_stream.h"
#include "dux/format.h"
#include "dux/ini_file.h"

namespace setup::vorn {

TAddonChoices TAddonChoices::Read(dux::TDUXIniFile& settings) {
  TAddonChoices choices;
  choices.Viewer = settings.ReadBool(u"Common", u"AddonsViewer", false);
  choices.Extensions = settings.ReadBool(u"Common", u"AddonsExtensions", false);
  choices.Shortcuts = settings.ReadBool(u"Common", u"AddonsShortcuts", false);
  return choices;
}

String TSetupActionAddonsInstall::AddonSwitches(const TAddonChoices& choices, const dux::TDUXStringList& addonsIni) {
  String switches;
  // The add-on installer associates by default; the switch turns that off.
  if (!choices.Extensions) switches += addonsIni.Values(u"P1") + u" ";
  if (choices.Viewer) switches += addonsIni.Values(u"P2") + u" ";
  if (choices.Shortcuts) switches += addonsIni.Values(u"P3") + u" ";
  return switches;
}

String TSetupActionAddonsInstall::AddonParameters(const TAddonChoices& choices, const dux::TDUXStringList& addonsIni) {
  return dux::Format(addonsIni.Values(u"CL"), {AddonSwitches(choices, addonsIni)});
}

void TSetupActionAddonsInstall::Execute() {
  const TAddonChoices choices = TAddonChoices::Read(Settings());
  if (!choices.Any()) return;
  const std::unique_ptr<dux::TDUXStringList> addonsIni = Resources().GetStrings(u"addons.ini");
  const String name = addonsIni->Values(u"P4");
  const std::unique_ptr<dux::TDUXStream> packaged = Resources().GetStream(name);
  const String folder = AddonInstallerFolder();
  const String installer = folder + name;
  {
    dux::TDUXFileStream target(installer, dux::FileMode::Create);
    target.CopyFrom(*packaged);
  }
  // The add-on installer runs on after this run ends, so its file can only go at the next restart; the
  // file is scheduled before its folder, which must be empty when its turn comes.
  ScheduleDeletionAtRestart(installer);
  ScheduleDeletionAtRestart(folder);
  StartAddonInstaller(installer, AddonParameters(choices, *addonsIni));
}

void TSetupActionAddonsInstall::BuildSummary(TSetupSummaryBuilder& builder) {
  const TAddonChoices choices = TAddonChoices::Read(Settings());
  builder.AddHeader(u"PageAddons", u"Title");
  if (choices.Viewer) builder.AddItem(u"PageAddons", u"CB1");
  if (choices.Extensions) builder.AddItem(u"PageAddons", u"CB2");
  if (choices.Shortcuts) builder.AddItem(u"PageAddons", u"CB3");
}

}  // namespace setup::vorn
