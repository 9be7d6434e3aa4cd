// What in a program folder of ours is ours beyond the files an installation listed: what the product
// itself makes there (caches, the updater it downloads, its settings and portable profile). An update and
// the uninstaller delete these and the listed files, never anything else a user put into the folder.
#pragma once

#include <vector>

#include "dux/text.h"

namespace setup::vorn {

using dux::String;

// Caches the program rebuilds and the updater it downloads, by file name in any folder of ours. They are
// deleted with the old installation and never archived.
inline constexpr const char16_t* kGeneratedFileNames[] = {u"AlbumArts.cache", u"AlbumArts.db", u"AlbumArtsCache.db",
                                                          u"AlbumArtCache.db", u"UpdateInstaller.exe"};
// The settings at the top of the program folder and the folder of a portable copy's profile.
inline constexpr const char16_t* kSettingsFileNames[] = {u"VORN.ini", u"VORN3.ini"};
inline constexpr char16_t kPortableProfileFolder[] = u"Profile";
inline constexpr char16_t kBackupFolderName[] = u"!Backup";

// The files of `dest` (with its trailing delimiter) that the product made: every file named in
// kGeneratedFileNames, and with `withSettings` the settings files and everything below "Profile\". The walk
// never enters "!Backup\", a link or a system entry, and never lists a link.
std::vector<String> ProductGeneratedFiles(const String& dest, bool withSettings);

}  // namespace setup::vorn
