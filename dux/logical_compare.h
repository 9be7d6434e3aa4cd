// The "logical" order of file names: runs of decimal digits compare by their value, other characters
// ignoring case, so "Lang9" sorts before "Lang10".
#pragma once

#include "dux/string_list.h"
#include "dux/text.h"

namespace dux {

// Three-way: < 0, 0 or > 0. Names equal in that order (such as "a01" and "a1", or "A" and "a") are ordered
// by CompareText and then by code units, so that only equal texts compare equal and every sort is the same.
int CompareLogical(StringView a, StringView b);

// Sorts the lines of a list in that order; each line keeps its Tag.
void SortLogical(TDUXStringList& list);

}  // namespace dux
