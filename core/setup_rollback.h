// TSetupRollback: the record that lets a failed or cancelled installation put the machine back as it was.
//
// It lives on the destination's volume in "<dest>!Backup\~Rollback\": a folder that the backup, the
// uninstall list and the test for a shared folder already leave alone. Old files that the run would delete
// or replace are moved into its "files\" folder under numbers (a rename on the same volume, no copy); the
// journal "journal.txt" names every change. The journal is append-only, one change a line in UTF-8, fields
// split by tabs (no path holds a tab or a line break), written through to the system before the change is
// made: a process killed at any point leaves a journal whose last complete line names at most one change
// that did not happen, and undoing such a change finds nothing to do. A line without its line break was
// torn by the kill and is ignored.
//
//   V <tab> 1 <tab> <dest>      the record's header
//   B <tab> <folder>            a folder made to hold the record (removed after success, too)
//   F <tab> <folder>            a folder the run made (removed when empty)
//   N <tab> <file>              a file the run is about to create (removed)
//   M <tab> <n> <tab> <file>    the old file moved to files\<n> (moved back)
//   C <tab> <n> <tab> <file>    a copy of a file the run changes in place (copied back)
//   R <tab> <from> <tab> <to>   a rename (renamed back)
//   K <tab> <key> <tab> <state> a registry key as it was ("-": absent; "+": its values, as version 1 wrote
//                               them; "*": with its subkeys), restored whole
//   X <tab> <library>           a COM server the run unregistered (registered again)
//   P <tab> <command line>      a program that undoes what the run registered (run)
//   U <tab> <line>              the change of that line number (from 0) is undone
//   S                           the run succeeded: nothing is undone, the record only goes
//
// The journal is flushed to the disk before each move, copy, rename and registry change it names, and
// before the success mark: a power cut never leaves a moved file that no line names. Should it still
// happen (a disk that lies about its cache), the store file is not deleted but kept in
// "<dest>!Backup\Recovered <yyyy-mm-dd hh-mm-ss>\".
//
// The record folder is made with a protected access list (the administrators and the system alone), and
// an earlier run's record is undone only when that still holds and every line passes
// RollbackJournalProblem (core/setup_rollback_check.h); else it is left as it is and the run stops.
//
// Undoing walks the lines from the last to the first. A change that cannot be undone (a file held by
// another program) is named in the answer and the record stays, with every old file in it, so that the
// next start of Setup.exe or Uninstall.exe tries again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dux/text.h"

namespace dux {
class TDUXFileStream;
}

namespace setup {

using dux::String;
using dux::StringView;

// "<dest>!Backup\~Rollback\" for a destination with its trailing backslash.
String RollbackFolder(StringView dest);

struct TChangePlaces;

// What the system says of a folder or file of the record.
struct TRecordAccess {
  bool Link = false;                 // a symbolic link, junction or other reparse point
  bool ListsKept = false;            // the system keeps access lists (natively and under Wine it does not)
  bool OwnerTrusted = true;          // owned by the administrators or the system
  std::vector<String> OtherWriters;  // accounts besides those two that may change it
};

// What the record asks of the system; tests hand their own.
struct TRollbackPlatform {
  // Moves a file, replacing the target and across volumes when it must; false when it fails.
  std::function<bool(const String& from, const String& to)> MoveFile;
  // The key's state as one line of text without tabs or line breaks; "-" when it does not exist.
  std::function<String(const String& key)> SaveKey;
  // Deletes the key and, unless the state is "-", writes it again with the values of `state`.
  std::function<void(const String& key, const String& state)> RestoreKey;
  std::function<void(const String& library)> RegisterServer;
  std::function<void(const String& commandLine)> RunProgram;
  // Creates the record folder (its parent exists) so that only the administrators and the system may
  // change it, nothing inherited; an existing folder gets those rights. False when that fails.
  std::function<bool(const String& folder)> CreateRecordFolder;
  std::function<TRecordAccess(const String& path)> Access;
  // The local time as "yyyy-mm-dd hh-mm-ss".
  std::function<String()> LocalTimeText;
};
// The machine's (the Windows registry and files; natively files only, no registry).
TRollbackPlatform MachineRollbackPlatform();

// What undoing a record did.
struct TRollbackResult {
  bool Changed = false;          // the record named changes (they are undone, or listed below)
  std::vector<String> Problems;  // each change that could not be undone, with the reason
  String Recovered;              // the folder that keeps old files no line named; empty when none
};

class TSetupRollback {
 public:
  // Starts a new record for `dest`, creating the folders it needs. Raises EInstallerInstallError when the
  // record cannot be written (then nothing has changed but empty folders) or when an earlier run's record
  // is there (Recover finishes it first). `madeBefore`: the program folder and its parents that this run
  // made just before (outermost first), which go again when it is undone.
  static std::unique_ptr<TSetupRollback> Begin(const String& dest,
                                               TRollbackPlatform platform = MachineRollbackPlatform(),
                                               const std::vector<String>& madeBefore = {});
  // Whether a record of an earlier run lies in `dest`.
  static bool Exists(const String& dest);
  // Finishes the record of an earlier run in `dest`: undoes it unless it had succeeded; removes it when
  // everything is undone.
  // Only the program folder's files are accepted (no registry key, no program); the overload with the
  // product's places is what the installer uses.
  static TRollbackResult Recover(const String& dest, TRollbackPlatform platform = MachineRollbackPlatform());
  // The same, after checking that a run of ours wrote the record for these places: the record folder's
  // rights (where the system keeps access lists), no link on its path, every line inside `places`.
  // Raises ERollbackRecordRefused naming the reason, before any change, when it fails.
  static TRollbackResult Recover(const String& dest, const TChangePlaces& places,
                                 TRollbackPlatform platform = MachineRollbackPlatform());
  // The check alone; raises ERollbackRecordRefused.
  static void CheckRecord(const String& dest, const TChangePlaces& places, const TRollbackPlatform& platform);

  ~TSetupRollback();
  TSetupRollback(const TSetupRollback&) = delete;
  TSetupRollback& operator=(const TSetupRollback&) = delete;

  // Before the run creates or replaces the file: notes it as new, or moves the old one aside. A file noted
  // before is not touched again (the run wrote it). An old file that cannot be moved stays where it is.
  void BeforeWrite(const String& path);
  // Before the run changes a file in place: keeps a copy of it, or notes it as new when it is missing.
  void BeforeChange(const String& path);
  // Instead of deleting: moves the file aside. False when it could not be moved (it stays where it is).
  bool MoveAside(const String& path);
  // Before the run creates the file at a path it has noted otherwise (an old file renamed away): the new
  // file is removed again.
  void BeforeCreate(const String& path);
  // Before the folder and its missing parents are created: notes each missing one.
  void BeforeCreateFolder(const String& folder);
  // Before the run renames `from` to `to`.
  void BeforeRename(const String& from, const String& to);
  // Before the run changes or deletes the registry key.
  void BeforeKeyChange(const String& key);
  // Before the run unregisters the COM server.
  void BeforeUnregisterServer(const String& library);
  // After the run registered something that this command line takes away again.
  void UndoWith(const String& commandLine);
  // The run succeeded: the record goes (files that cannot be deleted go at the next restart).
  void Commit();
  // The run failed or was cancelled: every change is undone in reverse order.
  TRollbackResult Undo();

  const String& Folder() const { return folder_; }
  // Where Commit kept old files that no line named; empty when there were none.
  const String& Recovered() const { return recovered_; }

 private:
  TSetupRollback(String dest, TRollbackPlatform platform);
  // `durable`: flushed to the disk before the change it names is made.
  void Append(const std::string& bytes, bool durable = false);
  // A path noted already, or now noted (true): the run made or moved it before.
  bool Noted(const String& path);
  String NextStore();
  bool MoveAsideLocked(const String& path);
  // Removes the record; store files that no line names are kept in the Recovered folder (returned).
  String Discard(bool undone);

  String dest_;
  String folder_;
  TRollbackPlatform platform_;
  std::unique_ptr<dux::TDUXFileStream> journal_;
  std::mutex lock_;  // two threads write files
  std::unordered_set<String> noted_;
  int64_t lines_ = 0;
  int64_t stored_ = 0;
  String recovered_;
};

// The error list's text for a record undone in `dest`: the language's text of `doneKey` ("R1" after this
// run, "R4" for an earlier run's record) when everything came back, else "R2" and each change that could
// not be undone on a line of its own; then "R5" with the Recovered folder when old files no line named were
// kept there. A language without the texts gets English ones.
String RollbackReport(const std::function<String(StringView key)>& text, const TRollbackResult& result, StringView dest,
                      StringView doneKey);

// The language's "R5" with the folder that keeps old files no line named (English when missing).
String RollbackRecoveredText(const std::function<String(StringView key)>& text, StringView recovered);

// --- The journal as text (portable, tested natively) ---

struct TRollbackLine {
  char16_t Kind = 0;
  std::vector<String> Fields;
};
// The complete lines of a journal's bytes; a last line without its line break is left out.
std::vector<TRollbackLine> ParseRollbackJournal(std::string_view bytes);
// One journal line with its line break.
std::string RollbackJournalLine(char16_t kind, std::initializer_list<StringView> fields);

}  // namespace setup
