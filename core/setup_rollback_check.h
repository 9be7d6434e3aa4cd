// Whether a rollback record could have been written by a run of ours: the closed set of places a run
// changes, and the check of every journal line against it. Undoing a record carries out its lines with
// administrator rights, and a record folder outside the protected locations may have been written by
// anyone, so a record is undone only when each of its lines stays inside these places.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/setup_change_places.h"
#include "core/setup_errors.h"
#include "core/setup_rollback.h"
#include "dux/text.h"

namespace setup {

// A record that fails the check: it is neither carried out nor deleted.
DUX_DECLARE_EXCEPTION(ERollbackRecordRefused, EInstallerGeneralError);

// The journal of a run is far smaller: a few lines a file of the product.
constexpr size_t kRollbackJournalLimit = size_t(64) << 20;

// Whether the path is full and in its plain form: a root (a drive, a share, or "/" natively), then names
// split by `delimiter` with no empty, "." or ".." name, no name ending in a dot or a blank (the system
// drops them), no stream (":"), no wildcard, quote, control character or the other delimiter. So the
// "\\?\" and "\\.\" forms are refused too.
bool IsPlainPath(StringView path);

// Why line `index` of a journal is not one a run of ours writes for these places; empty when it is.
String RollbackLineProblem(const TRollbackLine& line, size_t index, const TChangePlaces& places);
// Why the journal's bytes are not a record of a run of ours in places.Dest; empty when they are. Checks
// the size, the header and every complete line.
String RollbackJournalProblem(std::string_view bytes, const TChangePlaces& places);

}  // namespace setup
