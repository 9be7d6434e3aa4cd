// Whether a folder holds an installation of ours, and what that installation wrote. "Ours" is what our
// installer recorded, never a file's name: a folder is our installed copy only when it holds an
// Uninstall.dat that reads as our package, whose Uninstall.ini our installer wrote for this very folder
// ("Install"/"Path"). A VORN.exe and a VORN.ini unzipped by hand are somebody's folder.
//
// An Uninstall.ini of an installer from before "Install"/"Path" was recorded is accepted when its file list
// names the Uninstall.dat that holds it (every installation of ours lists it): only our installer wrote
// such a package, and what it lets an update delete is still only the files it lists.
#pragma once

#include <vector>

#include "dux/text.h"

namespace dux {
class TDUXIniFile;
}

namespace setup::vorn {

using dux::String;

struct TOurInstallation {
  bool Found = false;         // an installation of ours, written for this folder
  bool SharedFolder = false;  // it recorded that the folder held others' files when it began
  std::vector<String> Files;  // what it installed (its Uninstall.ini list, inside the folder only)
};

// What `folder` (with its trailing delimiter) holds; not Found when there is no Uninstall.dat, it cannot be
// read as our package, or it was written for another folder.
TOurInstallation ReadOurInstallation(const String& folder);
// What an update may delete of the installation of ours in `folder`: the files it listed and what the
// product made there (product/product_files.h, settings included); nothing when the folder is not ours.
std::vector<String> OldFilesOfOurs(const String& folder);
// The same judgement of an Uninstall.ini already read.
TOurInstallation OurInstallationOf(dux::TDUXIniFile& uninstallIni, const String& folder);

}  // namespace setup::vorn
