// The start-up sequence's dealings with the real system.
#pragma once

#include <memory>

#include "app/startup.h"
#include "core/setup.h"

namespace setup::app {

// The system's administrator check, elevation, spawn service, uninstaller relaunch and message box, and
// the session over the running module's packages and the product's registered class.
TStartupSeams SystemStartupSeams();

// What the session of this process is made of: product information of the registered class, resources
// over the running module, post-install programs started through the spawn service, a rollback record.
TSetupParts SystemSessionParts();

// The session of this process, of SystemSessionParts().
std::unique_ptr<TSetup> CreateSystemSession(const String& arguments);

// Setup.exe's whole run after its first step: the product module registered, COM on this thread, the
// start-up sequence with `seams`. Returns the exit code.
int RunSetupProgram(const TStartupSeams& seams);

}  // namespace setup::app
