// Where an installation records, for its uninstaller, that the program folder holds files that are not
// ours (it held other files when the installation began): the uninstaller then never deletes the whole
// folder, only what it knows to be ours. The session's settings, and with them this key, become the
// uninstaller's Uninstall.ini.
#pragma once

namespace setup::vorn {

inline constexpr char16_t kSharedFolderSection[] = u"Install";
inline constexpr char16_t kSharedFolderKey[] = u"SharedFolder";

}  // namespace setup::vorn
