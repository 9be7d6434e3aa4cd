// A session for the product's action tests: the core fakes, with resources that can also serve the
// uninstaller's "Uninstall.ini", and a script that names the product and its version.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/setup.h"
#include "core/setup_test_support.h"
#include "dux/memory_stream.h"

namespace setup::vorn::testing {

using setup::testing::FakeProductInfo;
using setup::testing::FakeResources;
using setup::testing::InstalledCopy;

class ProductResources : public FakeResources {
 public:
  std::optional<std::string> uninstallIni;   // the bytes of Uninstall.ini; none: "Cannot locate"
  std::map<dux::String, std::string> files;  // other package files by name

  std::unique_ptr<dux::TDUXStream> GetStream(dux::StringView name) override {
    if (name == u"Uninstall.ini" && uninstallIni) return std::make_unique<dux::TDUXMemoryStream>(*uninstallIni);
    const auto it = files.find(dux::String(name));
    if (it != files.end()) return std::make_unique<dux::TDUXMemoryStream>(it->second);
    return FakeResources::GetStream(name);
  }
};

struct ProductSession {
  ProductResources* resources = nullptr;
  FakeProductInfo* product = nullptr;
  std::unique_ptr<TSetup> setup;

  // `uninstaller`: the product package holds Uninstall.ini, so the session uninstalls.
  // `system`: the machine's users and questions as the test has them; empty members are the machine's.
  // `keepsRollback`: the session keeps a rollback record, as the program's does.
  explicit ProductSession(dux::StringView arguments, bool uninstaller = false,
                          const std::function<void(ProductResources&, FakeProductInfo&)>& configure = {},
                          TSetupSystem system = {}, bool keepsRollback = false) {
    TSetupParts parts;
    parts.System = std::move(system);
    parts.KeepsRollback = keepsRollback;
    parts.CreateProductInfo = [this](ISetupSession& session) {
      auto info = std::make_unique<FakeProductInfo>(session);
      product = info.get();
      return info;
    };
    parts.CreateResources = [this, uninstaller, &configure](ISetupSession& session) {
      auto res = std::make_unique<ProductResources>();
      res->session = &session;
      res->uninstaller = uninstaller;
      res->script.LoadFromBytes(
          "<s><product><Settings><Item name='ProductName' value='VORN'/>"
          "<Item name='ProductVersionId' value='5402'/></Settings></product></s>");
      resources = res.get();
      if (configure) configure(*resources, *product);
      return res;
    };
    parts.Spawn = [](const dux::String&) {};
    setup = std::make_unique<TSetup>(arguments, std::move(parts));
  }
};

}  // namespace setup::vorn::testing
