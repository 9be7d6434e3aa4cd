// Where a user's VORN profile folder lies for a product generation: in the program folder for a portable
// installation, else in the user's application-data folder, named "VORN3" below version 4000 and after
// the product from then on.
#pragma once

#include <cstdint>

#include "core/setup_product_info.h"

namespace setup::vorn {

class TSetupProfileHelper {
 public:
  TSetupProfileHelper() = delete;

  // Base empty: the program folder + "Profile\". Else Base + ("VORN3" below 4000, the product name from
  // 4000 on) + "\". Base gets a backslash first when it ends in no separator.
  // Over the session's product information and destination.
  static String GetProfilePath(ISetupSession& session, StringView base, int32_t version);
  // For the version being installed and for the installed one.
  static String GetNewProfilePath(ISetupSession& session, StringView base);
  static String GetInstalledProfilePath(ISetupSession& session, StringView base);

  // The same over a given product information and program folder.
  static String GetProfilePath(const TSetupProductInfo& product, StringView programFolder, StringView base,
                               int32_t version);
};

}  // namespace setup::vorn
