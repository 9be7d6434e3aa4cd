/*
 * Computes profile folder paths. The session overloads pass the session's product information and
 * destination to the four-argument form, with the version being installed or the installed one.
 */
#include "product/setup_profile_helper.h"

#include "dux/path.h"
#include "product/product_info_vorn.h"

namespace setup::vorn {
String TSetupProfileHelper::GetProfilePath(const TSetupProductInfo& product, StringView programFolder, StringView base,
                                           int32_t version) {
  // An empty base is the portable layout: program folder "D:\P" gives "D:\P\Profile\".
  if (base.empty()) return dux::IncludeTrailingDelimiter(programFolder) + u"Profile\\";
  // For example, base "C:\Data" with version 3500 gives "C:\Data\VORN3\", and with 5300 it gives
  // "C:\Data\" plus the product name and a backslash.
  return dux::IncludeTrailingDelimiter(base) +
         (version >= kGeneration4Version ? product.GetProductName() : String(u"VORN3")) + u"\\";
}

String TSetupProfileHelper::GetProfilePath(ISetupSession& session, StringView base, int32_t version) {
  return GetProfilePath(session.ProductInfo(), session.DestPath(), base, version);
}

String TSetupProfileHelper::GetNewProfilePath(ISetupSession& session, StringView base) {
  return GetProfilePath(session, base, session.ProductInfo().GetProductVersionId());
}

String TSetupProfileHelper::GetInstalledProfilePath(ISetupSession& session, StringView base) {
  return GetProfilePath(session, base, session.ProductInfo().GetInstalledVersion());
}

}  // namespace setup::vorn
