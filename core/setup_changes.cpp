/*
 * Checks every disk and registry change a run makes against the run's change places, and notes
 * each allowed change in the rollback record when one is set. Places are computed lazily from the
 * source function under the mutex and dropped again by Refresh. Problem is the central test: a
 * path passes when it lies inside a listed folder without a link on the way, or when it equals a
 * listed file that is not a link. Remove and RemoveFolder answer false on refusal, while the
 * Before* methods, CreateFolder and Rename throw through Require before the record or the disk is
 * touched.
 */
#include "core/setup_changes.h"

#include "core/setup_errors.h"
#include "core/setup_file_helpers.h"
#include "core/setup_rollback.h"
#include "dux/case_map.h"
#include "dux/exception.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/path.h"

namespace setup {
namespace {

bool IsDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

// At least one character stays, so "\" is not emptied.
String WithoutTrailingDelimiters(StringView path) {
  while (path.size() > 1 && IsDelimiter(path.back())) path.remove_suffix(1);
  return String(path);
}

}  // namespace

bool PathInsideWithoutLinks(StringView path, StringView folder, const std::function<bool(const String&)>& isLink) {
  if (folder.empty()) return false;
  const String base = dux::IncludeTrailingDelimiter(folder);
  const String whole = WithoutTrailingDelimiters(path);
  // With the trailing delimiter on the base, "C:\Dest2\x" does not match "C:\Dest". Only the
  // folder itself, without its delimiter, is let through by SameText.
  if (!dux::StartsText(whole, base) && !dux::SameText(whole, WithoutTrailingDelimiters(base))) return false;
  // Each component below the folder, down to the path itself; ".." would climb out of the checked part.
  for (size_t at = base.size(); at <= whole.size();) {
    size_t end = at;
    while (end < whole.size() && !IsDelimiter(whole[end])) ++end;
    const StringView part = StringView(whole).substr(at, end - at);
    if (part == u"." || part == u"..") return false;
    if (!part.empty() && isLink(whole.substr(0, end))) return false;
    at = end + 1;
  }
  return true;
}

// Places are left empty here and filled on first use by Places().
TSetupChanges::TSetupChanges(std::function<TChangePlaces()> places) : source_(std::move(places)) {}

TSetupChanges::TSetupChanges(TChangePlaces places) : places_(std::move(places)) {}

void TSetupChanges::SetRecord(TSetupRollback* record) {
  std::lock_guard guard(lock_);
  record_ = record;
}

bool TSetupChanges::KeepsRecord() const { return record_ != nullptr; }

// With fixed places there is no source to ask again, so they are kept.
void TSetupChanges::Refresh() {
  std::lock_guard guard(lock_);
  if (source_) places_.reset();
}

const TChangePlaces& TSetupChanges::Places() {
  std::lock_guard guard(lock_);
  // Without a source, the places are empty, so every path is refused.
  if (!places_) places_ = source_ ? source_() : TChangePlaces{};
  return *places_;
}

String TSetupChanges::Problem(StringView path) {
  const TChangePlaces& places = Places();
  const auto isLink = [](const String& part) { return dux::IsLink(part); };
  bool inside = false;
  // A path can lie in several folders. It passes if any one of them reaches it without a link, and
  // `inside` chooses the message when none does.
  for (const String& folder : places.Folders) {
    if (!dux::IsSameOrInsideFolder(path, folder)) continue;
    inside = true;
    if (PathInsideWithoutLinks(path, folder, isLink)) return {};
  }
  for (const String& file : places.Files) {
    if (dux::SameText(path, file)) return dux::IsLink(file) ? dux::Format(u"\"%s\" is a link", {file}) : String();
  }
  if (inside) return dux::Format(u"\"%s\" lies behind a link or is one", {String(path)});
  return dux::Format(u"\"%s\" lies outside the places an installation may change", {String(path)});
}

void TSetupChanges::Require(StringView path) {
  const String problem = Problem(path);
  if (!problem.empty()) throw EInstallerInstallError(u"Setup refuses to change " + problem + u".");
}

bool TSetupChanges::Remove(const String& file) {
  if (!Problem(file).empty()) return false;
  // With a record the file is moved aside, so Undo can bring it back.
  if (record_) return record_->MoveAside(file);
  try {
    DeleteFileOrScheduleDeletion(file);
  } catch (const dux::Exception&) {
    // Without a temporary name the file stays where it is; the run goes on.
  }
  // The answer is whether the file is gone now, so a failed deletion gives false.
  return !dux::FileExists(file);
}

bool TSetupChanges::RemoveTree(const String& folder) {
  const String base = dux::IncludeTrailingDelimiter(folder);
  for (const dux::TFolderItem& item : dux::ReadFolderItems(base)) {
    // A link's target is not ours: the link stays, and with it the folder.
    if (item.System || item.Link || item.Special) continue;
    if (item.Folder) {
      RemoveTree(base + item.Name);
    } else {
      Remove(base + item.Name);
    }
  }
  // Skipped links and system entries keep the folder from being emptied, and then the answer is
  // false.
  return dux::RemoveEmptyFolder(folder) || !dux::DirectoryExists(folder);
}

bool TSetupChanges::RemoveFolder(const String& folder, bool onlyIfEmpty) {
  const String path = WithoutTrailingDelimiters(folder);
  // A link is removed as itself; the record cannot restore it, so it is only removed when no
  // record is kept.
  if (dux::IsLink(path)) {
    // Only the link itself, and only where the run may change its parent; the record cannot bring a link back.
    if (record_ || !Problem(dux::FolderPart(path)).empty()) return false;
    return dux::RemoveEmptyFolder(path);
  }
  if (!Problem(path).empty()) return false;
  if (onlyIfEmpty) return dux::RemoveEmptyFolder(path);
  return RemoveTree(path);
}

void TSetupChanges::BeforeWrite(const String& file) {
  // The check comes first, so a refused path never reaches the record.
  Require(file);
  if (record_) record_->BeforeWrite(file);
}

void TSetupChanges::BeforeChange(const String& file) {
  Require(file);
  if (record_) record_->BeforeChange(file);
}

void TSetupChanges::BeforeCreate(const String& file) {
  Require(file);
  if (record_) record_->BeforeCreate(file);
}

bool TSetupChanges::CreateFolder(const String& folder) {
  // Only the folders it makes are the run's: an existing one (the user's desktop) changes nothing.
  for (String missing = folder; !missing.empty() && !dux::DirectoryExists(missing);) {
    // Each missing folder from the target up to the first existing one must be allowed. A parent
    // that is no shorter means the root was reached.
    Require(missing);
    const String parent = dux::FolderPart(WithoutTrailingDelimiters(missing));
    if (parent.size() >= missing.size()) break;
    missing = parent;
  }
  if (record_) record_->BeforeCreateFolder(folder);
  return dux::ForceDirectories(folder);
}

bool TSetupChanges::Rename(const String& from, const String& to) {
  Require(from);
  // Both ends are checked before anything is noted, so a rename out of the places changes nothing.
  Require(to);
  if (record_) record_->BeforeRename(from, to);
  return RenameFile(from, to);
}

void TSetupChanges::BeforeKeyChange(const String& key) {
  // Keys are matched by name only, with no link test.
  if (!IsKeyOfPlaces(key, Places().Keys))
    throw EInstallerInstallError(dux::Format(u"Setup refuses to change the registry key \"%s\".", {key}));
  if (record_) record_->BeforeKeyChange(key);
}

bool TSetupChanges::BeforeUnregisterServer(const String& library) {
  // A refused library is reported as false, not thrown, so the caller can skip it.
  if (!Problem(library).empty()) return false;
  if (record_) record_->BeforeUnregisterServer(library);
  return true;
}

}  // namespace setup
