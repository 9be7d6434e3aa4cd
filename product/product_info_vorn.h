// TProductInfoVORN: what the installer knows about VORN - where it installs by default, what the
// configuration file of an installed copy says (version, single-user or per-user mode), whether that copy
// can be updated, whether add-ons are offered, and which actions make up the run.
#pragma once

#include <cstdint>
#include <memory>

#include "core/setup_product_info.h"
#include "dux/ini_file.h"
#include "product/vorn_plan.h"

namespace setup::vorn {

using dux::String;
using dux::StringView;

// The versions an installation can be updated from, inclusive.
inline constexpr int32_t kFirstUpdatableVersion = 3500;
inline constexpr int32_t kLastUpdatableVersion = 5499;
// Versions below this one are product generation 3 (VORN3.ini, the VORN3 profile folder).
inline constexpr int32_t kGeneration4Version = 4000;

class TProductInfoVORN : public TSetupProductInfo {
 public:
  // `session` must outlive the object.
  explicit TProductInfoVORN(ISetupSession& session);

  // The folder that the uninstall registration "VORN", else "VORN3", records; else the folder of the
  // running product (a window of class TVORNMainForm); else Program Files + product name.
  String GetDefaultDestPath() const override;
  // Installed version within 3500..5499.
  bool CanUpdateInstalled() const override;
  // "System"/"UserMode" of the installed configuration is false (missing means per-user).
  bool IsInstalledPortable() const override;
  // "System"/"Version" of the installed configuration; 0 without one.
  int32_t GetInstalledVersion() const override;
  // The uninstall registration "VORN" or "VORN3", or a running VORN, names a folder.
  bool FindsInstallationElsewhere() const override;
  // Reads the configuration of the copy installed in the program folder (InstalledConfigFile; none: an
  // empty configuration) and copies its "Integration" section into the session's settings.
  void LoadInstalled() override;
  void PopulateActions(const TSetupActionClassProc& proc) override;
  void PopulatePages(const TSetupPageKindProc& proc) override;
  // The program folder, the users' profiles, the shortcuts, the old decoder of the system folder, the
  // uninstall entries "VORN" and "VORN3" and the keys Elevator.exe writes (change_places_vorn.cpp).
  TChangePlaces ChangePlaces() const override;

  // Neither soAuto nor soSilent, and the chosen language is "Russian" (any case).
  bool AddonsOffered() const;
  // What decides the run's actions: its mode, options, add-ons and the Windows version.
  TVornPlanInput PlanInput() const;
  // The session's destination, with a trailing backslash.
  String ProgramFolder() const { return Session().DestPath(); }
  // The configuration of the copy at the destination, as LoadInstalled read it.
  dux::TDUXIniFile& InstalledConfig() const { return *installed_; }

 private:
  std::unique_ptr<dux::TDUXIniFile> installed_;
};

// The configuration file of the copy installed in `folder` (with a trailing backslash): VORN.ini, else
// VORN3.ini; empty when the folder holds no installed copy of ours. A copy is ours only where our installer
// recorded it (product/our_installation.h: an Uninstall.dat written for this folder): a VORN.exe beside a
// VORN.ini unzipped by hand, a configuration file alone (what an uninstallation leaves) and a folder of
// other programs' files are nobody's installation. The update decision, the wizard's warnings, the backup
// and the deletions all go by this one rule.
String InstalledConfigFile(const String& folder);

// The product's class as the session makes it.
std::unique_ptr<TSetupProductInfo> CreateProductInfoVORN(ISetupSession& session);
// Makes TProductInfoVORN the program's SetupProductInfoClass.
void RegisterProductInfoVORN();

// The Windows lookups of the default destination (natively there is nothing to find).
// The folder that Windows' list of installed programs records under that entry name.
bool FindRegisteredProductFolder(const String& entryName, String& folder);
// The folder of the executable that owns a top-level window of class TVORNMainForm.
bool FindRunningProductFolder(String& folder);

}  // namespace setup::vorn
