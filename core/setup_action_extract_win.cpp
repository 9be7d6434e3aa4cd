#include <windows.h>

#include "core/setup_action_extract.h"
#include "core/setup_app_repo.h"
#include "core/setup_process.h"
#include "core/setup_product_info.h"
#include "dux/file_system.h"
#include "dux/win/os_error.h"

namespace setup {

using dux::String;
using dux::win::W;

void CopyRunningProgram(const String& target) {
  const String source = ModuleFileName();
  if (!CopyFileW(W(dux::SystemPath(source)), W(dux::SystemPath(target)), FALSE))
    dux::win::RaiseLastOSError(source + u" -> " + target);
}

void RegisterUninstallEntry(const TSetupProductInfo& product, const String& uninstaller) {
  TSetupAppRepo::Register(product.GetProductName(), uninstaller, product.GetProductVersionNo(), product.GetPublisher(),
                          product.GetHomePage());
}

}  // namespace setup
