#include "product/setup_profile_helper.h"

#include "core/setup.h"
#include "product/product_info_vorn.h"

namespace setup::vorn {
namespace {

String WithBackslash(StringView folder) {
  String s(folder);
  if (!s.empty() && s.back() != u'\\' && s.back() != u'/') s.push_back(u'\\');
  return s;
}

}  // namespace

String TSetupProfileHelper::GetProfilePath(const TSetupProductInfo& product, StringView programFolder, StringView base,
                                           int32_t version) {
  if (base.empty()) return WithBackslash(programFolder) + u"Profile\\";
  return WithBackslash(base) + (version >= kGeneration4Version ? product.GetProductName() : String(u"VORN3")) + u"\\";
}

String TSetupProfileHelper::GetProfilePath(StringView base, int32_t version) {
  TSetup& setup = SetupInstance();
  return GetProfilePath(setup.ProductInfo(), setup.DestPath(), base, version);
}

String TSetupProfileHelper::GetNewProfilePath(StringView base) {
  return GetProfilePath(base, SetupInstance().ProductInfo().GetProductVersionId());
}

String TSetupProfileHelper::GetInstalledProfilePath(StringView base) {
  return GetProfilePath(base, SetupInstance().ProductInfo().GetInstalledVersion());
}

}  // namespace setup::vorn
