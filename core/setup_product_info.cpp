/*
 * Implements the shared part of product information. Every getter reads the install script's
 * settings anew through the session, and the default paths join a shell folder with the product
 * name. ChangePlaces adds the script's shortcuts to the basic places, and TryParseDecimal gives
 * GetProductVersionId a strict 32-bit decimal reading.
 */
#include "core/setup_product_info.h"

#include <cstdlib>

#include "core/setup_app_repo.h"
#include "core/setup_change_places.h"
#include "core/setup_errors.h"
#include "core/setup_process.h"
#include "core/setup_resources_interface.h"
#include "core/setup_script.h"
#include "dux/case_map.h"
#include "dux/path.h"

namespace setup {
namespace {

// Optional sign and decimal digits only, within 32 bits.
bool TryParseDecimal(StringView text, int32_t& value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) i = 1;
  // Empty text or a lone sign has no digits, so "" and "-" both fail.
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + (text[i] - u'0');
    // The cap of INT32_MAX + 1 lets "-2147483648" fit before negation and stops a long run of
    // digits from overflowing 64 bits.
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  // Only a positive 2147483648 gets here over the limit, and it is rejected.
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
  // The raw setting is read, so an empty product name does not throw here as GetProductName would.
  TChangePlaces places = BasicChangePlaces(session_.DestPath(), GetSetting(u"ProductName"));
  // The script's shortcuts, each a file of its own: the folders they stand in are the user's. A folder
  // below a shortcut folder of the shell ($STARTMENU\VORN\) holds only ours.
  const std::vector<String> roots = {resources.DesktopFolder(), resources.ProgramsFolder(),
                                     resources.UserDesktopFolder()};
  const TSetupScriptGroup& shortcuts = resources.Script().Shortcuts;
  for (size_t i = 0; i < shortcuts.Count(); ++i) {
    const String link = resources.ExpandPath(shortcuts.Items(i).Name);
    if (link.empty()) continue;
    places.Files.push_back(link);
    const String folder = dux::FolderPart(link);
    for (const String& root : roots) {
      if (!root.empty() && dux::IsSameOrInsideFolder(folder, root) &&
          !dux::SameText(dux::IncludeTrailingDelimiter(folder), dux::IncludeTrailingDelimiter(root))) {
        places.Folders.push_back(dux::IncludeTrailingDelimiter(folder));
        break;
      }
    }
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
  // This takes digits two and three of the remainder by 1000, dropping the last digit: 3050 gives
  // 50 / 10 = 5, padded to "05". abs keeps a negative version's minor part positive.
  const int32_t minor = std::abs(version % 1000 / 10);
  return dux::IntToStr(version / 1000) + u"." + (minor < 10 ? u"0" : u"") + dux::IntToStr(minor);
}

String TSetupProductInfo::GetProductVersionNo() const { return GetSetting(u"ProductVersionNo"); }

}  // namespace setup
