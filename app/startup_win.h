// The start-up sequence's dealings with the real system.
#pragma once

#include <memory>

#include "app/startup.h"

namespace setup::app {

// The system's administrator check, elevation, spawn service, uninstaller relaunch and message box, and
// the session over the running module's packages and the product's registered class.
TStartupSeams SystemStartupSeams();

// The session of this process: product information of the registered class, resources over the running
// module, post-install programs started through the spawn service.
std::unique_ptr<TSetup> CreateSystemSession(const String& arguments);

}  // namespace setup::app
