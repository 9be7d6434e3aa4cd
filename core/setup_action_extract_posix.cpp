/*
 * Writes the uninstaller on POSIX by copying the running executable, found through /proc/self/exe,
 * over the target; registers no uninstall entry.
 */
#include <filesystem>
#include <system_error>

#include "core/setup_action_extract.h"
#include "dux/exception.h"

namespace setup {

using dux::String;

void WriteUninstallerProgram(const String& target) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path source = fs::read_symlink("/proc/self/exe", error);
  // The copy is skipped when the link cannot be read, so `error` holds whichever step failed
  // first.
  if (!error) fs::copy_file(source, fs::path(dux::ToUtf8(target)), fs::copy_options::overwrite_existing, error);
  if (error) {
    throw dux::EOSError(uint32_t(error.value()),
                        dux::FromUtf8(error.message()) + u"\r\n" + dux::FromUtf8(source.string()) + u" -> " + target);
  }
}

// No list of installed programs natively.
void RegisterUninstallEntry(const TSetupProductInfo&, const String&, const std::vector<String>&) {}

}  // namespace setup
