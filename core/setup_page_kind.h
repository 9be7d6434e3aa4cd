// The kinds of wizard page: how the product information names the pages of a run without knowing the
// window classes that show them (the wizard makes a page of each kind it knows).
#pragma once

#include <functional>

namespace setup {

enum class TSetupPageKind {
  Welcome,
  License,
  Setup,  // the product's own pages: destination and mode, add-ons, integration, uninstall options
  Addons,
  Integration,
  ReadyToInstall,
  UninstallParams,
  Install,  // the progress pages and the finish pages, which the wizard adds itself
  Uninstall,
  Finish,
  UninstallFinish,
};

using TSetupPageKindProc = std::function<void(TSetupPageKind kind)>;

}  // namespace setup
