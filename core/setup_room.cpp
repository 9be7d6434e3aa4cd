/*
 * Computes the room an installation needs and the refusal when the volume lacks it.
 * MeasureInstallation sums package and replaced-file sizes into a TSetupRoom; VolumeRoot and
 * ExistingFolder give the volume to name and the folder to ask about; RoomProblem compares
 * TSetupRoom::Needed with the free bytes and formats both through Megabytes.
 */
#include "core/setup_room.h"

#include <unordered_set>

#include "core/setup_errors.h"
#include "core/setup_resources_interface.h"
#include "core/setup_script.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/path.h"

namespace setup {

using dux::String;
using dux::StringView;

namespace {

bool IsDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

TSetupRoom MeasureInstallation(const std::vector<const TSetupScriptFile*>& entries, ISetupResources& resources) {
  TSetupRoom room;
  std::unordered_set<String> seen;  // upper-cased targets
  // From the end: the first entry met of a target is its last, whose bytes stay.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const String target = resources.ExpandPath((*it)->Name);
    // A failed insert means a later entry of this target, ignoring case, was already counted, so
    // this one adds nothing.
    if (!seen.insert(dux::UpperCase(target)).second) continue;
    try {
      room.Unpacked += resources.GetStream((*it)->GetValue())->Size();  // a view: nothing is unpacked
    } catch (const EInstallerInstallError&) {
      // The packages lack the file: the extraction stops at it, and says so.
    }
    room.Replaced += dux::FileSize(target);  // 0 without a file
  }
  return room;
}

// A drive letter is taken first: "d:\\x" gives "d:\\". A share path needs a non-empty server and
// share, so "\\\\server\\" gives empty.
String VolumeRoot(StringView path) {
  if (path.size() >= 2 && path[1] == u':') return String(path.substr(0, 2)) + u"\\";
  if (path.size() >= 2 && IsDelimiter(path[0]) && IsDelimiter(path[1])) {
    const size_t server = path.find_first_of(u"\\/", 2);
    if (server == StringView::npos || server == 2) return String();
    // std::min turns a missing delimiter after the share (npos) into the end, so
    // "\\\\server\\share" still gives "\\\\server\\share\\".
    const size_t share = std::min(path.find_first_of(u"\\/", server + 1), path.size());
    if (share == server + 1) return String();
    return String(path.substr(0, share)) + u"\\";
  }
  if (!path.empty() && path[0] == u'/') return u"/";
  return String();
}

String ExistingFolder(StringView path) {
  String folder = dux::IncludeTrailingDelimiter(path);
  while (!folder.empty() && !dux::DirectoryExists(folder)) {
    // A root that does not exist ends the walk with empty.
    if (dux::IsRootFolder(folder)) return String();
    String parent = dux::FolderPart(StringView(folder).substr(0, folder.size() - 1));
    // If FolderPart does not shorten the path, the loop would never end, so it gives up instead.
    if (parent.size() >= folder.size()) return String();
    folder = std::move(parent);
  }
  return folder;
}

String Megabytes(int64_t bytes, bool round_up) {
  constexpr int64_t kMiB = 1024 * 1024;
  // Tenths by integer division: 10 MiB + 1 byte gives 101 tenths rounded up ("10.1") and 100
  // rounded down ("10.0").
  const int64_t tenths = round_up ? (bytes * 10 + kMiB - 1) / kMiB : bytes * 10 / kMiB;
  return dux::IntToStr(tenths / 10) + u"." + dux::IntToStr(tenths % 10);
}

String RoomProblem(const TSetupRoom& room, int64_t free_bytes, StringView volume, StringView format) {
  const int64_t needed = room.Needed();
  // A negative free count means unknown and never refuses.
  if (free_bytes < 0 || needed <= free_bytes) return String();
  return dux::Format(format, {volume, Megabytes(needed, true), Megabytes(free_bytes, false)});
}

}  // namespace setup
