/*
 * Collects the files the product made in a program folder in one recursive walk. Walk passes two
 * flags down the tree: top, which is true only in the folder itself, and all, which is set once
 * inside the portable profile so that every file below it is listed.
 */
#include "product/product_files.h"

#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/path.h"

namespace setup::vorn {
namespace {

bool Named(const String& name, const auto& names) {
  for (const char16_t* n : names) {
    if (dux::SameText(name, n)) return true;
  }
  return false;
}

void Walk(const String& folder, bool all, bool top, bool withSettings, std::vector<String>& files) {
  for (const dux::TFolderItem& item : dux::ReadFolderItems(folder)) {
    // Links, system entries and special entries are neither entered nor listed.
    if (item.System || item.Link || item.Special) continue;
    if (item.Folder) {
      // The backup folder is skipped only at the top; a !Backup deeper down is walked.
      if (top && dux::SameText(item.Name, kBackupFolderName)) continue;
      const bool profile = top && withSettings && dux::SameText(item.Name, kPortableProfileFolder);
      // Once all is set it stays set for the whole subtree.
      Walk(dux::IncludeTrailingDelimiter(folder + item.Name), all || profile, false, withSettings, files);
    } else if (all || Named(item.Name, kGeneratedFileNames) ||
               (top && withSettings && Named(item.Name, kSettingsFileNames))) {
      files.push_back(folder + item.Name);
    }
  }
}

}  // namespace

std::vector<String> ProductGeneratedFiles(const String& dest, bool withSettings) {
  std::vector<String> files;
  if (!dest.empty()) Walk(dux::IncludeTrailingDelimiter(dest), false, true, withSettings, files);
  return files;
}

}  // namespace setup::vorn
