#include "app/startup_win.h"

#include <objbase.h>
#include <windows.h>

#include "core/setup.h"
#include "core/setup_process.h"
#include "core/setup_product_info.h"
#include "core/setup_product_info_class.h"
#include "core/setup_spawn_service.h"
#include "core/win/setup_resources_win.h"
#include "dux/command_line.h"
#include "dux/file_system.h"
#include "dux/path.h"
#include "dux/stack_trace.h"
#include "dux/win/controls.h"
#include "dux/win/message_dialog.h"
#include "dux/win/os_error.h"
#include "product/product_info_vorn.h"
#include "product/vorn_pages_win.h"
#include "ui/wizard_form_win.h"

namespace setup::app {
namespace {

// Closes the message boxes of this thread (dialogs of the system's dialog class): the timer fires inside the
// box's own modal loop.
void CALLBACK CloseOwnBoxes(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (lstrcmpW(name, L"#32770") == 0) PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
      },
      0);
}

void ShowMessageBox(const String& text, const String& caption, uint32_t style, uint32_t closeAfterSeconds) {
  const UINT_PTR timer = closeAfterSeconds ? SetTimer(nullptr, 0, closeAfterSeconds * 1000, &CloseOwnBoxes) : 0;
  // Owned by the program's window while one is open, so that it stays in front of it; with none it is a
  // window of its own, with its own taskbar button.
  dux::win::TDUXMessageDialog::Show(dux::win::TDUXApplication::Instance().MainWindow(), text, caption, style);
  if (timer) KillTimer(nullptr, timer);
}

// To the standard error that a console or a script handed the run, and to the Application event log.
void Report(const String& text, WORD eventType) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error && error != INVALID_HANDLE_VALUE && GetFileType(error) != FILE_TYPE_UNKNOWN) {
    const std::string line = "Setup: " + dux::ToUtf8(text) + "\r\n";
    DWORD written = 0;
    WriteFile(error, line.data(), DWORD(line.size()), &written, nullptr);
  }
  if (const HANDLE log = RegisterEventSourceW(nullptr, L"VORN Setup")) {
    const wchar_t* strings[] = {dux::win::W(text)};
    ReportEventW(log, eventType, 0, 1, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(log);
  }
}

void ReportFailure(const String& text) { Report(text, EVENTLOG_ERROR_TYPE); }
void ReportNote(const String& text) { Report(text, EVENTLOG_WARNING_TYPE); }

}  // namespace

TSetupParts SystemSessionParts() {
  TSetupParts parts;
  parts.CreateProductInfo = [](ISetupSession& session) { return SetupProductInfoClass(session); };
  parts.CreateResources = [](ISetupSession& session) -> std::unique_ptr<ISetupResources> {
    return CreateSetupResources(session);
  };
  parts.Spawn = [](const String& commandLine) { TSetupSpawnService::Spawn(commandLine); };
  parts.KeepsRollback = true;
  // The wizard's links (the finish page's home page, the licence's addresses) open as the desktop user:
  // a browser started by this elevated process would run with administrator rights.
  dux::win::SetLinkOpener([](const String& url) { TSetupSpawnService::Spawn(url); });
  return parts;
}

std::unique_ptr<TSetup> CreateSystemSession(const String& arguments) {
  return std::make_unique<TSetup>(arguments, SystemSessionParts());
}

int RunSetupProgram(const TStartupSeams& seams) {
  dux::InstallThrowTracer();
  // The product module's part of the start: the session instantiates its class.
  vorn::RegisterProductInfoVORN();
  // ... and its own wizard pages.
  vorn::RegisterProductPages();
  // The shell's open and run-as operations expect COM on the calling thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const int code = RunStartup(dux::GetCommandLineArguments(), seams);
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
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
  seams.RelaunchUninstallerFromTemp = [](const String& arguments) {
    return setup::RelaunchUninstallerFromTemp(arguments);
  };
  seams.UninstallerFolder = [] { return dux::FolderPart(setup::ModuleFileName()); };
  seams.HandOverUninstallerResult = [](int exitCode) { setup::HandOverUninstallerResult(exitCode); };
  seams.RunWizard = [](TSetup& setup) { return ui::RunWizard(setup); };
  seams.ShowMessage = &ShowMessageBox;
  seams.ReportSilentFailure = &ReportFailure;
  seams.ReportSilentNote = &ReportNote;
  seams.ExceptionStackText = &dux::LastThrowStackText;
  return seams;
}

}  // namespace setup::app
