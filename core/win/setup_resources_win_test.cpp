/*
 * Tests the Windows resources against real executables. The test program is copied under a chosen
 * name into a folder of its own, RCDATA resources are written into the copy, and the copy is
 * loaded as a data file so CreateSetupResources can read it. The tests cover the installer reading
 * both packages, the uninstaller taking its product package from the ".dat" file, a missing
 * resource and a broken data file, the form of the system folders, and image decoding. Each test
 * declares its resources after its ModuleCopy, so they are destroyed before the module is freed
 * and its files are deleted.
 */
#include "core/win/setup_resources_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <fstream>
#include <sstream>

#include "core/setup_errors.h"
#include "core/setup_process.h"
#include "core/setup_resources_test_support.h"
#include "dux/case_map.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::win::FromW;
using dux::win::W;
using testing::FakeResourcesSession;
using testing::PackageBytes;

// Reads the file in binary, relative to VORN_SOURCE_DIR. A file that cannot be opened yields an
// empty string, which the caller's size assertion then rejects.
std::string ReadSourceFile(const char* relative) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The smallest Install.xml that gives the setting ProductName the value VORN, which the installer
// test reads back through Script().
const char kScript[] = "<s><product><Settings><Item name='ProductName' value='VORN'/></Settings></product></s>";

// A copy of this test program under another name, in a folder of its own, with resources added; loaded as
// a data file so that its resources can be read.
class ModuleCopy {
 public:
  // The static counter gives each copy within the process a folder of its own, e.g.
  // "vorn-res-1234-1\" and then "-2\", so copies never collide.
  ModuleCopy(const wchar_t* fileName, const std::vector<std::pair<const wchar_t*, std::string>>& resources) {
    static int counter = 0;
    folder_ =
        TempFolder() + u"vorn-res-" + dux::IntToStr(GetCurrentProcessId()) + u"-" + dux::IntToStr(++counter) + u"\\";
    if (!CreateDirectoryW(W(folder_), nullptr)) dux::win::RaiseLastOSError(folder_);
    path_ = folder_ + FromW(fileName);
    if (!CopyFileW(W(ModuleFileName()), W(path_), FALSE)) dux::win::RaiseLastOSError(path_);
    // FALSE keeps the resources the copy already has. The UpdateResourceW results are not checked;
    // nothing is written until EndUpdateResourceW commits the batch.
    const HANDLE update = BeginUpdateResourceW(W(path_), FALSE);
    if (!update) dux::win::RaiseLastOSError(path_);
    for (const auto& [name, bytes] : resources)
      UpdateResourceW(update, RT_RCDATA, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                      const_cast<char*>(bytes.data()), DWORD(bytes.size()));
    if (!EndUpdateResourceW(update, FALSE)) dux::win::RaiseLastOSError(path_);
    // Loaded as a data file and image resource, so the copy is never run but FindResourceW still
    // works on the handle.
    module_ = LoadLibraryExW(W(path_), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module_) dux::win::RaiseLastOSError(path_);
  }
  // The library is freed first so that the copy can be deleted. The folder is removed last, once
  // the files written beside the copy and the copy itself are gone.
  ~ModuleCopy() {
    FreeLibrary(module_);
    for (const String& name : written_) DeleteFileW(W(folder_ + name));
    DeleteFileW(W(path_));
    RemoveDirectoryW(W(folder_));
  }

  // The name is recorded so that the destructor deletes the file.
  void WriteBeside(const String& name, const std::string& bytes) {
    std::ofstream(dux::ToUtf8(folder_ + name), std::ios::binary) << bytes;
    written_.push_back(name);
  }
  std::unique_ptr<TSetupResources> Open(ISetupSession& session) const {
    // Passing path_ lets the copy's file name decide between installer and uninstaller.
    return CreateSetupResources(session, module_, path_, GetSystemFolders());
  }

 private:
  String folder_;
  String path_;
  HMODULE module_ = nullptr;
  std::vector<String> written_;
};

// VORN.exe is only in the product package. "a.txt" is in the setup package and "A.TXT" in the
// product package, so once the product package is in, a lookup that ignores case returns
// "product".
TEST(SetupResourcesWin, InstallerReadsBothPackagesFromItsResources) {
  FakeResourcesSession session;
  ModuleCopy setupExe(L"Setup.exe", {{L"SETUP", PackageBytes({{u"Install.xml", kScript}, {u"a.txt", "setup"}})},
                                     {L"PRODUCT", PackageBytes({{u"A.TXT", "product"}, {u"VORN.exe", "MZ"}})}});
  auto res = setupExe.Open(session);
  // The product package is read in the background; once it has been, it shadows the setup package.
  EXPECT_EQ(res->GetStream(u"VORN.exe")->ReadToEnd(), "MZ");
  res->WaitForProductPackage();
  EXPECT_EQ(res->GetStream(u"a.txt")->ReadToEnd(), "product");
  EXPECT_EQ(res->Script().GetSetting(u"ProductName"), u"VORN");
  EXPECT_FALSE(res->ProductPackageHasFile(u"Uninstall.ini"));
}

// Upper case still counts as the uninstaller. The first Open fails with EFOpenError because no
// UNINSTALL.dat exists yet. After it is written, the package comes from that file and the PRODUCT
// resource is ignored.
TEST(SetupResourcesWin, UninstallerReadsItsDataFile) {
  FakeResourcesSession session;
  ModuleCopy uninstallExe(L"UNINSTALL.EXE", {{L"SETUP", PackageBytes({{u"Install.xml", kScript}})},
                                             {L"PRODUCT", PackageBytes({{u"from-resource.txt", ""}})}});
  EXPECT_THROW(uninstallExe.Open(session), dux::EFOpenError);

  uninstallExe.WriteBeside(u"UNINSTALL.dat", PackageBytes({{u"Uninstall.ini", "[Settings]\r\n"}}));
  auto res = uninstallExe.Open(session);
  EXPECT_TRUE(res->ProductPackageHasFile(u"Uninstall.ini"));
  EXPECT_FALSE(res->ProductPackageHasFile(u"from-resource.txt"));
}

TEST(SetupResourcesWin, BadSources) {
  FakeResourcesSession session;
  const std::string good = PackageBytes({{u"Install.xml", kScript}});
  {
    // Only the installer needs a PRODUCT resource, so its absence raises EResNotFound here.
    ModuleCopy noProduct(L"Setup.exe", {{L"SETUP", good}});
    try {
      noProduct.Open(session);
      ADD_FAILURE() << "no exception";
    } catch (const EResNotFound& e) {
      EXPECT_EQ(e.Message(), u"Resource PRODUCT not found");
    }
  }
  {
    // An uninstaller without a PRODUCT resource still opens its data file; bytes that are not a
    // whole package raise ESetupPackageReadError.
    ModuleCopy uninstallExe(L"Uninstall.exe", {{L"SETUP", good}});
    uninstallExe.WriteBeside(u"Uninstall.dat", "IPK5 but nothing else");
    EXPECT_THROW(uninstallExe.Open(session), ESetupPackageReadError);
  }
}

TEST(SetupResourcesWin, SystemFoldersEndWithABackslash) {
  const TSetupFolders folders = GetSystemFolders();
  for (const String& folder :
       {folders.Desktop, folders.ProgramFiles, folders.Programs, folders.UserDesktop, folders.Temp}) {
    // At least four characters, as in "C:\X\"; the end must be one backslash and never a doubled
    // one.
    ASSERT_GE(folder.size(), 4u) << dux::ToUtf8(folder);
    EXPECT_EQ(folder.back(), u'\\') << dux::ToUtf8(folder);
    EXPECT_NE(folder.substr(folder.size() - 2), u"\\\\") << dux::ToUtf8(folder);
  }
  wchar_t programFiles[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE));
  EXPECT_TRUE(dux::SameText(folders.ProgramFiles, FromW(programFiles) + u"\\"));
  // ProgramFilesX86Of puts " (x86)" before the final backslash, e.g. "C:\Program Files\" becomes
  // "C:\Program Files (x86)\".
  EXPECT_TRUE(dux::SameText(ProgramFilesX86Of(folders.ProgramFiles), FromW(programFiles) + u" (x86)\\"));
}

TEST(SetupResourcesWin, GetImageDecodesTheWizardPictures) {
  FakeResourcesSession session;
  const std::string png = ReadSourceFile("sample/setup/header.png");
  ASSERT_GT(png.size(), 24u);
  // The packages are built in memory with an empty product package. The broken picture is the
  // first 40 bytes of the real one.
  dux::TDUXMemoryStream setupSource(
      PackageBytes({{u"Install.xml", kScript}, {u"header.png", png}, {u"broken.png", png.substr(0, 40)}})),
      productSource(PackageBytes({}));
  TSetupResources res(setupSource, productSource, GetSystemFolders(), session);

  // Asked for as "HEADER.png" but stored as "header.png": the lookup ignores case.
  const auto image = GetImage(res, u"HEADER.png");
  // Reads four bytes at `at` as a big-endian number, e.g. 00 00 01 F4 gives 500.
  const auto bigEndian = [&](size_t at) {
    return int(uint8_t(png[at])) << 24 | int(uint8_t(png[at + 1])) << 16 | int(uint8_t(png[at + 2])) << 8 |
           int(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(image->Width(), bigEndian(16));  // the IHDR chunk's width and height
  EXPECT_EQ(image->Height(), bigEndian(20));
  EXPECT_NE(image->Handle(), nullptr);
  EXPECT_EQ(image->Pixel(0, 0), 0xFFFCEBD8u);  // the file's first pixel, RGBA FC EB D8 FF

  EXPECT_THROW(GetImage(res, u"broken.png"), dux::win::EInvalidGraphic);
  EXPECT_THROW(GetImage(res, u"Install.xml"), dux::win::EInvalidGraphic);
  // A name in neither package raises the installer error, not a graphics error.
  EXPECT_THROW(GetImage(res, u"missing.png"), EInstallerInstallError);
}

}  // namespace
}  // namespace setup
