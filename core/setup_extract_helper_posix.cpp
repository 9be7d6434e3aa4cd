#include <unistd.h>

#include "core/setup_extract_helper.h"
#include "dux/file_system.h"

namespace setup {

using dux::String;

bool RenameFileNoReplace(const String& from, const String& to) {
  // link + unlink: unlike rename(), fails when the new name exists, as MoveFileW does.
  const std::string a = dux::ToUtf8(from), b = dux::ToUtf8(to);
  if (::link(a.c_str(), b.c_str()) != 0) return false;
  ::unlink(a.c_str());
  return true;
}

// Without a user interface nobody can answer; stopping is the safe choice.
TSetupFileInUseAnswer SystemFileInUseQuestion(const String&) { return TSetupFileInUseAnswer::Abort; }

}  // namespace setup
