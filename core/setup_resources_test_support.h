// For tests of the resources: packages built in memory and a session view with fixed values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/setup_resources.h"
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

class FakeResourcesSession : public ISetupResourcesSession {
 public:
  dux::String destPath;
  bool unattended = false;

  dux::String GetDestPath() const override { return destPath; }
  dux::String GetHomePage() const override { return u"https://vorn.example/"; }
  dux::String GetProductName() const override { return u"VORN"; }
  dux::String GetFullVersion() const override { return u"5.40, 2026-12-01"; }
  bool IsUnattended() const override { return unattended; }
};

}  // namespace setup::testing
