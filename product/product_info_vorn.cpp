/*
 * Answers the installer's questions about VORN from three sources. Windows' records and running
 * windows give the default folder. The installed copy's configuration, held in installed_, gives
 * the version, the update answer and the portable answer. The session's mode and options give the
 * plan. LoadInstalled must run before the version, update and portable queries, because they read
 * only installed_. The same TVornPlanInput feeds both the actions and the pages.
 */
#include "product/product_info_vorn.h"

#include "core/setup_app_repo.h"
#include "core/setup_product_info_class.h"
#include "core/setup_resources_interface.h"
#include "core/setup_session.h"
#include "core/setup_system.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "product/action_prepare.h"
#include "product/our_installation.h"
#include "product/product_files.h"
#include "product/setup_profile_helper.h"
#include "product/update_task_uninstall.h"
#include "product/vorn_plan.h"

namespace setup::vorn {

TProductInfoVORN::TProductInfoVORN(ISetupSession& session)
    : TSetupProductInfo(session), installed_(std::make_unique<dux::TDUXIniFile>()) {}

String TProductInfoVORN::GetDefaultDestPath() const {
  String folder;
  // The registration VORN is tried before VORN3, and both before a running copy; the first that
  // names a folder wins.
  if (FindRegisteredProductFolder(u"VORN", folder) || FindRegisteredProductFolder(u"VORN3", folder) ||
      FindRunningProductFolder(folder))
    return folder;
  return TSetupProductInfo::GetDefaultDestPath();
}

bool TProductInfoVORN::FindsInstallationElsewhere() const {
  String folder;
  return FindRegisteredProductFolder(u"VORN", folder) || FindRegisteredProductFolder(u"VORN3", folder) ||
         FindRunningProductFolder(folder);
}

bool TProductInfoVORN::CanUpdateInstalled() const {
  // A missing configuration gives version 0, which is never updatable.
  const int32_t version = GetInstalledVersion();
  return version >= kFirstUpdatableVersion && version <= kLastUpdatableVersion;
}

// A missing UserMode reads as true, so only an explicit false makes a copy portable.
bool TProductInfoVORN::IsInstalledPortable() const { return !installed_->ReadBool(u"System", u"UserMode", true); }

int32_t TProductInfoVORN::GetInstalledVersion() const { return installed_->ReadInteger(u"System", u"Version", 0); }

void TProductInfoVORN::LoadInstalled() {
  // Without a destination there is no program folder: never read a file of the current directory.
  const String folder = ProgramFolder();
  // A folder that is not ours also gives no file name, so the configuration is cleared rather than
  // kept from an earlier destination.
  const String fileName = folder.empty() ? String() : InstalledConfigFile(folder);
  if (fileName.empty())
    installed_->Clear();
  else
    installed_->LoadFromFile(fileName);
  // The Integration section is replaced even by empty text, so choices read from a copy found
  // earlier do not survive a change of destination.
  Session().Settings().WriteSectionText(u"Integration", installed_->ReadSectionText(u"Integration"));
}

TVornPlanInput TProductInfoVORN::PlanInput() const {
  ISetupSession& session = Session();
  TVornPlanInput input;
  input.Uninstall = session.Mode() == kSetupModeUninstall;
  input.Update = session.HasOption(soUpdate);
  input.Portable = session.HasOption(soPortable);
  input.AddonsOffered = AddonsOffered();
  input.WindowsMajor = session.System().WindowsMajorVersion();
  return input;
}

void TProductInfoVORN::PopulateActions(const TSetupActionClassProc& proc) {
  for (const TVornPlanAction& action : VornActions(PlanInput())) proc(action.Class);
}

void TProductInfoVORN::PopulatePages(const TSetupPageKindProc& proc) {
  for (const TSetupPageKind kind : VornPages(PlanInput())) proc(kind);
}

bool TProductInfoVORN::AddonsOffered() const {
  return !Session().HasOption(soAuto) && !Session().HasOption(soSilent) &&
         dux::SameText(Session().Resources().LanguageName(), u"Russian");
}

String InstalledConfigFile(const String& folder) {
  // Only a folder holding our record counts. VORN.ini is tried before VORN3.ini.
  if (!ReadOurInstallation(folder).Found) return {};
  for (const char16_t* name : kSettingsFileNames) {
    if (dux::FileExists(folder + name)) return folder + name;
  }
  return {};
}

std::unique_ptr<TSetupProductInfo> CreateProductInfoVORN(ISetupSession& session) {
  return std::make_unique<TProductInfoVORN>(session);
}

void RegisterProductInfoVORN() { SetupProductInfoClass = &CreateProductInfoVORN; }

}  // namespace setup::vorn
