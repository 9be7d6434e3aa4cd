// For tests of the product information: a context and a session view with values the test sets, and a
// program folder of its own in the temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/setup.h"
#include "core/setup_action_extract.h"
#include "core/setup_script.h"
#include "core/setup_test_support.h"
#include "product/product_info_vorn.h"

namespace setup::vorn::testing {

// A session for the product information alone: the script names VORN 5402; the test sets the destination,
// the options, the mode and the language (fakeResources.languageName).
class VornSession : public setup::testing::FakeSession {
 public:
  VornSession() { SetScript("<Item name='ProductName' value='VORN'/><Item name='ProductVersionId' value='5402'/>"); }
};

// A new empty folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("vorn-product-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder as the session holds a destination: with a trailing separator.
  String Path() const { return (path_ / "").u16string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

// What an installation left in `folder` (with its trailing delimiter) as the record of ours: "ours" an
// Uninstall.dat written for this folder, "old" one of an installer from before the folder was recorded,
// "other" one written for another folder, "junk" a file of that name that is no package of ours.
inline void WriteInstallRecord(const String& folder, const std::string& kind, std::vector<String> files = {}) {
  if (kind == "junk") {
    std::ofstream(std::filesystem::path(folder + u"Uninstall.dat"), std::ios::binary) << "not a package";
    return;
  }
  files.push_back(folder + u"Uninstall.dat");
  files.push_back(folder + u"Uninstall.exe");
  dux::TDUXIniFile settings, ini;
  BuildUninstallIni(settings, folder, files, ini);
  if (kind == "old") ini.EraseSection(kInstallRecordSection);
  if (kind == "other") ini.WriteString(kInstallRecordSection, kInstallPathKey, folder + u"elsewhere" + folder.back());
  WriteUninstallData(ini, folder + u"Uninstall.dat");
}

}  // namespace setup::vorn::testing
