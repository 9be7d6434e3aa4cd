// TSetupActionConfig: writes the installation's configuration file VORN.ini after the files are
// unpacked: the integration choices, and a "System" section with a new installation id, the language,
// the user mode and the version.
#pragma once

#include "core/setup_action.h"
#include "dux/text.h"

namespace dux {
class TDUXIniFile;
}

namespace setup::vorn {

using dux::String;
using dux::StringView;

class TSetupActionConfig : public TSetupAction {
 public:
  using TSetupAction::TSetupAction;

  // Status "A6", then WriteConfig for the program folder's VORN.ini.
  void Execute() override;

  // Loads the file if it exists, replaces its "Integration" section by the one of `settings`, and writes
  // "System" anew as its last section: "ID", "DefaultLang" (`language` + ".lng"), "UserMode" ("0" when
  // portable) and "Version". The file keeps the encoding it was read in; a new one is UTF-16 LE.
  // A file that cannot be written raises (an installation without its configuration is no success).
  static void WriteConfig(const String& fileName, dux::TDUXIniFile& settings, StringView language, bool portable,
                          int32_t version);
};

// A new random GUID in registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hexadecimal).
String NewGuidText();

}  // namespace setup::vorn
