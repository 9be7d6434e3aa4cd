/*
 * Carries out the process operations on Windows. ShellOpen, RunAndWait and CreatePrivateTempFolder
 * consult function-local statics that tests fill through the setters. ShellOpen and RunAndWait
 * then pass their arguments to the test's handler instead of the system, and
 * CreatePrivateTempFolder tells its watcher of each folder it makes. RelaunchUninstallerFromTemp
 * keeps a fixed order: private folder, copies, deletion scheduling, current directory, start,
 * wait, then the result file. RelaunchElevated sets up the spawn service before its window enters
 * the parameters.
 */
#include <objbase.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <versionhelpers.h>
#include <windows.h>

#include <utility>
#include <vector>

#include "core/exit_codes.h"
#include "core/setup_errors.h"
#include "core/setup_file_helpers.h"
#include "core/setup_process.h"
#include "core/setup_spawn_service.h"
#include "dux/case_map.h"
#include "dux/command_line.h"
#include "dux/file_system.h"
#include "dux/path.h"
#include "dux/win/handle.h"
#include "dux/win/main_thread_wait.h"
#include "dux/win/os_error.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace setup {
namespace {

using dux::win::FromW;
using dux::win::W;

ShellOpenHandler& ShellHandler() {
  static ShellOpenHandler handler;
  return handler;
}

String CurrentDirectory() {
  // Asked without a buffer, the call returns the size needed including the terminator; the second
  // call returns the length without it. A result of 0, or a length that no longer fits, gives an
  // empty text.
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::vector<wchar_t> buffer(n + 1);
  const DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  return got == 0 || got >= buffer.size() ? String() : FromW(buffer.data(), got);
}

// A random name for a private folder: the hex digits of a new GUID, which are random on this system.
String RandomName() {
  GUID guid{};
  // A failure raises the system error instead of returning a name.
  if (FAILED(CoCreateGuid(&guid))) dux::win::RaiseLastOSError(u"CoCreateGuid");
  wchar_t text[40];
  swprintf(text, 40, L"%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2, guid.Data3,
           guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
           guid.Data4[7]);
  return FromW(text);
}

}  // namespace

bool RestrictLibraryLoading() {
  // Looked up at run time: Windows 7 has it only with an update installed.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  // This is null when kernel32 lacks the export, and the function then returns false.
  const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  // This runs whether or not the call below exists, so the current directory leaves the search
  // path even when false is returned.
  SetDllDirectoryW(L"");  // takes the current directory out of the search path
  return set_default && set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

bool IsRunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool IsWindowsVistaOrLater() { return ::IsWindowsVistaOrGreater(); }

bool IsUserAdministrator() { return IsUserAnAdmin() != FALSE; }

void SetShellOpenHandler(ShellOpenHandler handler) { ShellHandler() = std::move(handler); }

// URLs go to the browser; under Wine through winebrowser, as its shell does not open them by itself.
bool ShellOpen(const String& file, const String& parameters) {
  const bool url = IsShellUrl(file);
  const bool wine_url = url && IsRunningUnderWine();
  const String target = wine_url ? String(u"winebrowser") : file;
  // A URL under Wine becomes winebrowser with the URL as its argument; any other URL goes alone,
  // its parameters dropped; a non-URL keeps its parameters.
  const String arguments = wine_url ? file : url ? String() : parameters;
  // A test's handler receives the rewritten target and arguments, just as the shell would.
  if (const auto& handler = ShellHandler()) return handler(target, arguments);
  // Empty arguments pass as null; a native URL gets a null directory, and everything else an empty
  // one.
  const HINSTANCE result = ShellExecuteW(nullptr, nullptr, W(target), arguments.empty() ? nullptr : W(arguments),
                                         url && !wine_url ? nullptr : L"", SW_SHOW);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

String ModuleFileName() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // When the buffer is too small, the call fills it and returns its size, so n equal to the size
    // means the path may be cut. The buffer then doubles, 260 to 520 and on, until the path fits.
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) dux::win::RaiseLastOSError();
    if (n < buffer.size()) return FromW(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

String TempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  // The call is told one fewer than the buffer holds; a result of 0, or one above that (the size
  // it would need), gives an empty text.
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  return dux::IncludeTrailingDelimiter(n == 0 || n > MAX_PATH + 1 ? String() : FromW(buffer, n));
}

bool IsUninstallerExe() { return dux::SameText(dux::FileNamePart(ModuleFileName()), u"Uninstall.exe"); }

bool IsRunningFromTempFolder() { return dux::IsSameOrInsideFolder(dux::FolderPart(ModuleFileName()), TempFolder()); }

String CopyToTemp(const String& file_name, const String& folder) {
  const String target =
      dux::IncludeTrailingDelimiter(folder.empty() ? TempFolder() : folder) + dux::FileNamePart(file_name);
  if (!dux::CopyFileReplacing(file_name, target)) dux::win::RaiseLastOSError(file_name + u" -> " + target);
  // Deletion is scheduled only after the copy exists, so a failed copy raises before anything is
  // scheduled.
  ScheduleDeletionAtRestart(target);
  return target;
}

namespace {

PrivateFolderWatcher& Watcher() {
  static PrivateFolderWatcher watcher;
  return watcher;
}

// CreateDirectory with `sa`, telling a test's watcher what was asked for.
bool CreateFolderAsking(const String& folder, SECURITY_ATTRIBUTES* sa) {
  if (!CreateDirectoryW(W(dux::SystemPath(folder)), sa)) return false;
  // The watcher hears only of folders that were made, with the descriptor that was passed in.
  if (Watcher()) Watcher()(folder, sa ? sa->lpSecurityDescriptor : nullptr);
  return true;
}

}  // namespace

void WatchPrivateFolders(PrivateFolderWatcher watcher) { Watcher() = std::move(watcher); }

String CreatePrivateTempFolder() {
  // Full control for the system and the administrators, read and run for everyone else; nothing
  // inherited from the user's own temporary folder.
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;GRGX;;;WD)",
                                                            SDDL_REVISION_1, &sd, nullptr))
    dux::win::RaiseLastOSError();
  // From here the descriptor is freed on every exit, the raises below included, after
  // CreateDirectoryW has used it.
  dux::win::UniqueHLocal sd_owner(sd);
  SECURITY_ATTRIBUTES sa{sizeof(sa), sd, FALSE};
  const String temp = TempFolder();
  for (int attempt = 0;; ++attempt) {
    const String folder = temp + u"Vorn" + RandomName() + u"\\";
    // A folder of that name existing already is not ours to use: try another name.
    if (CreateFolderAsking(folder, &sa)) return folder;
    // Any error but an existing name raises at once. A clash retries with a new name, nine
    // attempts in all (0 to 8), and the last clash raises.
    if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 8) dux::win::RaiseLastOSError(folder);
  }
}

// This runs in the copy, whose module lies in the private folder, so the file lands where the
// starter's TakeUninstallerResult looks.
void HandOverUninstallerResult(int exit_code) { WriteUninstallerResult(dux::FolderPart(ModuleFileName()), exit_code); }

int RelaunchUninstallerFromTemp(const String& arguments) {
  const String module = ModuleFileName();
  const String folder = CreatePrivateTempFolder();
  const String copy = CopyToTemp(module, folder);
  // The data file beside the module, with the same name and the extension .dat, goes along.
  CopyToTemp(dux::ChangeFileExt(module, u".dat"), folder);
  // Scheduled after the files, so that the folder is empty when its turn comes.
  ScheduleDeletionAtRestart(folder);
  SetCurrentDirectoryW(W(folder));
  const String parameters = UninstallerParameters(dux::FolderPart(module), arguments);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpFile = W(copy);
  info.lpParameters = W(parameters);
  info.lpDirectory = W(folder);
  info.nShow = SW_SHOW;
  if (!ShellExecuteExW(&info)) dux::win::RaiseLastOSError(copy);
  dux::win::UniqueHandle process(info.hProcess);
  // A script that runs the uninstaller sees the copy's result, not the start of a copy.
  if (process) dux::win::MainThreadWait(process.get(), INFINITE);
  // With no process handle there was no wait, so the result is read at once.
  return TakeUninstallerResult(folder);
}

int RelaunchElevated(const String& arguments) {
  // The service is initialised before its window is read, because that window's value goes into
  // the parameters.
  TSetupSpawnService::Initialize(0);
  const String parameters = ElevatedParameters(TSetupSpawnService::SpawnWindow(), arguments);
  const String file = ModuleFileName();
  const String directory = dux::IncludeTrailingDelimiter(CurrentDirectory());
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOZONECHECKS;
  info.lpVerb = L"runas";
  info.lpFile = W(file);
  info.lpParameters = W(parameters);
  info.lpDirectory = W(directory);
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    // A declined prompt shows as ERROR_CANCELLED; every other failure raises.
    if (GetLastError() == ERROR_CANCELLED) return kExitDeclined;
    dux::win::RaiseLastOSError();
  }
  dux::win::UniqueHandle process(info.hProcess);
  if (!process) return kExitDone;  // the shell handed the start to a process of its own
  // The process is registered by id before the wait, during which the instance's spawn requests
  // are served.
  TSetupSpawnService::TrustProcess(GetProcessId(process.get()));
  dux::win::MainThreadWait(process.get(), INFINITE);
  DWORD code = kExitFailed;
  if (!GetExitCodeProcess(process.get(), &code)) code = kExitFailed;
  return static_cast<int>(code);
}

namespace {
RunAndWaitHandler& RunHandler() {
  static RunAndWaitHandler handler;
  return handler;
}
}  // namespace

void SetRunAndWaitHandler(RunAndWaitHandler handler) { RunHandler() = std::move(handler); }

bool RunAndWait(const String& command_line, uint32_t* exit_code) {
  if (RunHandler()) return RunHandler()(command_line, exit_code);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION info{};
  String writable = command_line;  // CreateProcessW may write into its command line
  if (!CreateProcessW(nullptr, const_cast<wchar_t*>(W(writable)), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &info))
    return false;
  dux::win::UniqueHandle process(info.hProcess);
  dux::win::UniqueHandle thread(info.hThread);
  // Only the 5-second timeout counts as not started; any other result, a failure included, goes on
  // to the full wait. The handle owners close both handles on return.
  if (WaitForInputIdle(process.get(), 5000) == WAIT_TIMEOUT) return false;
  dux::win::MainThreadWait(process.get(), INFINITE);
  if (exit_code) {
    DWORD code = 0;
    *exit_code = GetExitCodeProcess(process.get(), &code) ? code : 0;
  }
  return true;
}

}  // namespace setup
