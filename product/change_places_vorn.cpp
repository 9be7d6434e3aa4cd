#include "core/setup_app_repo.h"
#include "core/setup_change_places.h"
#include "core/setup_resources_interface.h"
#include "core/setup_script.h"
#include "core/setup_system.h"
#include "dux/path.h"
#include "product/action_integrate.h"
#include "product/action_prepare.h"
#include "product/product_info_vorn.h"
#include "product/setup_profile_helper.h"
#include "product/update_task_uninstall.h"

namespace setup::vorn {

TChangePlaces TProductInfoVORN::ChangePlaces() const {
  ISetupSession& session = Session();
  const String& dest = session.DestPath();
  TChangePlaces places = TSetupProductInfo::ChangePlaces();
  for (const bool wow32 : {false, true})
    places.Keys.push_back(TSetupAppRepo::KeyPath(wow32) + TSetupAppRepo::EntryName(u"VORN3"));
  for (const String& key : TSetupActionIntegrate::RegistryKeys()) places.Keys.push_back(key);
  // The profiles of both generations in every user's application-data folder (a portable copy keeps its
  // profile in the program folder).
  if (session.System().PopulateUsers) {
    session.System().PopulateUsers([&](const String&, const String& appData) {
      if (appData.empty()) return;
      for (const int32_t version : {0, kGeneration4Version})
        places.Folders.push_back(
            dux::IncludeTrailingDelimiter(TSetupProfileHelper::GetProfilePath(session, appData, version)));
    });
  }
  // The shortcuts that the run makes, and those of both generations that an update removes.
  const TShortcutFolders folders = GetShortcutFolders();
  for (const String* desktop : {&folders.Desktop, &folders.CommonDesktop}) {
    if (desktop->empty()) continue;
    for (const char16_t* name : {u"VORN.lnk", u"VORN3.lnk"}) places.Files.push_back(*desktop + name);
  }
  for (const String* menu : {&folders.StartMenu, &folders.CommonPrograms, &folders.CommonStartMenu}) {
    if (menu->empty()) continue;
    for (const char16_t* name : {u"VORN\\", u"VORN3\\"}) places.Folders.push_back(*menu + name);
  }
  // The audio decoder that generation 3 put into the system folder.
  const String system = WindowsSystemFolder();
  if (!system.empty()) places.Files.push_back(system + u"OptimFROG.dll");
  // What a record of an earlier version may run to take the integration back.
  places.Commands.push_back(TSetupUpdateTaskRemoveFromRegistry::ElevatorCommandLine(dest));
  return places;
}

}  // namespace setup::vorn
