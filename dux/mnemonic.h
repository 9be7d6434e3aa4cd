// Captions of buttons, boxes and labels mark their keyboard mnemonic with '&' ("&Next >": Alt+N); "&&" is a
// literal '&'. Where a caption is reused as plain text (the summary, a test's reading of a window), the
// markers go.
#pragma once

#include "dux/text.h"

namespace dux {

// The caption as it reads: every marking '&' removed, "&&" made '&'.
String WithoutMnemonics(StringView caption);

}  // namespace dux
