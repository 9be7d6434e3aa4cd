/*
 * Writes VORN.ini for the installation: copies the settings' Integration section and rebuilds
 * System with a fresh random GUID, the language file, the user mode and the version, raising when
 * the file cannot be saved.
 */
#include "product/action_config.h"

#include <random>

#include "core/setup_changes.h"
#include "core/setup_product_info.h"
#include "core/setup_resources_interface.h"
#include "core/setup_session.h"
#include "dux/exception.h"
#include "dux/format.h"
#include "dux/ini_file.h"

namespace setup::vorn {

String NewGuidText() {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::random_device source;
  uint8_t bytes[16];
  // Each 32-bit draw fills four bytes, lowest byte first, so four draws cover all 16.
  for (int i = 0; i < 16; i += 4) {
    const uint32_t r = source();
    for (int k = 0; k < 4; ++k) bytes[i + k] = uint8_t(r >> (8 * k));
  }
  bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // the standard variant
  String text = u"{";
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += u'-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text + u"}";
}

void TSetupActionConfig::WriteConfig(const String& fileName, dux::TDUXIniFile& settings, StringView language,
                                     bool portable, int32_t version) {
  dux::TDUXIniFile config(fileName, true);
  config.WriteSectionText(u"Integration", settings.ReadSectionText(u"Integration"));
  // Erasing first drops the old keys of System and makes the rewritten section the file's last.
  config.EraseSection(u"System");
  config.WriteString(u"System", u"ID", NewGuidText());
  config.WriteString(u"System", u"DefaultLang", String(language) + u".lng");
  config.WriteBool(u"System", u"UserMode", !portable);
  config.WriteInteger(u"System", u"Version", version);
  // A failed save raises, so the action does not pass as finished.
  if (!config.UpdateFile()) throw dux::EFCreateError(dux::Format(u"Cannot create file \"%s\".", {fileName}));
}

void TSetupActionConfig::Execute() {
  Log(GetCommonText(u"A6"));
  Changes().BeforeChange(Session().DestPath() + u"VORN.ini");
  WriteConfig(Session().DestPath() + u"VORN.ini", Settings(), Resources().LanguageName(),
              Session().HasOption(soPortable), ProductInfo().GetProductVersionId());
}

}  // namespace setup::vorn
