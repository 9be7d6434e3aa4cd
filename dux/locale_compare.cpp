/*
 * Sorts a string list's lines by handing CompareLocale to SortLines.
 */
#include "dux/locale_compare.h"

namespace dux {

void SortLocale(TDUXStringList& list) { SortLines(list, CompareLocale); }

}  // namespace dux
