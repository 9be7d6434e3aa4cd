// What the install script says about the product, where it installs by default, and - through the
// operations each product implements - what an installation at the destination looks like.
#pragma once

#include <cstdint>

#include "core/setup_action.h"
#include "core/setup_changes.h"
#include "core/setup_page_kind.h"
#include "core/setup_session.h"
#include "dux/text.h"

namespace setup {

using dux::String;
using dux::StringView;

class TSetupScript;
struct TChangePlaces;

class TSetupProductInfo {
 public:
  // Reads the script, the folders and the destination of `session`, which must outlive the object;
  // nothing is cached, every question reads again.
  explicit TSetupProductInfo(ISetupSession& session) : session_(session) {}
  virtual ~TSetupProductInfo() = default;
  TSetupProductInfo(const TSetupProductInfo&) = delete;
  TSetupProductInfo& operator=(const TSetupProductInfo&) = delete;

  // Program Files folder + product name + backslash.
  virtual String GetDefaultDestPath() const;
  // The user's desktop folder + product name + backslash.
  virtual String GetDefaultPortablePath() const;
  // Setting "HomePage".
  virtual String GetHomePage() const;
  // Whether the installation found at the destination can be updated in place.
  virtual bool CanUpdateInstalled() const = 0;
  // Whether the installation found at the destination is a portable one.
  virtual bool IsInstalledPortable() const = 0;
  // The version number of the installation found at the destination; 0 when there is none.
  virtual int32_t GetInstalledVersion() const = 0;
  // Whether the product is installed somewhere on the machine, whatever the destination (the setup page
  // warns that a second copy would replace it). A product that cannot tell says no.
  virtual bool FindsInstallationElsewhere() const { return false; }
  // Setting "ProductName"; EInstallerGeneralError "Setup has wrong config" when it is empty.
  virtual String GetProductName() const;
  // Setting "Publisher".
  virtual String GetPublisher() const;
  // Setting "ProductVersion".
  virtual String GetProductVersion() const;
  // Setting "ProductVersionId" as a decimal integer; 0 when missing or not a number.
  virtual int32_t GetProductVersionId() const;
  // GetProductVersion, ", ", setting "BuildDate".
  virtual String GetFullVersion() const;
  // What a run at the session's destination may change, and so what its rollback record may name
  // (core/setup_change_places.h): the destination, the product's uninstall entries and the script's
  // shortcuts. A product adds its own.
  virtual TChangePlaces ChangePlaces() const;
  // Re-reads the installation at the session's current destination.
  virtual void LoadInstalled() = 0;
  // Calls proc once for each action class that the current mode needs, in execution order.
  virtual void PopulateActions(const TSetupActionClassProc& proc) = 0;
  // Calls proc once for each wizard page of the current mode that the product puts before the progress
  // page, in page order. A product without pages of its own has none.
  virtual void PopulatePages(const TSetupPageKindProc& proc) { (void)proc; }

  // The installed version as "major.minor": 5402 gives "5.40", 3050 "3.05", 0 "0.00".
  String GetInstalledVersionText() const;
  // Setting "ProductVersionNo".
  String GetProductVersionNo() const;

 protected:
  ISetupSession& Session() const { return session_; }
  // The script's setting of that name; empty when missing.
  String GetSetting(StringView name) const;

 private:
  ISetupSession& session_;
};

}  // namespace setup
