// INI files are outside input (language files, Uninstall.ini, VORN.ini, addons.ini): any bytes must load
// without fault, and what the document writes must read back to the same document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dux/ini_file.h"
#include "dux/memory_stream.h"

namespace {

std::string Save(dux::TDUXIniFile& ini, dux::TDUXEncoding encoding) {
  dux::TDUXMemoryStream stream;
  ini.SaveToStream(stream, encoding);
  return stream.Bytes();
}

void Reload(dux::TDUXIniFile& ini, const std::string& bytes) {
  dux::TDUXMemoryStream stream(bytes);
  ini.LoadFromStream(stream);
}

// Every key's lookup finds its first line.
void CheckLookups(dux::TDUXIniFile& ini) {
  for (int32_t s = 0; s < ini.SectionCount(); ++s) {
    dux::TDUXIniFileSection& section = ini.Sections(s);
    for (int32_t i = 0; i < section.Count(); ++i) {
      if (section.Strings(i).find(u'=') == dux::String::npos) continue;
      const int32_t found = section.FindKey(section.Names(i));
      if (found < 0 || found > i) __builtin_trap();
    }
    if (ini.GetSection(section.Name(), false) != &section) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  dux::TDUXIniFile ini;
  Reload(ini, bytes);
  CheckLookups(ini);

  // In the encoding it was read in, and in UTF-16 LE, a save reloads to the same document.
  for (dux::TDUXEncoding encoding : {ini.Encoding(), dux::TDUXEncoding::Utf16LE}) {
    const std::string first = Save(ini, encoding);
    dux::TDUXIniFile again;
    Reload(again, first);
    if (again.Encoding() != encoding && !first.empty()) __builtin_trap();
    if (Save(again, encoding) != first) __builtin_trap();
  }

  // The line list reads the same bytes; its Text splits back into the same lines.
  dux::TDUXStringList list;
  dux::TDUXMemoryStream stream(bytes);
  list.LoadFromStream(stream);
  dux::TDUXStringList copy;
  copy.SetText(list.Text());
  if (copy.Count() != list.Count()) __builtin_trap();
  for (int32_t i = 0; i < list.Count(); ++i)
    if (copy.Strings(i) != list.Strings(i)) __builtin_trap();
  if (list.Count() > 0) list.Values(list.Names(list.Count() - 1));

  // Writes into the loaded document keep it consistent.
  ini.WriteString(u"Common", u"A1", u"value");
  if (ini.ReadString(u"COMMON", u"a1", u"") != u"value") __builtin_trap();
  CheckLookups(ini);
  return 0;
}
