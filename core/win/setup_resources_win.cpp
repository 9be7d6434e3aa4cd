#include "core/win/setup_resources_win.h"

#include <shlobj.h>

#include <cstring>

#include "core/setup_process.h"
#include "core/win/setup_language_dialog.h"
#include "dux/case_map.h"
#include "dux/file_stream.h"
#include "dux/format.h"
#include "dux/path.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::win::FromW;

// Read-only view of a resource's bytes, which live as long as the module.
class TResourceStream final : public dux::TDUXStream {
 public:
  TResourceStream(const char* data, size_t size) : data_(data), size_(int64_t(size)) {}

  size_t Read(void* buffer, size_t count) override {
    const size_t n = position_ >= size_ ? 0 : size_t(std::min<int64_t>(int64_t(count), size_ - position_));
    if (n > 0) std::memcpy(buffer, data_ + position_, n);
    position_ += int64_t(n);
    return n;
  }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, dux::SeekOrigin origin) override {
    const int64_t base = origin == dux::SeekOrigin::Begin ? 0 : origin == dux::SeekOrigin::Current ? position_ : size_;
    if (base + offset < 0) throw dux::EReadError(u"Stream read error");
    return position_ = base + offset;
  }
  void SetSize(int64_t) override { throw dux::EInvalidOperation(u"A resource cannot change its size"); }
  int64_t Size() override { return size_; }

 private:
  const char* data_;
  int64_t size_;
  int64_t position_ = 0;
};

std::unique_ptr<dux::TDUXStream> OpenResource(HMODULE module, const wchar_t* name) {
  const HRSRC info = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!info) throw EResNotFound(dux::Format(u"Resource %s not found", {FromW(name)}));
  const HGLOBAL loaded = LoadResource(module, info);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) dux::win::RaiseLastOSError(FromW(name));
  return std::make_unique<TResourceStream>(static_cast<const char*>(data), SizeofResource(module, info));
}

String SpecialFolder(int csidl, const String& fallback) {
  wchar_t buffer[MAX_PATH + 1] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE) || buffer[0] == 0) return fallback;
  return dux::IncludeTrailingDelimiter(FromW(buffer));
}

}  // namespace

std::unique_ptr<TSetupResources> CreateSetupResources(ISetupSession& session, HMODULE module,
                                                      const String& moduleFileName, TSetupFolders folders) {
  const std::unique_ptr<dux::TDUXStream> setupSource = OpenResource(module, L"SETUP");
  std::unique_ptr<dux::TDUXStream> productSource;
  if (dux::SameText(dux::FileNamePart(moduleFileName), u"Uninstall.exe"))
    productSource = std::make_unique<dux::TDUXFileStream>(dux::ChangeFileExt(moduleFileName, u".dat"),
                                                          dux::FileMode::OpenRead, dux::FileShare::DenyNone);
  else
    productSource = OpenResource(module, L"PRODUCT");
  return std::make_unique<TSetupResources>(*setupSource, *productSource, std::move(folders), session);
}

std::unique_ptr<TSetupResources> CreateSetupResources(ISetupSession& session) {
  return CreateSetupResources(session, GetModuleHandleW(nullptr), ModuleFileName(), GetSystemFolders());
}

TSetupFolders GetSystemFolders() {
  TSetupFolders folders;
  folders.Temp = TempFolder();
  folders.Desktop = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY, folders.Temp);
  folders.ProgramFiles = SpecialFolder(CSIDL_PROGRAM_FILES, folders.Temp);
  folders.Programs = SpecialFolder(CSIDL_COMMON_PROGRAMS, folders.Temp);
  folders.UserDesktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY, folders.Temp);
  return folders;
}

std::unique_ptr<dux::win::TDUXImage> GetImage(ISetupResources& resources, StringView name) {
  return dux::win::TDUXImage::LoadFromStream(*resources.GetStream(name));
}

String TSetupResources::ChooseLanguage() {
  TSetupLanguageDialog dialog(Languages(), SetupPackage());
  if (!Session().HasOption(soAuto)) dialog.ShowModal();
  const int32_t selected = dialog.SelectedLanguage();
  if (selected < 0 || selected >= Languages().Count()) return kEnglishLanguageFile;
  return Languages().Strings(selected);
}

}  // namespace setup
