#include "core/setup_product_info_class.h"

namespace setup {

// The product module assigns its factory here; null means no product is registered.
TSetupProductInfoClass SetupProductInfoClass = nullptr;

}  // namespace setup
