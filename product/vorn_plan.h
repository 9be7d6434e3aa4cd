// What a VORN run does, as data: the actions of an installation and of an uninstallation in execution
// order. The product information hands them to the worker; tests read them item by item without running
// anything. The wizard's page lists will stand here too.
#pragma once

#include <span>

#include "core/setup_action.h"

namespace setup::vorn {

// One action of a plan: a name for people and tests, and the class the worker makes.
struct TVornPlanAction {
  const char16_t* Name;
  TSetupActionClass Class;
};

std::span<const TVornPlanAction> VornInstallActions();
std::span<const TVornPlanAction> VornUninstallActions();

}  // namespace setup::vorn
