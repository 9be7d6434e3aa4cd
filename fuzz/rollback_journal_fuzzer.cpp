// A rollback record's journal comes from a folder that someone else may have written: whatever
// RollbackJournalProblem accepts must leave no allowed place once the system has resolved its paths
// (both delimiters, "." and "..", names with trailing dots or blanks, streams).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/setup_rollback_check.h"
#include "dux/case_map.h"
#include "dux/text.h"

namespace {

using dux::String;

// The path as Windows would reach it: "\\?\" and "\\.\" give no plain path (empty), nor does a stream.
String Resolve(const String& path) {
  if (path.size() < 3 || path[1] != u':' || path[2] != u'\\') return String();
  std::vector<String> names;
  String name;
  for (size_t i = 3; i <= path.size(); ++i) {
    const char16_t c = i < path.size() ? path[i] : u'\\';
    if (c == u':') return String();
    if (c != u'\\' && c != u'/') {
      name += c;
      continue;
    }
    // The system drops a name's trailing blanks and dots: ".. " is "..", and "..." is nothing.
    String plain = name;
    while (!plain.empty() && plain.back() == u' ') plain.pop_back();
    if (plain == u"..") {
      if (!names.empty()) names.pop_back();
    } else {
      while (!plain.empty() && (plain.back() == u'.' || plain.back() == u' ')) plain.pop_back();
      if (!plain.empty()) names.push_back(plain);
    }
    name.clear();
  }
  String resolved = path.substr(0, 3);
  for (const String& part : names) resolved += part + u"\\";
  return dux::UpperCase(resolved);
}

bool InsideResolved(const String& path, const std::vector<String>& folders) {
  const String resolved = Resolve(path);
  if (resolved.empty()) return false;
  for (const String& folder : folders) {
    const String root = Resolve(folder);
    if (resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup::TChangePlaces places = setup::BasicChangePlaces(u"C:\\VORN\\", u"VORN");
  places.Folders.push_back(u"C:\\Users\\ann\\AppData\\Roaming\\VORN\\");
  places.Files.push_back(u"C:\\Windows\\System32\\OptimFROG.dll");
  places.Keys.push_back(u"Software\\VORN");
  places.Commands.push_back(u"\"C:\\VORN\\Elevator.exe\" /REG=U");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!setup::RollbackJournalProblem(bytes, places).empty()) return 0;
  std::vector<String> files = places.Folders;
  for (const String& file : places.Files) files.push_back(file + u"\\");  // the file itself, resolved
  const String dest = Resolve(places.Dest);
  for (const setup::TRollbackLine& line : setup::ParseRollbackJournal(bytes)) {
    const auto file = [&](const String& path) {
      const String resolved = Resolve(path);
      bool named = false;
      for (const String& allowed : places.Files) named = named || Resolve(allowed) == resolved;
      if (!named && !InsideResolved(path, places.Folders)) __builtin_trap();
    };
    switch (line.Kind) {
      case u'N': file(line.Fields.at(0)); break;
      case u'M':
      case u'C':
        if (line.Fields.at(0).find_first_not_of(u"0123456789") != String::npos) __builtin_trap();
        file(line.Fields.at(1));
        break;
      case u'R':
        file(line.Fields.at(0));
        file(line.Fields.at(1));
        break;
      case u'X':
        if (!InsideResolved(line.Fields.at(0), {places.Dest + u"System\\"})) __builtin_trap();
        break;
      case u'F': {
        // Inside an allowed folder, or one of the program folder's parents.
        const String folder = Resolve(line.Fields.at(0));
        const bool parent = dest.compare(0, folder.size(), folder) == 0;
        if (folder.empty() || (!parent && !InsideResolved(line.Fields.at(0) + u"x", files))) __builtin_trap();
        break;
      }
      case u'K': {
        bool known = false;
        // The key itself, or a subkey of it whose names are all real names.
        const String& named = line.Fields.at(0);
        for (const String& key : places.Keys) {
          if (dux::SameText(key, named)) known = true;
          if (named.size() <= key.size() + 1 || !dux::SameText(named.substr(0, key.size() + 1), key + u"\\")) continue;
          bool plain = true;
          String rest = named.substr(key.size() + 1) + u"\\";
          for (size_t at; (at = rest.find(u'\\')) != String::npos; rest.erase(0, at + 1)) {
            const String name = rest.substr(0, at);
            plain = plain && !name.empty() && name != u"." && name != u"..";
          }
          known = known || plain;
        }
        if (!known) __builtin_trap();
        break;
      }
      case u'P':
        // Names ignore case on Windows: the same program.
        if (!dux::SameText(line.Fields.at(0), places.Commands[0])) __builtin_trap();
        break;
      case u'V':
      case u'B':
      case u'U':
      case u'S': break;
      default: __builtin_trap();
    }
  }
  return 0;
}
