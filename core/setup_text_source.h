// Where language texts come from: the setup resources on Windows, fakes in tests.
#pragma once

#include "dux/text.h"

namespace setup {

class ISetupTextSource {
 public:
  virtual ~ISetupTextSource() = default;
  // The text of a section and key with "\n" and the path macros expanded; empty when the key is missing.
  virtual dux::String GetText(dux::StringView section, dux::StringView key) const = 0;
};

}  // namespace setup
