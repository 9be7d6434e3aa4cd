#include "core/setup_rollback.h"

#include <algorithm>
#include <set>

#include "core/setup_errors.h"
#include "core/setup_file_helpers.h"
#include "core/setup_rollback_check.h"
#include "dux/case_map.h"
#include "dux/exception.h"
#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/path.h"

namespace setup {
namespace {

constexpr char kJournalVersion[] = "1";

// The destination's own delimiter: backslashes on Windows, slashes in native tests.
char16_t DelimiterOf(StringView folder) { return !folder.empty() && folder.back() == u'/' ? u'/' : u'\\'; }

String JournalPath(const String& folder) { return folder + u"journal.txt"; }
String StoreFolder(const String& folder) { return folder + u"files" + DelimiterOf(folder); }
String BackupFolderOf(StringView dest) { return String(dest) + u"!Backup" + DelimiterOf(dest); }

// The missing folders of `folder`'s chain, outermost first.
std::vector<String> MissingFolders(const String& folder) {
  std::vector<String> missing;
  String current = dux::IncludeTrailingDelimiter(folder);
  while (!current.empty() && !dux::DirectoryExists(current)) {
    missing.push_back(current);
    String parent = dux::FolderPart(current.substr(0, current.size() - 1));
    if (parent.size() >= current.size() || parent.empty()) break;
    current = std::move(parent);
  }
  std::reverse(missing.begin(), missing.end());
  return missing;
}

std::string ReadBytes(const String& path) {
  dux::TDUXFileStream file(path, dux::FileMode::OpenRead);
  std::string bytes(size_t(file.Size()), '\0');
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return bytes;
}

String Reason() { return dux::SysErrorMessage(dux::LastErrorCode()); }

bool SameBytes(const String& a, const String& b) {
  try {
    return dux::FileSize(a) == dux::FileSize(b) && ReadBytes(a) == ReadBytes(b);
  } catch (const dux::Exception&) {
    return false;
  }
}

// The store numbers that the journal's lines name.
std::set<String> NamedStores(const std::vector<TRollbackLine>& lines) {
  std::set<String> named;
  for (const TRollbackLine& line : lines) {
    if ((line.Kind == u'M' || line.Kind == u'C') && !line.Fields.empty()) named.insert(line.Fields[0]);
  }
  return named;
}

[[noreturn]] void Refuse(const String& folder, const String& reason) {
  throw ERollbackRecordRefused(u"The rollback record \"" + folder +
                               u"\" was not written by this installer, so Setup leaves it as it is and changes "
                               u"nothing: " +
                               reason + u".");
}

// The first link among the folders between the allowed place holding `path` and `path` itself; empty
// when there is none. Undoing through a link would reach what it points to.
String LinkOnTheWay(const String& path, const TChangePlaces& places) {
  size_t from = 0;
  for (const String& folder : places.Folders) {
    if (dux::StartsText(path, folder)) from = std::max(from, folder.size());
  }
  if (from == 0) return String();
  const char16_t delimiter = DelimiterOf(places.Dest);
  for (size_t end; (end = path.find(delimiter, from)) != String::npos; from = end + 1) {
    const String folder = path.substr(0, end + 1);
    if (dux::IsLink(folder)) return folder;
  }
  return String();
}

}  // namespace

String RollbackFolder(StringView dest) {
  const char16_t delimiter = DelimiterOf(dest);
  return BackupFolderOf(dest) + u"~Rollback" + delimiter;
}

std::vector<TRollbackLine> ParseRollbackJournal(std::string_view bytes) {
  std::vector<TRollbackLine> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\n', start)) != std::string_view::npos; start = end + 1) {
    const String text = dux::FromUtf8(bytes.substr(start, end - start));
    TRollbackLine line;
    size_t field = 0;
    for (size_t tab; (tab = text.find(u'\t', field)) != String::npos; field = tab + 1)
      line.Fields.push_back(text.substr(field, tab - field));
    line.Fields.push_back(text.substr(field));
    if (line.Fields[0].size() == 1) line.Kind = line.Fields[0][0];
    line.Fields.erase(line.Fields.begin());
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string RollbackJournalLine(char16_t kind, std::initializer_list<StringView> fields) {
  String text(1, kind);
  for (StringView field : fields) {
    text += u'\t';
    text += field;
  }
  text += u'\n';
  return dux::ToUtf8(text);
}

String RollbackRecoveredText(const std::function<String(StringView key)>& text, StringView recovered) {
  String found = text(u"R5");
  if (found.empty()) found = u"Old files that the record of the changes did not name are kept in \"%s\".";
  return dux::Format(found, {String(recovered)});
}

String RollbackReport(const std::function<String(StringView key)>& text, const TRollbackResult& result, StringView dest,
                      StringView doneKey) {
  const auto textOf = [&](StringView key, const char16_t* english) {
    const String found = text(key);
    return found.empty() ? String(english) : found;
  };
  const String recovered =
      result.Recovered.empty() ? String() : u"\r\n" + RollbackRecoveredText(text, result.Recovered);
  if (result.Problems.empty()) {
    const String done =
        doneKey == u"R4" ? textOf(doneKey, u"An earlier installation in %s did not finish. Setup undid its changes.")
                         : textOf(doneKey, u"Setup undid its changes: %s is as it was before this installation began.");
    return dux::Format(done, {String(dest)}) + recovered;
  }
  String report = dux::Format(textOf(u"R2",
                                     u"Setup could not undo all of its changes in %s. The old files are kept in "
                                     u"\"%s\" and are put back the next time Setup or the uninstaller starts:"),
                              {String(dest), RollbackFolder(dest)});
  for (const String& problem : result.Problems) report += u"\r\n" + problem;
  return report + recovered;
}

TSetupRollback::TSetupRollback(String dest, TRollbackPlatform platform)
    : dest_(std::move(dest)), folder_(RollbackFolder(dest_)), platform_(std::move(platform)) {}

TSetupRollback::~TSetupRollback() = default;

std::unique_ptr<TSetupRollback> TSetupRollback::Begin(const String& dest, TRollbackPlatform platform,
                                                      const std::vector<String>& madeBefore) {
  std::unique_ptr<TSetupRollback> record(new TSetupRollback(dest, std::move(platform)));
  // A new journal over an earlier run's would lose the old files that only it names.
  if (Exists(dest))
    throw EInstallerInstallError(u"The rollback record \"" + record->folder_ +
                                 u"\" of an earlier run is not finished.");
  std::vector<String> missingDest;
  for (const String& folder : madeBefore) missingDest.push_back(dux::IncludeTrailingDelimiter(folder));
  for (String& folder : MissingFolders(dest)) missingDest.push_back(std::move(folder));
  const std::vector<String> missingBackup = MissingFolders(BackupFolderOf(dest));
  // Its own rights, not the program folder's: the next elevated run carries out what it holds.
  if (dux::IsLink(record->folder_) || dux::IsLink(StoreFolder(record->folder_)))
    throw EInstallerInstallError(u"The rollback record \"" + record->folder_ + u"\" is a link.");
  if (!dux::ForceDirectories(BackupFolderOf(dest)) || !record->platform_.CreateRecordFolder(record->folder_) ||
      !dux::ForceDirectories(StoreFolder(record->folder_)))
    throw EInstallerInstallError(u"Cannot create the rollback record \"" + record->folder_ + u"\": " + Reason());
  try {
    record->journal_ = std::make_unique<dux::TDUXFileStream>(JournalPath(record->folder_), dux::FileMode::Create,
                                                             dux::FileShare::DenyWrite);
  } catch (const dux::Exception& e) {
    throw EInstallerInstallError(u"Cannot create the rollback record \"" + record->folder_ + u"\": " + e.Message());
  }
  record->Append(RollbackJournalLine(u'V', {dux::FromUtf8(kJournalVersion), dest}));
  // The program folder of a fresh installation goes when the run is undone; "!Backup\" also after success
  // when the record alone needed it.
  for (const String& folder : missingDest) {
    record->Append(RollbackJournalLine(u'F', {folder}));
  }
  for (const String& folder : missingBackup) {
    if (std::find(missingDest.begin(), missingDest.end(), folder) == missingDest.end())
      record->Append(RollbackJournalLine(u'B', {folder}));
  }
  if (!record->journal_->FlushToDisk())
    throw EInstallerInstallError(u"Cannot write the rollback record \"" + record->folder_ + u"\": " + Reason());
  return record;
}

bool TSetupRollback::Exists(const String& dest) {
  return !dest.empty() && dux::FileExists(JournalPath(RollbackFolder(dest)));
}

void TSetupRollback::Append(const std::string& bytes, bool durable) {
  // Written through to the system at once: a process that dies right after still leaves the line; and
  // before a move on the disk too, so that a power cut never leaves a moved file no line names.
  if (journal_->Write(bytes.data(), bytes.size()) != bytes.size() || (durable && !journal_->FlushToDisk()))
    throw EInstallerInstallError(u"Cannot write the rollback record \"" + JournalPath(folder_) + u"\": " + Reason());
  ++lines_;
}

bool TSetupRollback::Noted(const String& path) { return !noted_.insert(dux::UpperCase(path)).second; }

String TSetupRollback::NextStore() { return dux::IntToStr(stored_++); }

bool TSetupRollback::MoveAsideLocked(const String& path) {
  if (!dux::FileExists(path)) return true;
  const String number = NextStore();
  // Noted first: a kill between the line and the move leaves a line whose file is still in its place.
  Append(RollbackJournalLine(u'M', {number, path}), true);
  return platform_.MoveFile(path, StoreFolder(folder_) + number);
}

bool TSetupRollback::MoveAside(const String& path) {
  std::lock_guard guard(lock_);
  if (!dux::FileExists(path)) return true;
  // Only a file really moved is the run's from now on: one left in place (held) is tried again when the
  // run writes it, and a missing one is noted as new then.
  const bool moved = MoveAsideLocked(path);
  if (moved) noted_.insert(dux::UpperCase(path));
  return moved;
}

void TSetupRollback::BeforeWrite(const String& path) {
  std::lock_guard guard(lock_);
  const String key = dux::UpperCase(path);
  if (noted_.count(key)) return;
  // An old file that cannot be moved (held by another program) stays: the write will fail on it or leave
  // it, and either way it is not the run's to remove.
  if (dux::FileExists(path) && (!MoveAsideLocked(path) || dux::FileExists(path))) return;
  noted_.insert(key);
  Append(RollbackJournalLine(u'N', {path}));
}

void TSetupRollback::BeforeChange(const String& path) {
  std::lock_guard guard(lock_);
  if (Noted(path)) return;
  if (!dux::FileExists(path)) {
    Append(RollbackJournalLine(u'N', {path}));
    return;
  }
  const String number = NextStore();
  const String store = StoreFolder(folder_) + number;
  if (!dux::CopyFileReplacing(path, store))
    throw EInstallerInstallError(u"Cannot keep a copy of \"" + path + u"\" in the rollback record: " + Reason());
  Append(RollbackJournalLine(u'C', {number, path}), true);
}

void TSetupRollback::BeforeCreate(const String& path) {
  std::lock_guard guard(lock_);
  noted_.insert(dux::UpperCase(path));
  Append(RollbackJournalLine(u'N', {path}));
}

void TSetupRollback::BeforeCreateFolder(const String& folder) {
  std::lock_guard guard(lock_);
  for (const String& missing : MissingFolders(folder)) {
    if (!Noted(missing)) Append(RollbackJournalLine(u'F', {missing}));
  }
}

void TSetupRollback::BeforeRename(const String& from, const String& to) {
  std::lock_guard guard(lock_);
  Append(RollbackJournalLine(u'R', {from, to}), true);
}

void TSetupRollback::BeforeKeyChange(const String& key) {
  std::lock_guard guard(lock_);
  if (Noted(u"key:" + key)) return;
  Append(RollbackJournalLine(u'K', {key, platform_.SaveKey(key)}), true);
}

void TSetupRollback::BeforeUnregisterServer(const String& library) {
  std::lock_guard guard(lock_);
  Append(RollbackJournalLine(u'X', {library}), true);
}

void TSetupRollback::UndoWith(const String& commandLine) {
  std::lock_guard guard(lock_);
  Append(RollbackJournalLine(u'P', {commandLine}), true);
}

void TSetupRollback::Commit() {
  std::lock_guard guard(lock_);
  // Marked first: a run killed while the record goes is not undone at the next start.
  Append(RollbackJournalLine(u'S', {}), true);
  recovered_ = Discard(false);
}

String TSetupRollback::Discard(bool undone) {
  const String store = StoreFolder(folder_);
  // Never through a link: deleting its entries would delete what it points to.
  if (dux::IsLink(folder_) || dux::IsLink(store))
    throw EInstallerInstallError(u"The rollback record \"" + folder_ + u"\" holds a link; it is left as it is.");
  const std::vector<TRollbackLine> lines = ParseRollbackJournal(ReadBytes(JournalPath(folder_)));
  journal_.reset();
  const std::set<String> named = NamedStores(lines);
  String recovered;
  for (const dux::TFolderItem& item : dux::ReadFolderItems(store)) {
    const String path = store + item.Name;
    if (item.Link) {
      if (!dux::RemoveEmptyFolder(path)) dux::RemoveFile(path);  // the link alone, never its target
      continue;
    }
    if (!named.count(item.Name)) {
      // A file moved whose line did not reach the disk: nobody knows where it belongs, so it is kept.
      if (recovered.empty())
        recovered = BackupFolderOf(dest_) + u"Recovered " + platform_.LocalTimeText() + DelimiterOf(dest_);
      // When it cannot be moved it stays in the record folder, which then stays too.
      if (dux::ForceDirectories(recovered)) platform_.MoveFile(path, recovered + item.Name);
      continue;
    }
    try {
      DeleteFileOrScheduleDeletion(path);
    } catch (const dux::Exception&) {
      // No temporary name: the file stays in the record folder, which then stays too.
    }
  }
  dux::RemoveEmptyFolder(store);
  dux::RemoveFile(JournalPath(folder_));
  dux::RemoveEmptyFolder(folder_);
  // Innermost first: the folders were noted outermost first.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if ((it->Kind == u'B' || (undone && it->Kind == u'F')) && !it->Fields.empty())
      dux::RemoveEmptyFolder(it->Fields[0]);
  }
  return recovered;
}

TRollbackResult TSetupRollback::Undo() {
  std::lock_guard guard(lock_);
  TRollbackResult result;
  const std::vector<TRollbackLine> lines = ParseRollbackJournal(ReadBytes(JournalPath(folder_)));
  std::set<int64_t> undone;
  for (const TRollbackLine& line : lines) {
    if (line.Kind == u'S') {
      result.Recovered = Discard(false);
      return result;
    }
    if (line.Kind == u'U' && !line.Fields.empty()) {
      if (const auto index = dux::TryStrToInt(line.Fields[0])) undone.insert(*index);
    }
  }
  const String store = StoreFolder(folder_);
  for (int64_t i = int64_t(lines.size()) - 1; i >= 0; --i) {
    const TRollbackLine& line = lines[size_t(i)];
    const std::vector<String>& f = line.Fields;
    if (undone.count(i)) {
      result.Changed = true;
      continue;
    }
    String problem;
    switch (line.Kind) {
      case u'N':
        if (f.size() < 1) continue;
        result.Changed = true;
        if (dux::FileExists(f[0])) {
          dux::ClearFileAttributes(f[0]);
          if (!dux::RemoveFile(f[0])) {
            try {
              DeleteFileOrScheduleDeletion(f[0]);
            } catch (const dux::Exception&) {
            }
            if (dux::FileExists(f[0])) problem = u"Cannot remove \"" + f[0] + u"\": " + Reason();
          }
        }
        break;
      case u'M':
        if (f.size() < 2) continue;
        result.Changed = true;
        if (dux::FileExists(store + f[0])) {
          dux::ForceDirectories(dux::FolderPart(f[1]));
          if (dux::FileExists(f[1])) dux::ClearFileAttributes(f[1]);
          if (!platform_.MoveFile(store + f[0], f[1])) problem = u"Cannot restore \"" + f[1] + u"\": " + Reason();
        }
        break;
      case u'C':
        if (f.size() < 2) continue;
        result.Changed = true;
        // A file that is as it was (a held file renamed back) needs no copy, which its holder may refuse.
        if (dux::FileExists(store + f[0]) && !SameBytes(store + f[0], f[1])) {
          dux::ForceDirectories(dux::FolderPart(f[1]));
          if (!dux::CopyFileReplacing(store + f[0], f[1])) problem = u"Cannot restore \"" + f[1] + u"\": " + Reason();
        }
        break;
      case u'R':
        if (f.size() < 2) continue;
        result.Changed = true;
        if (dux::FileExists(f[1]) && !dux::FileExists(f[0]) && !RenameFile(f[1], f[0]))
          problem = u"Cannot rename \"" + f[1] + u"\" back to \"" + f[0] + u"\": " + Reason();
        break;
      case u'K':
        if (f.size() < 2) continue;
        result.Changed = true;
        platform_.RestoreKey(f[0], f[1]);
        break;
      case u'X':
        if (f.size() < 1) continue;
        result.Changed = true;
        if (dux::FileExists(f[0])) platform_.RegisterServer(f[0]);
        break;
      case u'P':
        if (f.size() < 1) continue;
        result.Changed = true;
        platform_.RunProgram(f[0]);
        break;
      default: continue;  // header and folder lines: the folders go last
    }
    if (problem.empty()) {
      Append(RollbackJournalLine(u'U', {dux::IntToStr(i)}));
    } else {
      result.Problems.push_back(problem);
    }
  }
  // With a problem the record keeps the old files, for a later run to put back.
  if (result.Problems.empty()) result.Recovered = Discard(true);
  return result;
}

TRollbackResult TSetupRollback::Recover(const String& dest, TRollbackPlatform platform) {
  TChangePlaces places;
  places.Dest = dest;
  places.Folders.push_back(dest);
  return Recover(dest, places, std::move(platform));
}

void TSetupRollback::CheckRecord(const String& dest, const TChangePlaces& places, const TRollbackPlatform& platform) {
  const String folder = RollbackFolder(dest);
  const String journal = JournalPath(folder);
  for (const String& path : {dest, BackupFolderOf(dest), folder, StoreFolder(folder), journal}) {
    const bool own = path.size() >= folder.size();
    if (!dux::FileExists(path) && !dux::DirectoryExists(path) && !dux::IsLink(path)) continue;
    const TRecordAccess access = platform.Access(path);
    if (access.Link) Refuse(folder, u"\"" + path + u"\" is a link");
    if (!own || !access.ListsKept) continue;
    if (!access.OwnerTrusted) Refuse(folder, u"\"" + path + u"\" is not owned by the administrators or the system");
    if (!access.OtherWriters.empty()) {
      String writers;
      for (const String& writer : access.OtherWriters) writers += (writers.empty() ? u"" : u", ") + writer;
      Refuse(folder, u"\"" + path + u"\" may be changed by " + writers);
    }
  }
  if (dux::FileSize(journal) > int64_t(kRollbackJournalLimit))
    Refuse(folder, u"its journal is larger than " + dux::IntToStr(int64_t(kRollbackJournalLimit >> 20)) + u" MB");
  const std::string bytes = ReadBytes(journal);
  const String problem = RollbackJournalProblem(bytes, places);
  if (!problem.empty()) Refuse(folder, problem);
  for (const TRollbackLine& line : ParseRollbackJournal(bytes)) {
    if (line.Kind != u'N' && line.Kind != u'M' && line.Kind != u'C' && line.Kind != u'R') continue;
    for (const String& field : line.Fields) {
      const String link = LinkOnTheWay(field, places);
      if (!link.empty()) Refuse(folder, u"\"" + link + u"\" on the way to \"" + field + u"\" is a link");
    }
  }
}

TRollbackResult TSetupRollback::Recover(const String& dest, const TChangePlaces& places, TRollbackPlatform platform) {
  CheckRecord(dest, places, platform);
  std::unique_ptr<TSetupRollback> record(new TSetupRollback(dest, std::move(platform)));
  const String journal = JournalPath(record->folder_);
  std::string bytes = ReadBytes(journal);
  // A line torn by the kill is cut off, so that what is appended now starts on a line of its own.
  const size_t complete = bytes.rfind('\n') == std::string::npos ? 0 : bytes.rfind('\n') + 1;
  record->journal_ =
      std::make_unique<dux::TDUXFileStream>(journal, dux::FileMode::OpenReadWrite, dux::FileShare::DenyWrite);
  record->journal_->SetSize(int64_t(complete));
  record->journal_->Seek(0, dux::SeekOrigin::End);
  for (const TRollbackLine& line : ParseRollbackJournal(bytes)) {
    if ((line.Kind == u'M' || line.Kind == u'C') && !line.Fields.empty()) {
      if (const auto number = dux::TryStrToInt(line.Fields[0]))
        record->stored_ = std::max<int64_t>(record->stored_, *number + 1);
    }
  }
  return record->Undo();
}

}  // namespace setup
