#include "core/setup_product_info.h"

#include <cstdlib>

#include "core/setup_app_repo.h"
#include "core/setup_errors.h"
#include "core/setup_process.h"
#include "core/setup_resources_interface.h"
#include "core/setup_rollback_check.h"
#include "core/setup_script.h"
#include "dux/path.h"

namespace setup {
namespace {

// Optional sign and decimal digits only, within 32 bits.
bool TryParseDecimal(StringView text, int32_t& value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) i = 1;
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + (text[i] - u'0');
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

}  // namespace

String TSetupProductInfo::GetSetting(StringView name) const { return session_.Resources().Script().GetSetting(name); }

String TSetupProductInfo::GetDefaultDestPath() const {
  return dux::IncludeTrailingDelimiter(session_.Resources().ProgramFilesFolder()) + GetProductName() + u"\\";
}

String TSetupProductInfo::GetDefaultPortablePath() const {
  return dux::IncludeTrailingDelimiter(session_.Resources().UserDesktopFolder()) + GetProductName() + u"\\";
}

TChangePlaces TSetupProductInfo::ChangePlaces() const {
  ISetupResources& resources = session_.Resources();
  TChangePlaces places;
  if (!session_.DestPath().empty()) places.Folders.push_back(session_.DestPath());
  // Where the script's shortcuts go ($DESKTOP, $STARTMENU) and the user's own desktop.
  for (const String& folder : {resources.DesktopFolder(), resources.ProgramsFolder(), resources.UserDesktopFolder()}) {
    if (!folder.empty()) places.Folders.push_back(dux::IncludeTrailingDelimiter(folder));
  }
  const String name = GetSetting(u"ProductName");
  if (!name.empty()) {
    for (const bool wow32 : {false, true})
      places.KeyPrefixes.push_back(TSetupAppRepo::KeyPath(wow32) + TSetupAppRepo::EntryName(name));
  }
  return places;
}

String TSetupProductInfo::GetHomePage() const { return GetSetting(u"HomePage"); }

String TSetupProductInfo::GetProductName() const {
  String name = GetSetting(u"ProductName");
  if (name.empty()) throw EInstallerGeneralError(u"Setup has wrong config");
  return name;
}

String TSetupProductInfo::GetPublisher() const { return GetSetting(u"Publisher"); }

String TSetupProductInfo::GetProductVersion() const { return GetSetting(u"ProductVersion"); }

int32_t TSetupProductInfo::GetProductVersionId() const {
  int32_t value = 0;
  return TryParseDecimal(GetSetting(u"ProductVersionId"), value) ? value : 0;
}

String TSetupProductInfo::GetFullVersion() const { return GetProductVersion() + u", " + GetSetting(u"BuildDate"); }

String TSetupProductInfo::GetInstalledVersionText() const {
  const int32_t version = GetInstalledVersion();
  const int32_t minor = std::abs(version % 1000 / 10);
  return dux::IntToStr(version / 1000) + u"." + (minor < 10 ? u"0" : u"") + dux::IntToStr(minor);
}

String TSetupProductInfo::GetProductVersionNo() const { return GetSetting(u"ProductVersionNo"); }

TRollbackPlaces TSetupProductInfo::RollbackPlaces() const {
  return BasicRollbackPlaces(Session().DestPath(), GetSetting(u"ProductName"));
}

}  // namespace setup
