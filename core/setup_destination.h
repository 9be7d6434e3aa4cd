// Which paths cannot be an installation destination. An uninstallation removes its destination folder, and
// an update backs up and replaces what it finds there, so such a folder would be emptied with the product.
// The text decides first (portable rules): a path that is not a full one (it would depend on the current
// folder or drive), a device path (`\\?\GLOBALROOT\...`, `\\.\pipe\...`), a name with a stream (`:`), an
// administrative share of this machine, a drive or share root, anything inside the Windows folder, and the
// folders of Windows and of the users themselves. Then the folder it leads to decides: the deepest part of
// the path that exists is resolved by the platform (links, junctions and substituted drives followed) and
// compared with the machine's folders by identity, so no second name of a refused folder gets through.
// Folders inside the refused ones (but Windows) are fine.
// Portable: the platform hands its resolver and folders; tests hand a table of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "dux/text.h"

namespace setup {

// The folders that cannot themselves be the destination, with or without a trailing backslash; an empty
// one refuses nothing.
struct TDestinationFolders {
  dux::String Windows;  // itself and everything inside it
  dux::String ProgramFiles;
  dux::String ProgramFilesX86;
  dux::String CommonFiles;     // Program Files\Common Files
  dux::String CommonFilesX86;  // Program Files (x86)\Common Files
  // The profiles' root (C:\Users): itself, every existing folder directly inside it (each user's profile,
  // Public, Default), and in each profile AppData, its Roaming, Local and LocalLow, Desktop and Documents.
  dux::String ProfilesRoot;
  dux::String Public;        // the shared profile (C:\Users\Public)
  dux::String ProgramData;   // the machine's application data
  dux::String AppData;       // the user's roaming application data
  dux::String LocalAppData;  // the user's local application data
  dux::String Profile;       // the user's profile folder
  dux::String Desktop;       // the user's desktop
  dux::String Documents;     // the user's documents
  // This machine's own names (NetBIOS and DNS), which with localhost and the loopback addresses name its
  // administrative shares (\\localhost\C$).
  std::vector<dux::String> HostNames;
};

// The same file or folder, whichever name, link or drive leads to it: the volume's serial number and the
// file's index on it.
struct TFileIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const TFileIdentity&) const = default;
};

struct TResolvedPath {
  // With links, junctions and substituted drives followed: "C:\Windows\System32", "\\server\share\x";
  // where the system cannot name it, the path as given.
  dux::String FinalPath;
  TFileIdentity Identity;
};

// What an existing path is on disk; nullopt when it does not exist or cannot be opened.
using TPathResolver = std::function<std::optional<TResolvedPath>(const dux::String& path)>;

// The reasons, language keys of the same name in "PageSetup" (the page's validation text) and "Common"
// (the box of an /AUTO run, formatted with the path).
inline constexpr char16_t kDestNotFullPath[] = u"DestNotFullPath";
inline constexpr char16_t kDestDriveRoot[] = u"DestDriveRoot";
inline constexpr char16_t kDestSystemFolder[] = u"DestSystemFolder";
inline constexpr char16_t kDestInsideWindows[] = u"DestInsideWindows";
inline constexpr char16_t kDestDevicePath[] = u"DestDevicePath";
inline constexpr char16_t kDestStreamName[] = u"DestStreamName";
inline constexpr char16_t kDestAdminShare[] = u"DestAdminShare";

// The reason `path` is refused, or empty when it may be the destination (an empty path is no destination
// yet, and not refused here). Case and trailing backslashes do not count; "." and ".." components are
// resolved, and trailing dots and blanks of a name dropped, as Windows does before it opens a path. Without
// a resolver the text alone decides.
dux::String DestinationProblem(dux::StringView path, const TDestinationFolders& folders,
                               const TPathResolver& resolve = {});

// --- Platform pieces (Windows API in the Windows build; natively nothing resolves) -----------------------

// GetFinalPathNameByHandle and the file's index, through a handle opened with backup semantics.
std::optional<TResolvedPath> SystemResolvePath(const dux::String& path);
// The machine's folders of TDestinationFolders (the user's from the known folders) and its names.
TDestinationFolders SystemDestinationFolders();

}  // namespace setup
