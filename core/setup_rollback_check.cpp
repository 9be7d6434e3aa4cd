/*
 * Checks each line of a rollback journal against the closed set of places in a TChangePlaces, so
 * only lines a run could have written pass. RollbackJournalProblem caps the size, parses the bytes
 * and hands each line with its index to RollbackLineProblem. That function picks a check by the
 * line's kind letter and demands an exact field count. Paths first pass IsPlainPath, where
 * RootLength finds the root and PlainName vets each name, and are then matched against the places
 * by AllowedFile, AllowedFolder or AllowedServer. The first failing line stops the check and its
 * text is returned.
 */
#include "core/setup_rollback_check.h"

#include "dux/case_map.h"
#include "dux/format.h"

namespace setup {
namespace {

// The delimiter comes from the first character: a path beginning with '/' is split on '/'
// throughout, so in "/tmp\x" the backslash stays inside a name, where PlainName refuses it.
char16_t DelimiterOfPath(StringView path) { return !path.empty() && path[0] == u'/' ? u'/' : u'\\'; }

// The length of the root: "C:\", "\\server\share\", or "/" natively; 0 when there is none.
size_t RootLength(StringView path) {
  if (!path.empty() && path[0] == u'/') return 1;
  if (path.size() >= 3 && ((path[0] | 0x20) >= u'a' && (path[0] | 0x20) <= u'z') && path[1] == u':' && path[2] == u'\\')
    return 3;
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    // Server and share: two names, each checked below as any other.
    size_t end = 2;
    for (int part = 0; part < 2; ++part) {
      end = path.find(u'\\', end);
      if (end == StringView::npos) return 0;
      ++end;
    }
    // Returns 2, not the end of the share, so IsPlainPath checks server and share with PlainName;
    // "\\?\C:\" then fails on the name "?". The loop above only proves both names end in a
    // delimiter, so "\\server\share" with no final delimiter gives 0.
    return 2;
  }
  return 0;
}

bool PlainName(StringView name, bool last) {
  if (name.empty()) return last;  // only a folder's trailing delimiter leaves an empty last name
  if (name == u"." || name == u"..") return false;
  if (name.back() == u'.' || name.back() == u' ') return false;
  for (const char16_t c : name) {
    if (c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|' ||
        c == u'/' || c == u'\\')
      return false;
  }
  return true;
}

bool IsNumber(StringView text) {
  // At most nine digits and no leading zero, so accepted text is below one billion and fits an
  // int; "0" passes, "01" and "-1" do not.
  if (text.empty() || text.size() > 9 || (text[0] == u'0' && text.size() > 1)) return false;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Inside the folder (a path with its trailing delimiter), or the folder itself when `orSame`.
bool Inside(StringView path, StringView folder, bool orSame) {
  // The folder's trailing delimiter keeps "C:\VORNX\a.dll" from counting as inside "C:\VORN\".
  if (folder.empty() || !dux::StartsText(path, folder)) return false;
  return orSame || path.size() > folder.size();
}

bool AnyOf(const std::vector<String>& list, StringView text) {
  for (const String& item : list) {
    if (dux::SameText(item, text)) return true;
  }
  return false;
}

bool AllowedFile(StringView path, const TChangePlaces& places) {
  if (!IsPlainPath(path) || path.back() == DelimiterOfPath(path)) return false;
  if (AnyOf(places.Files, path)) return true;
  for (const String& folder : places.Folders) {
    if (Inside(path, folder, false)) return true;
  }
  return false;
}

String FolderOf(StringView path) {
  const char16_t delimiter = DelimiterOfPath(path);
  // The last character is dropped before the search so a folder's own trailing delimiter is
  // skipped; "C:\Users\ann\Desktop\VORN.lnk" gives "C:\Users\ann\Desktop\", and a path with no
  // earlier delimiter gives an empty string.
  const size_t last = path.substr(0, path.size() - 1).rfind(delimiter);
  return last == StringView::npos ? String() : String(path.substr(0, last + 1));
}

// A folder a run made: inside an allowed folder, the folder of an allowed file, or a missing parent of
// the program folder (a fresh installation into a new path). Only empty folders are ever removed.
bool AllowedFolder(StringView folder, const TChangePlaces& places) {
  if (!IsPlainPath(folder) || folder.back() != DelimiterOfPath(folder)) return false;
  // True when the folder is the program folder or any ancestor of it: "C:\" passes for "C:\VORN\",
  // a sibling such as "C:\Windows\" does not.
  if (Inside(places.Dest, folder, true)) return true;
  for (const String& allowed : places.Folders) {
    if (Inside(folder, allowed, true)) return true;
  }
  for (const String& file : places.Files) {
    if (dux::SameText(FolderOf(file), folder)) return true;
  }
  return false;
}

// Only the shell-menu libraries of this program folder are registered again.
bool AllowedServer(StringView path, const TChangePlaces& places) {
  const char16_t delimiter = DelimiterOfPath(places.Dest);
  const String system = places.Dest + u"System" + delimiter;
  if (!IsPlainPath(path) || !Inside(path, system, false)) return false;
  const StringView name = path.substr(system.size());
  // The name must sit directly in Dest's System folder. 13 is the nine letters of "vorn_menu" plus
  // ".dll", so prefix and suffix cannot overlap. "vorn_menu64.dll" passes; "Sub\vorn_menu64.dll"
  // and "vorn_menu64.exe" fail.
  return name.find(delimiter) == StringView::npos && dux::StartsText(name, u"vorn_menu") && name.size() >= 13 &&
         dux::SameText(name.substr(name.size() - 4), u".dll");
}

bool ValidKeyState(StringView state) {
  if (state == u"-") return true;
  return !state.empty() && (state[0] == u'+' || state[0] == u'*');
}

}  // namespace

bool IsPlainPath(StringView path) {
  const size_t root = RootLength(path);
  if (root == 0) return false;
  const char16_t delimiter = DelimiterOfPath(path);
  const StringView rest = path.substr(root);
  for (size_t start = 0;;) {
    const size_t end = rest.find(delimiter, start);
    if (end == StringView::npos) return PlainName(rest.substr(start), true);
    if (!PlainName(rest.substr(start, end - start), false)) return false;
    start = end + 1;
  }
}

String RollbackLineProblem(const TRollbackLine& line, size_t index, const TChangePlaces& places) {
  const std::vector<String>& f = line.Fields;
  const auto count = [&](size_t n) { return f.size() == n; };
  bool fine = false;
  switch (line.Kind) {
    case u'V': fine = index == 0 && count(2) && f[0] == u"1" && dux::SameText(f[1], places.Dest); break;
    case u'B':
      fine = count(1) && dux::SameText(f[0], places.Dest + u"!Backup" + String(1, DelimiterOfPath(places.Dest)));
      break;
    case u'F': fine = count(1) && AllowedFolder(f[0], places); break;
    case u'N': fine = count(1) && AllowedFile(f[0], places); break;
    case u'M':
    case u'C': fine = count(2) && IsNumber(f[0]) && AllowedFile(f[1], places); break;
    case u'R': fine = count(2) && AllowedFile(f[0], places) && AllowedFile(f[1], places); break;
    case u'K': fine = count(2) && IsKeyOfPlaces(f[0], places.Keys) && ValidKeyState(f[1]); break;
    case u'X': fine = count(1) && AllowedServer(f[0], places); break;
    case u'P': fine = count(1) && AnyOf(places.Commands, f[0]); break;
    case u'U': fine = count(1) && IsNumber(f[0]) && size_t(*dux::TryStrToInt(f[0])) < index; break;
    case u'S': fine = count(0); break;
    default: break;
  }
  if (index == 0 && line.Kind != u'V') fine = false;
  if (fine) return String();
  if (index == 0 && line.Kind != u'V') return u"its first line is not the header of a record of " + places.Dest;
  if (line.Kind == u'V') return u"its header names another folder than " + places.Dest;
  String text = u"line " + dux::IntToStr(int64_t(index) + 1) + u" (";
  text += line.Kind ? String(1, line.Kind) : String(u"?");
  for (const String& field : f) text += u" " + field;
  return text + u") names a change that Setup never makes";
}

String RollbackJournalProblem(std::string_view bytes, const TChangePlaces& places) {
  // The size is checked before parsing, so an oversized journal is never split into lines. The
  // shift turns the byte limit into whole megabytes for the message.
  if (bytes.size() > kRollbackJournalLimit)
    return u"its journal is larger than " + dux::IntToStr(int64_t(kRollbackJournalLimit >> 20)) + u" MB";
  const std::vector<TRollbackLine> lines = ParseRollbackJournal(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    String problem = RollbackLineProblem(lines[i], i, places);
    if (!problem.empty()) return problem;
  }
  return String();
}

}  // namespace setup
