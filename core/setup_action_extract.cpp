#include "core/setup_action_extract.h"

#include <atomic>
#include <exception>
#include <thread>
#include <unordered_map>

#include "core/setup_app_repo.h"
#include "core/setup_changes.h"
#include "core/setup_errors.h"
#include "core/setup_install_target.h"
#include "core/setup_product_info.h"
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
  ini.WriteString(kInstallRecordSection, kInstallPathKey, String(dest_path));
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

void CheckInstallTargets(const std::vector<const TSetupScriptFile*>& entries, ISetupResources& resources,
                         StringView dest) {
  for (const TSetupScriptFile* entry : entries) {
    const String problem = InstallTargetProblem(resources.ExpandPath(entry->Name), dest);
    if (!problem.empty()) {
      throw EInstallerInstallError(u"The install script's entry \"" + entry->Name + u"\" cannot be installed: " +
                                   problem + u".");
    }
  }
}

namespace {

// The entries' indices by target (ignoring case), in the order of each target's first entry; each group in
// script order.
std::vector<std::vector<size_t>> GroupByTarget(const std::vector<const TSetupScriptFile*>& entries,
                                               ISetupResources& resources) {
  std::vector<std::vector<size_t>> groups;
  std::unordered_map<String, size_t> groupOf;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto [it, added] = groupOf.try_emplace(dux::UpperCase(resources.ExpandPath(entries[i]->Name)), groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

}  // namespace

std::vector<String> TSetupActionExtract::ExtractAll(const std::vector<const TSetupScriptFile*>& entries) {
  const size_t n = entries.size();
  // A thread takes all entries of a target, one after another: on two threads the entries of one file
  // would fail on each other's lock, or the earlier one could finish last and win.
  const std::vector<std::vector<size_t>> groups = GroupByTarget(entries, Resources());
  std::vector<String> targets(n);
  std::atomic<size_t> next{0}, done{0};
  std::atomic<bool> failed{false};
  const auto work = [&](bool reportsProgress) {
    for (size_t g; !failed && (g = next++) < groups.size();) {
      for (const size_t i : groups[g]) {
        if (failed) return;
        if (reportsProgress) SetProgress(int32_t((done + 1) * 100 / n));
        targets[i] = ExtractFile(*entries[i]);
        ++done;
      }
    }
  };
  std::exception_ptr helperFailure;
  std::thread helper;
  if (n >= kTwoThreadsFrom) {
    helper = std::thread([&] {
      try {
        work(false);
      } catch (...) {
        helperFailure = std::current_exception();
        failed = true;
      }
    });
  }
  try {
    work(true);
  } catch (...) {
    failed = true;
    if (helper.joinable()) helper.join();
    throw;
  }
  if (helper.joinable()) helper.join();
  if (helperFailure) std::rethrow_exception(helperFailure);
  return targets;
}

void TSetupActionExtract::Check() {
  // Every target is checked before the run begins: a bad entry late in the list leaves everything as it was.
  CheckInstallTargets(SelectComponents(Script(), Resources().GetLanguageFamily()), Resources(), Session().DestPath());
}

void TSetupActionExtract::Execute() {
  Log(GetCommonText(u"A4"));
  // Again: the worker checked before the run, but the action may be run alone.
  Check();
  const std::vector<const TSetupScriptFile*> entries = SelectComponents(Script(), Resources().GetLanguageFamily());
  std::vector<String> installed = ExtractAll(entries);
  Log(GetCommonText(u"A7"));

  const String dest = Session().DestPath();
  ForceDir(dest);  // without a file of the language's family nothing has created it yet
  TSetupChanges& changes = Changes();
  changes.BeforeWrite(dest + u"Uninstall.exe");
  WriteUninstallerProgram(dest + u"Uninstall.exe");
  installed.push_back(dest + u"Uninstall.dat");
  installed.push_back(dest + u"Uninstall.exe");
  dux::TDUXIniFile ini;
  BuildUninstallIni(Settings(), dest, installed, ini);
  changes.BeforeWrite(dest + u"Uninstall.dat");
  WriteUninstallData(ini, dest + u"Uninstall.dat");
  if (!Session().HasOption(soPortable)) {
    // The entry is written whole again, in both views: what stood there before comes back on a failure.
    for (const bool wow32 : {false, true})
      changes.BeforeKeyChange(TSetupAppRepo::KeyPath(wow32) + TSetupAppRepo::EntryName(ProductInfo().GetProductName()));
    RegisterUninstallEntry(ProductInfo(), dest + u"Uninstall.exe", installed);
  }
}

}  // namespace setup
