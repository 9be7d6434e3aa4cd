// The resources' view of the one session. Kept apart so that code which builds resources over a view of
// its own (the tests) does not need the session.
#include "core/setup.h"
#include "core/setup_product_info.h"
#include "core/setup_resources.h"

namespace setup {
namespace {

class TSessionView final : public ISetupResourcesSession {
 public:
  String GetDestPath() const override { return SetupInstance().DestPath(); }
  String GetHomePage() const override { return SetupInstance().ProductInfo().GetHomePage(); }
  String GetProductName() const override { return SetupInstance().ProductInfo().GetProductName(); }
  String GetFullVersion() const override { return SetupInstance().ProductInfo().GetFullVersion(); }
  bool IsUnattended() const override { return SetupInstance().HasOption(soAuto); }
};

}  // namespace

const ISetupResourcesSession& SessionForResources() {
  static const TSessionView view;
  return view;
}

}  // namespace setup
