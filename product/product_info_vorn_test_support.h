// For tests of the product information: a context and a session view with values the test sets, and a
// program folder of its own in the temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/setup.h"
#include "core/setup_script.h"
#include "product/product_info_vorn.h"

namespace setup::vorn::testing {

class FakeContext : public ISetupProductContext {
 public:
  TSetupScript script;
  String destPath;

  FakeContext() {
    script.LoadFromBytes(
        "<s><product><Settings><Item name='ProductName' value='VORN'/><Item name='ProductVersionId' value='5402'/>"
        "</Settings></product></s>");
  }
  const TSetupScript& Script() const override { return script; }
  String GetProgramFilesFolder() const override { return u"C:\\Program Files\\"; }
  String GetUserDesktopFolder() const override { return u"C:\\Users\\me\\Desktop\\"; }
  String GetDestPath() const override { return destPath; }
};

class FakeSessionView : public IVornSessionView {
 public:
  mutable dux::TDUXIniFile settings;
  TSetupOptions options = 0;
  bool uninstall = false;
  String languageName = u"English";

  dux::TDUXIniFile& Settings() const override { return settings; }
  bool HasOption(int ordinal) const override { return (options & SetupOptionBit(ordinal)) != 0; }
  bool IsUninstall() const override { return uninstall; }
  String LanguageName() const override { return languageName; }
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

}  // namespace setup::vorn::testing
