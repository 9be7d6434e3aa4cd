#include "core/setup_extract_helper.h"
#include "dux/file_system.h"

namespace setup {

using dux::String;

// Without a user interface nobody can answer; stopping is the safe choice.
TSetupFileInUseAnswer SystemFileInUseQuestion(const String&) { return TSetupFileInUseAnswer::Abort; }

}  // namespace setup
