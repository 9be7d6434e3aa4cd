// The user locale's case-sensitive order of texts, as Windows sorts names for people ("a" < "B" < "b").
#pragma once

#include "dux/string_list.h"
#include "dux/text.h"

namespace dux {

// Three-way: < 0, 0 or > 0. Windows: CompareStringW with the user's locale. Natively (no user locale):
// ignoring case first, then by code units, which agrees with it on names such as file names.
int CompareLocale(StringView a, StringView b);

// Sorts the lines of a list in that order (stable); each line keeps its Tag.
void SortLocale(TDUXStringList& list);

}  // namespace dux
