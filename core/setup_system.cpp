#include "core/setup_system.h"

#include "core/setup_extract_helper.h"

namespace setup {

TSetupSystem WithMachineDefaults(TSetupSystem system) {
  if (!system.PopulateUsers) system.PopulateUsers = &TSetupUsers::Populate;
  if (!system.AskFileInUse) system.AskFileInUse = &SystemFileInUseQuestion;
  if (!system.WindowsMajorVersion) system.WindowsMajorVersion = &SystemWindowsMajorVersion;
  return system;
}

}  // namespace setup
