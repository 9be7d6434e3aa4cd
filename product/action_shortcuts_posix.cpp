/*
 * Without a shell link service, ReadTarget and Save always report failure, so no shortcut is ever
 * written.
 */
#include "product/action_shortcuts.h"

namespace setup::vorn {

TShellLinks::TShellLinks() = default;
TShellLinks::~TShellLinks() = default;
bool TShellLinks::ReadTarget(const String&, String&) const { return false; }
bool TShellLinks::Save(const String&, const String&) const { return false; }

}  // namespace setup::vorn
