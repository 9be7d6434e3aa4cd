/*
 * Implements TDUXStringList: a vector of text and tag items with its own capacity counter grown in
 * steps, index checks that raise EListError, name=value lookups on the configured separator, and
 * line splitting for SetText and stream loading. Every edit except SetTag ends in Changed. SetText
 * and SortLines wrap their Clear and Add calls in UnderUpdate, so a derived list can merge the
 * notifications into one.
 */
#include "dux/string_list.h"

#include <algorithm>
#include <limits>

#include "dux/case_map.h"
#include "dux/format.h"
#include "dux/text_encoding.h"

namespace dux {

// Scanning stops at the first CR, LF or U+2028, and the breaks are then consumed in fixed order.
// "a\r\nb" yields "a" with pos at 'b'. "a\n\rb" leaves pos at the CR, so the next call returns an
// empty line.
bool NextTextLine(StringView text, size_t& pos, StringView& line) {
  if (pos >= text.size()) return false;
  const size_t start = pos;
  while (pos < text.size() && text[pos] != u'\r' && text[pos] != u'\n' && text[pos] != u'\u2028') ++pos;
  line = text.substr(start, pos - start);
  if (pos < text.size() && text[pos] == u'\u2028') ++pos;
  if (pos < text.size() && text[pos] == u'\r') ++pos;
  if (pos < text.size() && text[pos] == u'\n') ++pos;
  return true;
}

void TDUXStringList::CheckIndex(int32_t index, int32_t limit) const {
  if (index < 0 || index >= limit) throw EListError(Format(u"List index out of bounds (%d)", {index}));
}

void TDUXStringList::SetCapacity(int32_t capacity) {
  // capacity_ is kept apart from the vector's own capacity, so growth follows the steps in Grow
  // rather than the library's.
  if (capacity < Count()) throw EListError(Format(u"List capacity out of bounds (%d)", {capacity}));
  capacity_ = capacity;
  items_.reserve(size_t(capacity));
}

// A quarter more beyond 64 items, 16 more beyond 8, else 4.
void TDUXStringList::Grow() {
  // 64-bit arithmetic keeps capacity_ + delta from overflowing. Near the 32-bit limit, growth
  // stops at INT32_MAX, and a list already there throws. Example: 76 is above 64, so it grows by
  // 19 to 95.
  const int64_t delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
  const int64_t wanted = int64_t(capacity_) + delta;
  if (wanted > std::numeric_limits<int32_t>::max()) {
    if (capacity_ == std::numeric_limits<int32_t>::max())
      throw EListError(Format(u"List capacity out of bounds (%d)", {capacity_}));
    SetCapacity(std::numeric_limits<int32_t>::max());
    return;
  }
  SetCapacity(int32_t(wanted));
}

const String& TDUXStringList::Strings(int32_t index) const {
  CheckIndex(index, Count());
  return items_[size_t(index)].Text;
}

void TDUXStringList::Put(int32_t index, String text) {
  CheckIndex(index, Count());
  items_[size_t(index)].Text = std::move(text);
  Changed();
}

intptr_t TDUXStringList::Tags(int32_t index) const {
  CheckIndex(index, Count());
  return items_[size_t(index)].Tag;
}

void TDUXStringList::SetTag(int32_t index, intptr_t tag) {
  CheckIndex(index, Count());
  items_[size_t(index)].Tag = tag;
}

String TDUXStringList::Names(int32_t index) const {
  const String& line = Strings(index);
  const size_t p = line.find(separator_);
  return p == String::npos ? String() : line.substr(0, p);
}

String TDUXStringList::ValueFromIndex(int32_t index) const {
  const String& line = Strings(index);
  const size_t p = line.find(separator_);
  return p == String::npos ? String() : line.substr(p + 1);
}

String TDUXStringList::Values(StringView name) const {
  const size_t length = name.size() + 1;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const String& line = items_[size_t(i)].Text;
    // Only lines at least one longer than name with the separator at position name.size() can
    // match, so "P4X=no" is skipped for "P4". Scanning from the end makes the last match win.
    if (line.size() < length || line[name.size()] != separator_) continue;
    const StringView head(line.data(), name.size());
    if (caseInsensitive_ ? SameText(head, name) : head == name) return ValueFromIndex(i);
  }
  return {};
}

int32_t TDUXStringList::Add(String text, intptr_t tag) {
  const int32_t index = Count();
  Insert(index, std::move(text), tag);
  return index;
}

void TDUXStringList::Insert(int32_t index, String text, intptr_t tag) {
  CheckIndex(index, Count() + 1);
  // The index is checked against Count() + 1, so inserting at Count appends. Grow runs only once
  // the count has reached capacity_.
  if (Count() == capacity_) Grow();
  items_.insert(items_.begin() + index, TDUXStringItem{std::move(text), tag});
  Changed();
}

void TDUXStringList::Delete(int32_t index) {
  CheckIndex(index, Count());
  items_.erase(items_.begin() + index);
  Changed();
}

void TDUXStringList::Clear() {
  // Returns early on an empty list, so Changed fires only when something was removed.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

String TDUXStringList::Text() const {
  size_t length = 0;
  // Each line needs its length plus two for CR LF; reserving the total avoids reallocation while
  // appending.
  for (const TDUXStringItem& item : items_) length += item.Text.size() + 2;
  String text;
  text.reserve(length);
  for (const TDUXStringItem& item : items_) text.append(item.Text).append(u"\r\n");
  return text;
}

void TDUXStringList::SetText(StringView text) {
  // Clear and every Add run inside one update bracket, so a list that reports at EndUpdate sees
  // one change.
  UnderUpdate(*this, [&] {
    Clear();
    size_t pos = 0;
    StringView line;
    while (NextTextLine(text, pos, line)) Add(String(line));
  });
}

// Reads from the current position to the end. The decoded text then goes through SetText, so its
// line rules apply.
void TDUXStringList::LoadFromStream(TDUXStream& stream) { SetText(DecodeText(stream.ReadToEnd()).Text); }

void SortLines(TDUXStringList& list, int (*compare)(StringView a, StringView b)) {
  std::vector<TDUXStringItem> items;
  items.reserve(size_t(list.Count()));
  // Items are copied out and sorted with std::stable_sort, so equal lines keep their order. They
  // are then re-added with their tags inside one update.
  for (int32_t i = 0; i < list.Count(); ++i) items.push_back({list.Strings(i), list.Tags(i)});
  std::stable_sort(items.begin(), items.end(),
                   [compare](const TDUXStringItem& a, const TDUXStringItem& b) { return compare(a.Text, b.Text) < 0; });
  UnderUpdate(list, [&] {
    list.Clear();
    for (TDUXStringItem& item : items) list.Add(std::move(item.Text), item.Tag);
  });
}

}  // namespace dux
