// For tests of the resources: packages built in memory and a session view with fixed values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/setup_resources.h"
#include "core/setup_test_support.h"
#include "dux/memory_stream.h"
#include "package/package.h"

namespace setup::testing {

// The bytes of a package holding the given files, in that order.
inline std::string PackageBytes(const std::vector<std::pair<dux::String, std::string>>& files) {
  TSetupPackageBuilder builder(kSetupPackageKey);
  for (const auto& [name, bytes] : files) {
    dux::TDUXMemoryStream content(bytes);
    builder.Add(content, name);
  }
  dux::TDUXMemoryStream package;
  builder.Commit(package, 1);
  return package.Bytes();
}

// A product whose name, version and home page are fixed, for the macros.
class FixedProductInfo : public TSetupProductInfo {
 public:
  using TSetupProductInfo::TSetupProductInfo;
  dux::String GetHomePage() const override { return u"https://vorn.example/"; }
  dux::String GetProductName() const override { return u"VORN"; }
  dux::String GetFullVersion() const override { return u"5.40, 2026-12-01"; }
  bool CanUpdateInstalled() const override { return false; }
  bool IsInstalledPortable() const override { return false; }
  int32_t GetInstalledVersion() const override { return 0; }
  void LoadInstalled() override {}
  void PopulateActions(const TSetupActionClassProc&) override {}
};

// The session the resources under test read: a destination, /AUTO or not, and the fixed product.
class FakeResourcesSession : public FakeSession {
 public:
  bool unattended = false;

  FakeResourcesSession() { productInfo = &product_; }
  bool HasOption(int ordinal) const override {
    return ordinal == soAuto ? unattended : FakeSession::HasOption(ordinal);
  }

 private:
  FixedProductInfo product_{*this};
};

}  // namespace setup::testing
