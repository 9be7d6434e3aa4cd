// TSetupChanges: the one door through which the worker changes the disk or the registry.
//
// Every removal, write, change in place, new folder, rename, registry key, unregistered COM server and
// registration passes here. The door holds the run's rollback record when one is kept (the old
// file is then moved aside instead of deleted, and each change is noted before it is made) and alone
// enforces the two rules no action may forget:
// - Only inside the places a run may change (TChangePlaces, which the product information lists): the
//   destination with its "!Backup\", the profile folders, the shortcut folders, the one system file.
// - Links are never followed: a path with a symbolic link or junction between its place and itself, or
//   that is one itself, is refused, so nothing is ever moved or deleted through a link.
// A refused removal leaves the file where it is (false); a refused write, folder, rename or key raises
// EInstallerInstallError before anything changed.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/setup_change_places.h"
#include "dux/text.h"

namespace setup {

using dux::String;
using dux::StringView;

class TSetupRollback;

class TSetupChanges {
 public:
  // `places` is asked once for the places, at the first change after construction or Refresh.
  explicit TSetupChanges(std::function<TChangePlaces()> places);
  // Fixed places (tests, tools).
  explicit TSetupChanges(TChangePlaces places);
  TSetupChanges(const TSetupChanges&) = delete;
  TSetupChanges& operator=(const TSetupChanges&) = delete;

  // The record of the running installation, or null when none is kept. Not owned.
  void SetRecord(TSetupRollback* record);
  bool KeepsRecord() const;
  // The destination changed: the places are asked again at the next change.
  void Refresh();

  // Why the run may not change `path` (a file or folder): outside every place, or a link on the way;
  // empty when it may.
  String Problem(StringView path);

  // Removes a file: moved aside into the record when one is kept, else deleted (a file in use goes at the
  // next restart). False when it was refused or could not be moved aside; the file then stays.
  bool Remove(const String& file);
  // Removes a folder: with `onlyIfEmpty` only when empty; else every file below it is removed as by Remove
  // (links and system entries are left alone, never walked into), then each folder that this left empty.
  // A folder that is itself a link loses only the link, and only when it is inside a place. True when the
  // folder is gone.
  bool RemoveFolder(const String& folder, bool onlyIfEmpty);
  // Before the run creates or replaces the file.
  void BeforeWrite(const String& file);
  // Before the run changes the file in place.
  void BeforeChange(const String& file);
  // Before the run creates a file at a path whose old file it renamed away: the new one goes on undo.
  void BeforeCreate(const String& file);
  // Creates the folder and its missing parents, each noted first; false when the system cannot.
  bool CreateFolder(const String& folder);
  // Renames a file without replacing one (RenameFile); false with the system's last error.
  bool Rename(const String& from, const String& to);
  // Before the run changes or deletes the registry key.
  void BeforeKeyChange(const String& key);
  // Before the run unregisters the COM server; false when the library may not be touched (then skip it).
  bool BeforeUnregisterServer(const String& library);

 private:
  const TChangePlaces& Places();
  // Raises EInstallerInstallError when the path may not be changed.
  void Require(StringView path);
  bool RemoveTree(const String& folder);

  std::function<TChangePlaces()> source_;
  std::mutex lock_;  // two threads write files
  std::optional<TChangePlaces> places_;
  TSetupRollback* record_ = nullptr;
};

// Whether `path` lies in `folder` (with its trailing delimiter) and no component from the folder's first
// child down to `path` itself is a link (`isLink` tells; the folder itself is the user's choice).
bool PathInsideWithoutLinks(StringView path, StringView folder, const std::function<bool(const String&)>& isLink);

}  // namespace setup
