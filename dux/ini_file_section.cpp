/*
 * Implements one INI section as a string list, in which each line's Tag caches the hash of its
 * key. FindKey first filters lines by key length and by that hash, then confirms with a
 * case-insensitive text compare. Put and WriteValue keep the Tag cache consistent. Put resets it
 * to 0 so it is recomputed lazily, and WriteValue stores the new key's hash directly. Changed
 * reaches OnSectionChanged only while no BeginUpdate is open, so a batch reports once at its
 * outermost EndUpdate.
 */
#include "dux/ini_file_section.h"

#include "dux/case_map.h"

namespace dux {

uint32_t IniNameHash(StringView name) {
  uint32_t h = 0;
  for (char16_t unit : name) {
    h = (h << 4) + UpperChar(unit);
    // The top four bits are folded back into bits 4 to 7 and then cleared, so h stays below
    // 0x10000000. For "abc" the steps are 0x41, then 0x410+0x42=0x452, then 0x4520+0x43=0x4563.
    const uint32_t g = h & 0xF0000000u;
    h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

uint32_t TDUXIniFileSection::NameHash() {
  // An empty name hashes to 0, so its hash is recomputed on every call, with the same result.
  if (nameHash_ == 0) nameHash_ = IniNameHash(name_);
  return nameHash_;
}

void TDUXIniFileSection::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored rather than driving the count negative.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TDUXIniFileSection::Changed() {
  if (updateCount_ == 0 && OnSectionChanged) OnSectionChanged();
}

void TDUXIniFileSection::Put(int32_t index, String text) {
  // Tag 0 marks the cached key hash as unknown, so LineKeyHash recomputes it for the new text
  // instead of matching the old key.
  SetTag(index, 0);
  TDUXStringList::Put(index, std::move(text));
}

uint32_t TDUXIniFileSection::LineKeyHash(int32_t index) {
  TDUXStringItem& item = Item(index);
  // Only reached from FindKey after a separator was found. An empty key hashes to 0 and is
  // therefore rehashed on each lookup.
  if (item.Tag == 0) item.Tag = intptr_t(IniNameHash(StringView(item.Text).substr(0, SeparatorPos(index))));
  return uint32_t(item.Tag);
}

int32_t TDUXIniFileSection::FindKey(StringView key) {
  if (Count() == 0) return -1;
  const uint32_t hash = IniNameHash(key);
  for (int32_t i = 0; i < Count(); ++i) {
    const size_t separator = SeparatorPos(i);
    // Cheap filters come first: lines without a separator have no key, the length must match, then
    // the hash must match. Different keys can still share a hash ("AB" and "B2"), so SameText
    // decides.
    if (separator == String::npos || separator != key.size() || LineKeyHash(i) != hash) continue;
    if (SameText(StringView(Item(i).Text).substr(0, separator), key)) return i;
  }
  return -1;
}

int32_t TDUXIniFileSection::ReadInteger(StringView key, int32_t defaultValue) {
  String value;
  if (!ReadValue(key, value)) return defaultValue;
  return TryStrToInt(value).value_or(defaultValue);
}

bool TDUXIniFileSection::ReadValue(StringView key, String& value) {
  const int32_t index = FindKey(key);
  if (index < 0) {
    value.clear();
    return false;
  }
  // Text after the first separator: "eq=x=y" yields "x=y".
  value = Item(index).Text.substr(SeparatorPos(index) + 1);
  return true;
}

void TDUXIniFileSection::WriteValue(StringView key, StringView value) {
  String line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).push_back(NameValueSeparator());
  line.append(value);
  const intptr_t hash = intptr_t(IniNameHash(key));
  const int32_t index = FindKey(key);
  if (index < 0) {
    Add(std::move(line), hash);
    return;
  }
  Item(index).Text = std::move(line);
  Item(index).Tag = hash;
  // Writing the item's fields directly bypasses Put, so the change is reported here; the Tag is
  // set to the new key's hash instead of being reset.
  Changed();
}

void TDUXIniFileSection::WriteValue(StringView key, StringView value, StringView defaultValue) {
  if (value == defaultValue)
    DeleteKey(key);
  else
    WriteValue(key, value);
}

bool TDUXIniFileSection::DeleteKey(StringView key) {
  const int32_t index = FindKey(key);
  if (index < 0) return false;
  Delete(index);
  return true;
}

}  // namespace dux
