/*
 * Decides whether a folder holds an installation of ours by reading the Uninstall.ini packed
 * inside its Uninstall.dat. ReadOurInstallation opens the package and passes the ini to
 * OurInstallationOf, which makes the judgement. OldFilesOfOurs adds the files the product
 * generated to the files the installation listed. Any failure along the way gives a result that is
 * not Found.
 */
#include "product/our_installation.h"

#include <memory>

#include "core/setup_action_extract.h"
#include "dux/case_map.h"
#include "dux/exception.h"
#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "dux/ini_file.h"
#include "dux/path.h"
#include "dux/string_list.h"
#include "package/package.h"
#include "product/action_uninstall_files.h"
#include "product/product_files.h"
#include "product/shared_folder_record.h"

namespace setup::vorn {

TOurInstallation OurInstallationOf(dux::TDUXIniFile& ini, const String& folder) {
  TOurInstallation result;
  if (folder.empty()) return result;
  const String base = dux::IncludeTrailingDelimiter(folder);
  // Per FileListOf, the list holds only entries that resolve inside the folder, without repeats.
  const std::unique_ptr<dux::TDUXStringList> files = TSetupActionUninstallFiles::FileListOf(ini, base);
  const String recorded = ini.ReadString(kInstallRecordSection, kInstallPathKey, u"");
  // A recorded path must name this folder, compared without regard to case and with a trailing
  // delimiter, so a record copied from another folder is refused.
  if (!recorded.empty()) {
    if (!dux::SameText(dux::IncludeTrailingDelimiter(recorded), base)) return result;
  } else {
    // Without a recorded path, the file list must name this folder's own Uninstall.dat.
    bool listsItself = false;
    for (int32_t i = 0; i < files->Count(); ++i)
      listsItself |= dux::SameText(files->Strings(i), base + u"Uninstall.dat");
    if (!listsItself) return result;
  }
  result.Found = true;
  result.SharedFolder = ini.ReadBool(kSharedFolderSection, kSharedFolderKey, false);
  for (int32_t i = 0; i < files->Count(); ++i) result.Files.push_back(files->Strings(i));
  return result;
}

TOurInstallation ReadOurInstallation(const String& folder) {
  if (folder.empty()) return {};
  const String data = dux::IncludeTrailingDelimiter(folder) + u"Uninstall.dat";
  // A link named Uninstall.dat proves nothing about this folder.
  if (!dux::FileExists(data) || dux::IsLink(data)) return {};
  try {
    dux::TDUXFileStream file(data, dux::FileMode::OpenRead);
    TSetupPackageReader package(file);
    std::unique_ptr<dux::TDUXStream> stream;
    // A package without an Uninstall.ini entry is not ours.
    if (!package.Open(u"Uninstall.ini", stream)) return {};
    dux::TDUXIniFile ini;
    ini.LoadFromStream(*stream);
    return OurInstallationOf(ini, folder);
  } catch (const dux::Exception&) {
    return {};  // unreadable: nothing safe to go by
  }
}

std::vector<String> OldFilesOfOurs(const String& folder) {
  TOurInstallation ours = ReadOurInstallation(folder);
  if (!ours.Found) return {};
  // Settings files and the portable profile are added too, because withSettings is true.
  for (String& file : ProductGeneratedFiles(folder, true)) ours.Files.push_back(std::move(file));
  return ours.Files;
}

}  // namespace setup::vorn
