/*
 * Writes the uninstaller and its entry on Windows. TFileView maps the running module read-only,
 * UninstallerImage derives the program from those bytes, and WriteWholeFile writes the result to
 * the target. When the image cannot be rewritten, the file is copied whole instead.
 * RegisterUninstallEntry passes the product's details and the installed files' estimated size to
 * TSetupAppRepo.
 */
#include <windows.h>

#include "core/setup_action_extract.h"
#include "core/setup_app_repo.h"
#include "core/setup_process.h"
#include "core/setup_product_info.h"
#include "core/setup_uninstaller_image.h"
#include "dux/file_system.h"
#include "dux/pe_resources.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace setup {

using dux::String;
using dux::win::W;

namespace {

// A read-only view of a whole file. Only the pages that are read come into memory, so the product package
// of a large Setup.exe costs nothing here.
class TFileView {
 public:
  explicit TFileView(const String& path) {
    file_.reset(CreateFileW(W(dux::SystemPath(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Each failing step raises with the path. When the constructor throws, the handle members
    // already opened are released by their own wrappers, and the destructor does not run.
    if (!file_) dux::win::RaiseLastOSError(path);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size)) dux::win::RaiseLastOSError(path);
    mapping_.reset(CreateFileMappingW(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping_) dux::win::RaiseLastOSError(path);
    // Offset and length 0 map the whole file. GetFileSizeEx supplies the view's length, because
    // the mapping does not report it.
    data_ = static_cast<const char*>(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
    if (!data_) dux::win::RaiseLastOSError(path);
    size_ = size_t(size.QuadPart);
  }
  ~TFileView() { UnmapViewOfFile(data_); }
  TFileView(const TFileView&) = delete;
  TFileView& operator=(const TFileView&) = delete;

  std::string_view Bytes() const { return {data_, size_}; }

 private:
  dux::win::UniqueHFile file_;
  dux::win::UniqueHandle mapping_;
  const char* data_ = nullptr;
  size_t size_ = 0;
};

void WriteWholeFile(const String& target, std::string_view bytes, const String& context) {
  dux::win::UniqueHFile file(CreateFileW(W(dux::SystemPath(target)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) dux::win::RaiseLastOSError(context);
  while (!bytes.empty()) {
    DWORD written = 0;
    // Each call writes at most 1 MiB, so the count always fits a DWORD; a 3.5 MiB image takes four
    // calls. After a partial write, only the bytes actually written are dropped from the front.
    const auto chunk = DWORD(std::min<size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) dux::win::RaiseLastOSError(context);
    bytes.remove_prefix(written);
  }
}

}  // namespace

void WriteUninstallerProgram(const String& target) {
  const String source = ModuleFileName();
  const String context = source + u" -> " + target;
  std::string program;
  try {
    // The view lives only inside the try block, so the source is unmapped before the target is
    // written from the copied bytes.
    const TFileView view(source);
    program = UninstallerImage(view.Bytes());
  } catch (const dux::EPeImageError&) {
    // A program whose resources cannot be rewritten, or a signed one whose signature would be lost, still
    // uninstalls as a whole copy.
    if (!CopyFileW(W(dux::SystemPath(source)), W(dux::SystemPath(target)), FALSE)) dux::win::RaiseLastOSError(context);
    return;
  }
  WriteWholeFile(target, program, context);
}

void RegisterUninstallEntry(const TSetupProductInfo& product, const String& uninstaller,
                            const std::vector<String>& installed) {
  TSetupAppRepo::Register(product.GetProductName(), uninstaller, product.GetProductVersionNo(), product.GetPublisher(),
                          product.GetHomePage(), TSetupAppRepo::EstimatedSizeKiB(installed));
}

}  // namespace setup
