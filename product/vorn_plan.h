// What a VORN run does, as data: the actions of an installation and of an uninstallation in execution
// order, each with the condition under which a run has it, and the wizard pages that come before the progress
// page. The product information hands the chosen ones to the worker and to the wizard; tests read the plan
// item by item without running anything.
#pragma once

#include <cstdint>
#include <vector>

#include "core/setup_action.h"
#include "core/setup_page_kind.h"

namespace setup::vorn {

// What decides which actions a run has.
struct TVornPlanInput {
  bool Uninstall = false;
  bool Update = false;         // soUpdate
  bool Portable = false;       // soPortable
  bool AddonsOffered = false;  // TProductInfoVORN::AddonsOffered
  int32_t WindowsMajor = 10;   // the running Windows' major version
};

// When a planned action belongs to a run.
enum class TVornPlanWhen {
  Always,
  AddonsOffered,
  NotUpdate,             // a fresh installation, not an update of the copy in place
  NotUpdateNorPortable,  // a fresh installation that Windows is told about
  Windows10OrLater,
};

// One action of a plan: a name for people and tests, the class the worker makes, and its condition.
struct TVornPlanAction {
  const char16_t* Name;
  TSetupActionClass Class;
  TVornPlanWhen When = TVornPlanWhen::Always;
};

// Every action of the mode that `input` calls for, in execution order.
std::vector<TVornPlanAction> VornActions(const TVornPlanInput& input);

// The wizard pages of the mode before its progress page, in page order.
std::vector<TSetupPageKind> VornPages(const TVornPlanInput& input);

}  // namespace setup::vorn
