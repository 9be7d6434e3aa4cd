// Setup.exe and, copied as Uninstall.exe, the uninstaller.
#include <objbase.h>
#include <windows.h>

#include "app/startup.h"
#include "app/startup_win.h"
#include "core/setup_process.h"
#include "dux/command_line.h"
#include "dux/stack_trace.h"
#include "product/product_info_vorn.h"
#include "product/vorn_pages_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // First of all: no library from the download or temporary folder may load in our place.
  setup::RestrictLibraryLoading();
  dux::InstallThrowTracer();
  // The product module's part of the start: the session instantiates its class.
  setup::vorn::RegisterProductInfoVORN();
  // ... and its own wizard pages.
  setup::vorn::RegisterProductPages();
  // The shell's open and run-as operations expect COM on the calling thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const int code = setup::app::RunStartup(dux::GetCommandLineArguments(), setup::app::SystemStartupSeams());
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}
