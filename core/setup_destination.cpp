#include "core/setup_destination.h"

#include <optional>
#include <vector>

#include "dux/case_map.h"

namespace setup {
namespace {

using dux::String;
using dux::StringView;

bool IsDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::vector<StringView> NonEmptyParts(StringView path) {
  std::vector<StringView> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsDelimiter(path[i])) continue;
    if (i > start) parts.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

// A full path as its root ("C:", "\\server\share") and the names below it, resolved as Windows resolves
// them: "." goes, ".." climbs (never above the root), trailing dots and blanks of a name go.
struct TFullPath {
  String Root;
  String Server, Share;  // of a share's path
  std::vector<String> Names;
};

// How a path's text begins.
enum class TPathForm { Full, Relative, Device };

TPathForm ParseFullPath(StringView path, TFullPath& full) {
  StringView rest = path;
  bool share = false;
  if (rest.size() >= 4 && IsDelimiter(rest[0]) && IsDelimiter(rest[1]) && (rest[2] == u'?' || rest[2] == u'.') &&
      IsDelimiter(rest[3])) {
    // "\\?\C:\x" and "\\.\C:\x" name C:\x, "\\?\UNC\server\share" names \\server\share; any other name
    // there is a device or the object namespace ("\\?\GLOBALROOT\Device\...", "\\.\pipe\x"), which
    // bypasses drive letters and every rule below.
    rest.remove_prefix(4);
    if (rest.size() >= 4 && dux::SameText(rest.substr(0, 3), u"UNC") && IsDelimiter(rest[3])) {
      rest.remove_prefix(4);
      share = true;
    } else if (!(rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == u':' && IsDelimiter(rest[2]))) {
      return TPathForm::Device;
    }
  } else if (rest.size() >= 2 && IsDelimiter(rest[0]) && IsDelimiter(rest[1])) {
    rest.remove_prefix(2);
    share = true;
  }
  full = TFullPath{};
  std::vector<StringView> parts;
  if (share) {
    parts = NonEmptyParts(rest);
    if (parts.size() < 2) return TPathForm::Relative;
    // "\\.\x" and "\\?\x" with other delimiters, "\\?" as a server: devices again.
    if (parts[0] == u"." || parts[0] == u"?") return TPathForm::Device;
    full.Server = String(parts[0]);
    full.Share = String(parts[1]);
    full.Root = u"\\\\" + full.Server + u"\\" + full.Share;
    parts.erase(parts.begin(), parts.begin() + 2);
  } else if (rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == u':' && IsDelimiter(rest[2])) {
    full.Root = String(rest.substr(0, 2));
    parts = NonEmptyParts(rest.substr(3));
  } else {
    return TPathForm::Relative;  // "VORN", "\VORN", "C:VORN": relative to the current folder or drive
  }
  for (StringView part : parts) {
    if (part == u".") continue;
    if (part == u"..") {
      if (!full.Names.empty()) full.Names.pop_back();
      continue;
    }
    const size_t end = part.find_last_not_of(u". ");
    if (end == StringView::npos) continue;  // only dots and blanks: nothing is left of the name
    full.Names.emplace_back(part.substr(0, end + 1));
  }
  return TPathForm::Full;
}

std::optional<TFullPath> ParseFolder(StringView path) {
  TFullPath full;
  if (path.empty() || ParseFullPath(path, full) != TPathForm::Full) return std::nullopt;
  return full;
}

// The first `count` names of `full` as a path the system opens: "C:\", "C:\Users", "\\server\share\".
String Compose(const TFullPath& full, size_t count) {
  String path = full.Root + u"\\";
  for (size_t i = 0; i < count && i < full.Names.size(); ++i) {
    if (i > 0) path += u'\\';
    path += full.Names[i];
  }
  return path;
}

bool SameNames(const TFullPath& a, const TFullPath& b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!dux::SameText(a.Names[i], b.Names[i])) return false;
  }
  return true;
}

bool SamePath(const TFullPath& a, const TFullPath& b) {
  return dux::SameText(a.Root, b.Root) && a.Names.size() == b.Names.size() && SameNames(a, b, a.Names.size());
}

// `inner` is `outer` or lies below it, `depth` names deeper.
std::optional<size_t> DepthBelow(const TFullPath& inner, const TFullPath& outer) {
  if (!dux::SameText(inner.Root, outer.Root) || inner.Names.size() < outer.Names.size() ||
      !SameNames(inner, outer, outer.Names.size()))
    return std::nullopt;
  return inner.Names.size() - outer.Names.size();
}

bool IsLoopbackHost(StringView host, const std::vector<String>& names) {
  if (dux::SameText(host, u"localhost") || dux::SameText(host, u"0--1.ipv6-literal.net") || host == u"::1" ||
      host == u"[::1]")
    return true;
  if (host.substr(0, 4) == u"127.") return true;
  for (const String& name : names) {
    if (!name.empty() && dux::SameText(host, name)) return true;
  }
  return false;
}

// "C$", "d$", "ADMIN$": the shares Windows keeps for administrators over its drives and its own folder.
bool IsAdministrativeShare(StringView share) {
  return (share.size() == 2 && IsDriveLetter(share[0]) && share[1] == u'$') || dux::SameText(share, u"ADMIN$");
}

// The folders refused themselves (the Windows folder also everything in it, the profiles' root its
// profiles' own folders).
std::vector<const String*> ItselfRefused(const TDestinationFolders& folders) {
  return {&folders.Windows,        &folders.ProgramFiles, &folders.ProgramFilesX86, &folders.CommonFiles,
          &folders.CommonFilesX86, &folders.ProfilesRoot, &folders.Public,          &folders.ProgramData,
          &folders.AppData,        &folders.LocalAppData, &folders.Profile,         &folders.Desktop,
          &folders.Documents};
}

// `names` from `first` on are those below a profile folder: its AppData (itself, Roaming, Local, LocalLow),
// Desktop and Documents. (The profile folder itself is refused where it exists: the caller knows.)
bool IsProfileSubfolder(const std::vector<String>& names, size_t first) {
  if (first >= names.size()) return false;
  const size_t count = names.size() - first;
  const String& name = names[first];
  if (count == 1)
    return dux::SameText(name, u"AppData") || dux::SameText(name, u"Desktop") || dux::SameText(name, u"Documents");
  if (count == 2 && dux::SameText(name, u"AppData")) {
    const String& inner = names[first + 1];
    return dux::SameText(inner, u"Roaming") || dux::SameText(inner, u"Local") || dux::SameText(inner, u"LocalLow");
  }
  return false;
}

// The rules of a full path's text.
String TextProblem(const TFullPath& full, const TDestinationFolders& folders) {
  for (const String& name : full.Names) {
    if (name.find(u':') != String::npos) return kDestStreamName;  // "C:\VORN:x" writes a stream of C:\VORN
  }
  if (!full.Server.empty() && IsAdministrativeShare(full.Share) && IsLoopbackHost(full.Server, folders.HostNames))
    return kDestAdminShare;
  if (full.Names.empty()) return kDestDriveRoot;
  if (const std::optional<TFullPath> windows = ParseFolder(folders.Windows)) {
    if (const std::optional<size_t> depth = DepthBelow(full, *windows)) {
      return *depth == 0 ? kDestSystemFolder : kDestInsideWindows;
    }
  }
  for (const String* folder : ItselfRefused(folders)) {
    const std::optional<TFullPath> known = ParseFolder(*folder);
    if (known && SamePath(full, *known)) return kDestSystemFolder;
  }
  if (const std::optional<TFullPath> profiles = ParseFolder(folders.ProfilesRoot)) {
    const std::optional<size_t> depth = DepthBelow(full, *profiles);
    if (depth && *depth >= 2 && IsProfileSubfolder(full.Names, profiles->Names.size() + 1)) return kDestSystemFolder;
  }
  return {};
}

// The rules of the folder the path leads to: its deepest existing part resolved and compared by identity.
String ResolvedProblem(const TFullPath& full, const TDestinationFolders& folders, const TPathResolver& resolve) {
  size_t existing = full.Names.size() + 1;
  std::optional<TResolvedPath> resolved;
  while (existing-- > 0) {
    resolved = resolve(Compose(full, existing));
    if (resolved) break;
  }
  if (!resolved) return {};  // not even its root exists: nothing can be written there
  const bool destExists = existing == full.Names.size();

  // The final path with the missing names added: its identities decide first (a drive letter that stands
  // for a refused folder makes its final path a root), then the text rules again.
  TFullPath final;
  const TPathForm form = ParseFullPath(resolved->FinalPath, final);
  if (form == TPathForm::Device) return kDestDevicePath;
  if (form != TPathForm::Full) return {};
  const size_t finalExisting = final.Names.size();
  for (size_t i = existing; i < full.Names.size(); ++i) final.Names.push_back(full.Names[i]);

  // The identities of the folders, then of the existing part and each of its parents.
  const auto identity = [&](const String& folder) -> std::optional<TFileIdentity> {
    if (folder.empty()) return std::nullopt;
    const std::optional<TResolvedPath> r = resolve(folder);
    return r ? std::optional<TFileIdentity>(r->Identity) : std::nullopt;
  };
  const std::optional<TFileIdentity> windows = identity(folders.Windows);
  const std::optional<TFileIdentity> profiles = identity(folders.ProfilesRoot);
  const std::optional<TFileIdentity> profile = identity(folders.Profile);
  if (destExists) {
    for (const String* folder : ItselfRefused(folders)) {
      if (identity(*folder) == resolved->Identity) return kDestSystemFolder;
    }
  }
  for (size_t depth = finalExisting + 1; depth-- > 0;) {
    const std::optional<TFileIdentity> parent =
        depth == finalExisting ? std::optional<TFileIdentity>(resolved->Identity) : identity(Compose(final, depth));
    if (!parent) continue;
    if (parent == windows) return depth == final.Names.size() ? kDestSystemFolder : kDestInsideWindows;
    // Below the profiles' root: its profiles (those that exist) and their own folders; below the user's
    // profile (reached by another name), its own folders.
    const size_t below = final.Names.size() - depth;
    if (parent == profiles && ((below == 1 && destExists) || IsProfileSubfolder(final.Names, depth + 1)))
      return kDestSystemFolder;
    if (parent == profile && IsProfileSubfolder(final.Names, depth)) return kDestSystemFolder;
  }
  return TextProblem(final, folders);
}

}  // namespace

String DestinationProblem(StringView path, const TDestinationFolders& folders, const TPathResolver& resolve) {
  if (path.empty()) return {};
  TFullPath full;
  switch (ParseFullPath(path, full)) {
    case TPathForm::Device: return kDestDevicePath;
    case TPathForm::Relative: return kDestNotFullPath;
    case TPathForm::Full: break;
  }
  if (String problem = TextProblem(full, folders); !problem.empty()) return problem;
  return resolve ? ResolvedProblem(full, folders, resolve) : String();
}

}  // namespace setup
