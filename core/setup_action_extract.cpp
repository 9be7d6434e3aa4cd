#include "core/setup_action_extract.h"

#include "core/setup_resources_interface.h"
#include "core/setup_script.h"
#include "dux/case_map.h"
#include "dux/ini_file.h"
#include "dux/memory_stream.h"
#include "package/package.h"

namespace setup {

using dux::String;
using dux::StringView;

std::vector<const TSetupScriptFile*> SelectComponents(const TSetupScript& script, StringView family) {
  std::vector<const TSetupScriptFile*> entries;
  for (size_t i = 0; i < script.Components.Count(); ++i) {
    const TSetupScriptFile& entry = script.Components.Items(i);
    if (entry.LangFamily.empty() || dux::SameText(entry.LangFamily, family)) entries.push_back(&entry);
  }
  return entries;
}

String UninstallEntryPath(StringView full_path, StringView dest_path) {
  if (!dest_path.empty() && dux::StartsText(full_path, dest_path)) return String(full_path.substr(dest_path.size()));
  return String(full_path);
}

void BuildUninstallIni(dux::TDUXIniFile& settings, StringView dest_path, const std::vector<String>& installed,
                       dux::TDUXIniFile& ini) {
  ini.Assign(&settings);
  ini.EraseSection(u"Uninstall");
  for (const String& path : installed) {
    const int32_t count = ini.ReadInteger(u"Uninstall", u"Count", 0);
    ini.WriteString(u"Uninstall", dux::IntToStr(count), UninstallEntryPath(path, dest_path));
    ini.WriteInteger(u"Uninstall", u"Count", count + 1);
  }
}

void WriteUninstallData(dux::TDUXIniFile& ini, const String& file_name) {
  TSetupPackageBuilder builder(kSetupPackageKey);
  dux::TDUXMemoryStream text;
  ini.SaveToStream(text, dux::TDUXEncoding::Utf16LE);
  text.SetPosition(0);
  builder.Add(text, u"Uninstall.ini");
  builder.Commit(file_name, 4);
}

void TSetupActionExtract::Execute() {
  Log(GetCommonText(u"A4"));
  const std::vector<const TSetupScriptFile*> entries = SelectComponents(Script(), Resources().GetLanguageFamily());
  std::vector<String> installed;
  const int32_t n = int32_t(entries.size());
  for (int32_t i = 0; i < n; ++i) {
    SetProgress((i * 100 + 100) / n);
    installed.push_back(ExtractFile(*entries[size_t(i)]));
  }
  Log(GetCommonText(u"A7"));

  const String dest = Session().DestPath();
  ForceDir(dest);  // without a file of the language's family nothing has created it yet
  WriteUninstallerProgram(dest + u"Uninstall.exe");
  installed.push_back(dest + u"Uninstall.dat");
  installed.push_back(dest + u"Uninstall.exe");
  dux::TDUXIniFile ini;
  BuildUninstallIni(Settings(), dest, installed, ini);
  WriteUninstallData(ini, dest + u"Uninstall.dat");
  if (!Session().HasOption(soPortable)) RegisterUninstallEntry(ProductInfo(), dest + u"Uninstall.exe");
}

}  // namespace setup
