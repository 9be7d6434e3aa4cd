// One section of an INI document: a string list of lines, most of them key=value, whose Tags cache
// the hash of each line's key.
#pragma once

#include <functional>

#include "dux/string_list.h"

namespace dux {

// ELF (PJW) hash over the upper-cased UTF-16 units of a section name or key. Uses the same case mapping
// as SameText, so that equal names always hash alike.
uint32_t IniNameHash(StringView name);

class TDUXIniFileSection : public TDUXStringList {
 public:
  explicit TDUXIniFileSection(String name) : name_(std::move(name)) {}

  const String& Name() const { return name_; }
  // The hash of Name, computed on first use.
  uint32_t NameHash();
  int32_t UpdateCount() const { return updateCount_; }

  // Set by the owning document; called for every change outside BeginUpdate/EndUpdate.
  std::function<void()> OnSectionChanged;

  void BeginUpdate() override { ++updateCount_; }
  // The outermost EndUpdate calls Changed.
  void EndUpdate() override;
  void Changed() override;
  // A replaced line may hold another key: its cached hash is dropped.
  void Put(int32_t index, String text) override;

  // Index of the first line whose key equals key (ignoring case), or -1. A line without '=' has no key.
  int32_t FindKey(StringView key);

  virtual int32_t ReadInteger(StringView key, int32_t defaultValue);
  // True and the text after the first '=' when the key exists; false and '' otherwise.
  virtual bool ReadValue(StringView key, String& value);
  // Replaces the first line of the key with key=value (in this call's letter case), or appends one.
  virtual void WriteValue(StringView key, StringView value);
  // Deletes the key instead when value equals defaultValue exactly.
  void WriteValue(StringView key, StringView value, StringView defaultValue);
  // Removes the first line of the key; false when there is none.
  bool DeleteKey(StringView key);

 private:
  uint32_t LineKeyHash(int32_t index);

  String name_;
  uint32_t nameHash_ = 0;  // 0: not computed yet
  int32_t updateCount_ = 0;
};

}  // namespace dux
