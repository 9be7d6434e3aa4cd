#include <filesystem>

#include "product/action_addons_install.h"

namespace setup::vorn {

String AddonInstallerPath(StringView fileName) {
  return dux::FromUtf8((std::filesystem::temp_directory_path() / "").string()) + String(fileName);
}

void StartAddonInstaller(const String&, const String&) {}

}  // namespace setup::vorn
