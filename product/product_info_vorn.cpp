#include "product/product_info_vorn.h"

#include "core/setup.h"
#include "core/setup_product_info_class.h"
#include "core/setup_resources_interface.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "product/vorn_plan.h"

namespace setup::vorn {

TProductInfoVORN::TProductInfoVORN(const ISetupProductContext& context, const IVornSessionView& session)
    : TSetupProductInfo(context), session_(session), installed_(std::make_unique<dux::TDUXIniFile>()) {}

String TProductInfoVORN::GetDefaultDestPath() const {
  String folder;
  if (FindRegisteredProductFolder(u"VORN", folder) || FindRegisteredProductFolder(u"VORN3", folder) ||
      FindRunningProductFolder(folder))
    return folder;
  return TSetupProductInfo::GetDefaultDestPath();
}

bool TProductInfoVORN::CanUpdateInstalled() const {
  const int32_t version = GetInstalledVersion();
  return version >= kFirstUpdatableVersion && version <= kLastUpdatableVersion;
}

bool TProductInfoVORN::IsInstalledPortable() const { return !installed_->ReadBool(u"System", u"UserMode", true); }

int32_t TProductInfoVORN::GetInstalledVersion() const { return installed_->ReadInteger(u"System", u"Version", 0); }

void TProductInfoVORN::LoadInstalled() {
  const String folder = ProgramFolder();
  String fileName;
  // Without a destination there is no program folder: never read a file of the current directory.
  if (!folder.empty()) {
    for (const char16_t* name : {u"VORN.ini", u"VORN3.ini"}) {
      if (dux::FileExists(folder + name)) {
        fileName = folder + name;
        break;
      }
    }
  }
  if (fileName.empty())
    installed_->Clear();
  else
    installed_->LoadFromFile(fileName);
  session_.Settings().WriteSectionText(u"Integration", installed_->ReadSectionText(u"Integration"));
}

void TProductInfoVORN::PopulateActions(const TSetupActionClassProc& proc) {
  for (const TVornPlanAction& action : session_.IsUninstall() ? VornUninstallActions() : VornInstallActions())
    proc(action.Class);
}

bool TProductInfoVORN::AddonsOffered() const {
  return !session_.HasOption(soAuto) && !session_.HasOption(soSilent) &&
         dux::SameText(session_.LanguageName(), u"Russian");
}

namespace {

class TSessionView final : public IVornSessionView {
 public:
  dux::TDUXIniFile& Settings() const override { return SetupInstance().Settings(); }
  bool HasOption(int ordinal) const override { return SetupInstance().HasOption(ordinal); }
  bool IsUninstall() const override { return SetupInstance().Mode() == kSetupModeUninstall; }
  String LanguageName() const override { return SetupInstance().Resources().LanguageName(); }
};

}  // namespace

const IVornSessionView& SessionView() {
  static const TSessionView view;
  return view;
}

std::unique_ptr<TSetupProductInfo> CreateProductInfoVORN(const ISetupProductContext& context) {
  return std::make_unique<TProductInfoVORN>(context, SessionView());
}

void RegisterProductInfoVORN() { SetupProductInfoClass = &CreateProductInfoVORN; }

}  // namespace setup::vorn
