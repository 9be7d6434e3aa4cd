// The product's information class: what the session instantiates as its product information. The
// product module registers it before the session is built; the start-up refuses to run without one.
#pragma once

#include <memory>

#include "core/setup_product_info.h"

namespace setup {

// Makes a new product information object for the session (which outlives it).
using TSetupProductInfoClass = std::unique_ptr<TSetupProductInfo> (*)(ISetupSession& session);

// Null until a product module registers its class.
extern TSetupProductInfoClass SetupProductInfoClass;

}  // namespace setup
