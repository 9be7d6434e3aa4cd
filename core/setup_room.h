// Room on the destination's volume: what an installation needs there before it changes anything, and the
// refusal when the volume has less free. The arithmetic and the texts are portable; how much is free comes
// from the session's TSetupSystem::FreeSpace.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dux/text.h"

namespace setup {

class ISetupResources;
class TSetupScriptFile;

struct TSetupRoom {
  int64_t Unpacked = 0;  // the package files the script installs, the last entry of each target
  int64_t Replaced = 0;  // the files already at those targets: deleted before the new ones are written
  int64_t Backup = 0;    // the files the backup archives (deflated, the archive is at most about as large)
  // The replaced files stay on the volume until the run ends: a rollback record keeps them to put back.
  bool ReplacedKept = false;

  // The archive is written while every old file is still there; the new files come once the replaced ones
  // have gone, or beside them while the record keeps them.
  int64_t Needed() const { return Backup + (ReplacedKept ? Unpacked : std::max<int64_t>(0, Unpacked - Replaced)); }
};

// Unpacked and Replaced of the entries (as SelectComponents gives them): each target (ignoring case) counts
// once, with the size of its last entry's package file. A file the packages lack counts nothing: the
// extraction reports it.
TSetupRoom MeasureInstallation(const std::vector<const TSetupScriptFile*>& entries, ISetupResources& resources);

// The root of the volume that holds `path`, as the refusal names it: "C:\" of "C:\Program Files\VORN\",
// "\\server\share\" of a folder of a share, "/" of a native absolute path; empty for any other text.
dux::String VolumeRoot(dux::StringView path);

// `path` or its deepest parent that exists as a folder (the destination may not exist yet), with a
// trailing delimiter; empty when none does.
dux::String ExistingFolder(dux::StringView path);

// Bytes as mebibytes with one decimal ("48.2"), rounded up or down: a refusal rounds the room needed up and
// the room free down, so that the two never show as equal.
dux::String Megabytes(int64_t bytes, bool round_up);

// `format` ("Common"/"E5": the volume, the megabytes needed and the megabytes free) filled in when the room
// needs more than `free_bytes`; empty when it fits or when the free room is unknown (negative).
dux::String RoomProblem(const TSetupRoom& room, int64_t free_bytes, dux::StringView volume, dux::StringView format);

}  // namespace setup
