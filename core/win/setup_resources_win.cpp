/*
 * Builds the setup resources on Windows from a module's RCDATA resources, and gathers the system
 * folders and the wizard's images and language. CreateSetupResources always opens the SETUP
 * resource first. It then takes the product package either from the PRODUCT resource or, when the
 * module's file name is Uninstall.exe, from the ".dat" file beside it. The overload without
 * arguments passes in the running executable, its file name and GetSystemFolders, whose paths come
 * from the shell with fallbacks. ChooseLanguage shows the language dialog unless the session runs
 * automatically.
 */
#include "core/win/setup_resources_win.h"

#include <shlobj.h>

#include <cstring>

#include "core/setup_process.h"
#include "core/win/setup_language_dialog.h"
#include "dux/case_map.h"
#include "dux/file_stream.h"
#include "dux/format.h"
#include "dux/memory_stream.h"
#include "dux/path.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::win::FromW;

// Looks the resource up as RCDATA. A missing resource raises EResNotFound, e.g. "Resource PRODUCT
// not found". A failure to load or lock it raises the last OS error, named by the resource.
std::unique_ptr<dux::TDUXStream> OpenResource(HMODULE module, const wchar_t* name) {
  const HRSRC info = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!info) throw EResNotFound(dux::Format(u"Resource %s not found", {FromW(name)}));
  const HGLOBAL loaded = LoadResource(module, info);
  // LockResource is only tried on a loaded resource; a null from either call ends in
  // RaiseLastOSError below.
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) dux::win::RaiseLastOSError(FromW(name));
  // A resource's bytes live as long as the module.
  return std::make_unique<dux::TDUXMemoryViewStream>(
      std::string_view(static_cast<const char*>(data), SizeofResource(module, info)));
}

// Asks the shell for the folder without creating it. A failed call or an empty answer returns the
// fallback as given, with no delimiter added; otherwise the path gets a trailing delimiter.
String SpecialFolder(int csidl, const String& fallback) {
  wchar_t buffer[MAX_PATH + 1] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE) || buffer[0] == 0) return fallback;
  return dux::IncludeTrailingDelimiter(FromW(buffer));
}

}  // namespace

// SETUP is opened before the name is judged, so a module without it fails the same way as
// installer or uninstaller. Only the file-name part is compared, ignoring case:
// "C:\X\UNINSTALL.EXE" matches and reads "C:\X\UNINSTALL.dat".
std::unique_ptr<TSetupResources> CreateSetupResources(ISetupSession& session, HMODULE module,
                                                      const String& moduleFileName, TSetupFolders folders) {
  const std::unique_ptr<dux::TDUXStream> setupSource = OpenResource(module, L"SETUP");
  if (dux::SameText(dux::FileNamePart(moduleFileName), u"Uninstall.exe")) {
    // Both this stream and setupSource are locals, destroyed when the function returns; the
    // PRODUCT stream below is passed as an owning pointer instead.
    dux::TDUXFileStream data(dux::ChangeFileExt(moduleFileName, u".dat"), dux::FileMode::OpenRead,
                             dux::FileShare::DenyNone);
    return std::make_unique<TSetupResources>(*setupSource, data, std::move(folders), session);
  }
  // The installer's product package is read in the background while the program starts up.
  return std::make_unique<TSetupResources>(*setupSource, OpenResource(module, L"PRODUCT"), std::move(folders), session);
}

std::unique_ptr<TSetupResources> CreateSetupResources(ISetupSession& session) {
  // GetModuleHandleW(nullptr) is the process's own executable, so its resources are the ones read.
  return CreateSetupResources(session, GetModuleHandleW(nullptr), ModuleFileName(), GetSystemFolders());
}

TSetupFolders GetSystemFolders() {
  TSetupFolders folders;
  // Temp is read first because it is the fallback for the next four folders.
  folders.Temp = TempFolder();
  folders.Desktop = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY, folders.Temp);
  folders.ProgramFiles = SpecialFolder(CSIDL_PROGRAM_FILES, folders.Temp);
  folders.Programs = SpecialFolder(CSIDL_COMMON_PROGRAMS, folders.Temp);
  folders.UserDesktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY, folders.Temp);
  // Only refused as destinations: a folder the system cannot name refuses nothing.
  folders.Windows = SpecialFolder(CSIDL_WINDOWS, String());
  folders.UserProfile = SpecialFolder(CSIDL_PROFILE, String());
  folders.UserDocuments = SpecialFolder(CSIDL_PERSONAL, String());
  return folders;
}

std::unique_ptr<dux::win::TDUXImage> GetImage(ISetupResources& resources, StringView name) {
  // The stream from GetStream lives until the end of this full expression, so it is open for the
  // whole decode.
  return dux::win::TDUXImage::LoadFromStream(*resources.GetStream(name));
}

// The dialog is always built, so a selection exists even with soAuto, where it is never shown.
String TSetupResources::ChooseLanguage() {
  TSetupLanguageDialog dialog(Languages(), SetupPackage());
  if (!Session().HasOption(soAuto)) dialog.ShowModal();
  const int32_t selected = dialog.SelectedLanguage();
  // Any index outside the list falls back to English, e.g. -1, or 3 with three languages.
  if (selected < 0 || selected >= Languages().Count()) return kEnglishLanguageFile;
  return Languages().Strings(selected);
}

}  // namespace setup
