/*
 * Fills the machine's own answers into a TSetupSystem wherever a test left a function empty, and
 * compares Windows versions through whatever functions the system holds.
 */
#include "core/setup_system.h"

#include "core/setup_extract_helper.h"
#include "core/setup_program_folder.h"

namespace setup {

TSetupSystem WithMachineDefaults(TSetupSystem system) {
  // Members that are already set are kept, so a test can replace any single seam and take the
  // machine's answer for the rest.
  if (!system.PopulateUsers) system.PopulateUsers = &TSetupUsers::Populate;
  if (!system.AskFileInUse) system.AskFileInUse = &SystemFileInUseQuestion;
  if (!system.WindowsMajorVersion) system.WindowsMajorVersion = &SystemWindowsMajorVersion;
  if (!system.WindowsMinorVersion) system.WindowsMinorVersion = &SystemWindowsMinorVersion;
  if (!system.FreeSpace) system.FreeSpace = &SystemFreeSpace;
  if (!system.ResolvePath) system.ResolvePath = &SystemResolvePath;
  if (!system.DestinationFolders) system.DestinationFolders = &SystemDestinationFolders;
  if (!system.FolderOpenToNonAdministrators)
    system.FolderOpenToNonAdministrators = &SystemFolderOpenToNonAdministrators;
  return system;
}

bool IsWindowsVersionOrLater(const TSetupSystem& system, int32_t major, int32_t minor) {
  const int32_t running = system.WindowsMajorVersion();
  // The minor version is asked only when the major versions are equal: running 10.0 against a
  // requested 6.2 passes on the major version alone.
  return running > major || (running == major && system.WindowsMinorVersion() >= minor);
}

}  // namespace setup
