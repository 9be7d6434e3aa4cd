/*
 * Non-Windows versions of the add-on helpers: a new temporary folder made by mkdtemp, and a
 * starter that does nothing.
 */
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dux/exception.h"
#include "product/action_addons_install.h"

namespace setup::vorn {

String AddonInstallerFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "VornXXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so pattern then names the created folder.
  if (!mkdtemp(pattern.data())) throw dux::EOSError(errno, dux::FromUtf8(pattern));
  return dux::FromUtf8(pattern) + u"/";
}

void StartAddonInstaller(const String&, const String&) {}

}  // namespace setup::vorn
