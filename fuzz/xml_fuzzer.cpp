// The install script is outside input: any bytes must load without fault into a document and a script;
// the only exception allowed is the second top-level element's.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/setup_script.h"
#include "dux/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    dux::TDUXXmlDocument document;
    document.LoadFromBytes(bytes);
    if (document.WellFormed() && !document.Root()) __builtin_trap();
  } catch (const dux::EDUXXmlError&) {
  }
  try {
    setup::TSetupScript script;
    script.LoadFromBytes(bytes);
    script.GetSetting(u"Name");
    const setup::TSetupScriptFile* item = nullptr;
    if (script.License.Find(u"EN", item)) item->GetValue();
    for (size_t i = 0; i < script.Components.Count(); ++i) script.Components.Items(i).GetValue();
  } catch (const dux::EDUXXmlError&) {
  }
  return 0;
}
