#include "app/startup_win.h"

#include <windows.h>

#include "core/setup.h"
#include "core/setup_process.h"
#include "core/setup_product_info.h"
#include "core/setup_product_info_class.h"
#include "core/setup_spawn_service.h"
#include "core/win/setup_resources_win.h"
#include "dux/file_system.h"
#include "dux/stack_trace.h"
#include "dux/win/os_error.h"

namespace setup::app {

std::unique_ptr<TSetup> CreateSystemSession(const String& arguments) {
  TSetupParts parts;
  parts.CreateProductInfo = [](ISetupSession& session) { return SetupProductInfoClass(session); };
  parts.CreateResources = [](ISetupSession& session) -> std::unique_ptr<ISetupResources> {
    return CreateSetupResources(session);
  };
  parts.Spawn = [](const String& commandLine) { TSetupSpawnService::Spawn(commandLine); };
  return std::make_unique<TSetup>(arguments, std::move(parts));
}

TStartupSeams SystemStartupSeams() {
  TStartupSeams seams;
  seams.HasProductInfoClass = [] { return SetupProductInfoClass != nullptr; };
  seams.IsWindowsVistaOrLater = [] { return setup::IsWindowsVistaOrLater(); };
  seams.IsAdministrator = [] { return IsUserAdministrator(); };
  seams.RelaunchElevated = [](const String& arguments) { return setup::RelaunchElevated(arguments); };
  seams.InitializeSpawnService = [](intptr_t window) { TSetupSpawnService::Initialize(window); };
  seams.CreateSession = &CreateSystemSession;
  seams.FolderExists = [](const String& folder) { return dux::DirectoryExists(folder); };
  seams.IsRunningFromTempFolder = [] { return setup::IsRunningFromTempFolder(); };
  seams.RelaunchUninstallerFromTemp = [](const String& arguments) { setup::RelaunchUninstallerFromTemp(arguments); };
  seams.ShowMessage = [](const String& text, const String& caption, uint32_t style) {
    MessageBoxW(nullptr, dux::win::W(text), dux::win::W(caption), style);
  };
  seams.ExceptionStackText = &dux::LastThrowStackText;
  return seams;
}

}  // namespace setup::app
