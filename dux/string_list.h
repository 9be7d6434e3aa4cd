// TDUXStringList: an ordered list of text lines, each with a pointer-sized Tag, with name=value access.
// Derived lists hook BeginUpdate/EndUpdate/Changed to learn of every change (the INI sections do).
#pragma once

#include <cstdint>
#include <vector>

#include "dux/exception.h"
#include "dux/stream.h"
#include "dux/text.h"

namespace dux {

DUX_DECLARE_EXCEPTION(EListError, Exception);

// Splits text into lines at CR, LF and U+2028. At a break the reader skips one U+2028 if present, then one
// CR, then one LF, so CR LF, lone CR, lone LF and U+2028 CR LF each end one line (LF CR ends two).
// Starting at pos, yields the next line and moves pos past its break; false once pos reaches the end,
// so a final piece without a break is a line only when it is not empty. Used by every text reader.
bool NextTextLine(StringView text, size_t& pos, StringView& line);

// Runs body between owner.BeginUpdate() and owner.EndUpdate(), also when body throws.
template <class Owner, class Body>
void UnderUpdate(Owner& owner, Body&& body) {
  owner.BeginUpdate();
  try {
    body();
  } catch (...) {
    owner.EndUpdate();
    throw;
  }
  owner.EndUpdate();
}

struct TDUXStringItem {
  String Text;
  intptr_t Tag = 0;
};

class TDUXStringList {
 public:
  TDUXStringList() = default;
  virtual ~TDUXStringList() = default;
  TDUXStringList(const TDUXStringList&) = delete;
  TDUXStringList& operator=(const TDUXStringList&) = delete;

  int32_t Count() const { return int32_t(items_.size()); }
  int32_t Capacity() const { return capacity_; }
  // Never below Count.
  void SetCapacity(int32_t capacity);

  // Index checks raise EListError "List index out of bounds (%d)".
  const String& Strings(int32_t index) const;
  // Replaces a line's text (its Tag stays), then Changed.
  virtual void Put(int32_t index, String text);
  intptr_t Tags(int32_t index) const;
  // The Tag is the owner's bookkeeping: setting it is not a change of the list.
  void SetTag(int32_t index, intptr_t tag);

  char16_t NameValueSeparator() const { return separator_; }
  void SetNameValueSeparator(char16_t separator) { separator_ = separator; }
  bool CaseInsensitive() const { return caseInsensitive_; }
  void SetCaseInsensitive(bool value) { caseInsensitive_ = value; }

  // The text before the first separator; empty when the line holds none.
  String Names(int32_t index) const;
  // The text after the first separator; empty when the line holds none.
  String ValueFromIndex(int32_t index) const;
  // The value of the LAST line that begins with name + separator; empty when there is none.
  String Values(StringView name) const;

  // Appends a line and returns its index; ends in Changed.
  int32_t Add(String text, intptr_t tag = 0);
  // Inserts before index (Count appends); ends in Changed.
  void Insert(int32_t index, String text, intptr_t tag = 0);
  void Delete(int32_t index);
  // Removes every line; Changed only when there was one.
  void Clear();

  // Every line followed by CR LF.
  String Text() const;
  // Replaces all lines with those of text (see NextTextLine); empty lines stay.
  void SetText(StringView text);
  // Reads from the stream's position to its end, encoding by byte-order mark, ANSI without one.
  void LoadFromStream(TDUXStream& stream);

  // Change hooks; the plain list does nothing in them.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
  virtual void Changed() {}

 protected:
  // Position of the first separator in line index, or npos.
  size_t SeparatorPos(int32_t index) const { return items_[size_t(index)].Text.find(separator_); }
  // Unchecked access for derived lists that have already validated the index.
  TDUXStringItem& Item(int32_t index) { return items_[size_t(index)]; }
  const TDUXStringItem& Item(int32_t index) const { return items_[size_t(index)]; }

 private:
  void CheckIndex(int32_t index, int32_t limit) const;
  void Grow();

  std::vector<TDUXStringItem> items_;
  int32_t capacity_ = 0;
  char16_t separator_ = u'=';
  bool caseInsensitive_ = true;
};

// Sorts the lines (stable) by a three-way comparison; each line keeps its Tag. One change for the owner.
void SortLines(TDUXStringList& list, int (*compare)(StringView a, StringView b));

}  // namespace dux
