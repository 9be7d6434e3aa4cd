// The one locale-independent, case-insensitive comparison of the system.
// Every name comparison (files, sections, keys, switches, languages) goes through here, so that hashes
// and comparisons agree and both builds behave alike. Upper-casing is the simple one-to-one mapping of
// the Basic Multilingual Plane ("ä" -> "Ä", "я" -> "Я"); it never changes a string's length.
#pragma once

#include "dux/text.h"

namespace dux {

char16_t UpperChar(char16_t c);
String UpperCase(StringView text);

// Equal when the lengths are equal and the upper-cased code units are equal.
bool SameText(StringView a, StringView b);
// Three-way order of the upper-cased code units: < 0, 0 or > 0.
int CompareText(StringView a, StringView b);
// True when `text` begins with `prefix`, ignoring case.
bool StartsText(StringView text, StringView prefix);

}  // namespace dux
