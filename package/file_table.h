// The file table of a package: names with the offset and size of their bytes in the inner stream.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dux/stream.h"

namespace setup {

class TSetupPackageFileTableItem {
 public:
  int64_t Offset = 0;
  int64_t Size = 0;
  dux::String Name;

  // Serialised order: name (16-bit count, UTF-16LE code units), offset, size.
  void LoadFromStream(dux::TDUXStream& stream);
  // Raises EInvalidOperation for a name longer than 65535 code units, which the format cannot hold.
  void SaveToStream(dux::TDUXStream& stream) const;
};

class TSetupPackageFileTable {
 public:
  // Creates an item, appends it and returns it.
  TSetupPackageFileTableItem& Add();
  // The first entry whose name equals `name` ignoring case.
  bool Find(dux::StringView name, const TSetupPackageFileTableItem*& item) const;
  int Count() const { return int(items_.size()); }
  const TSetupPackageFileTableItem& Items(int index) const { return *items_.at(size_t(index)); }

  // Reads N, then N entries; N of 0 or less gives none. Entries are read one by one, so a count larger
  // than the bytes behind it ends in a read error rather than a large allocation.
  void LoadFromStream(dux::TDUXStream& stream);
  void SaveToStream(dux::TDUXStream& stream) const;

 private:
  std::vector<std::unique_ptr<TSetupPackageFileTableItem>> items_;
};

// The longest name an entry can have.
inline constexpr size_t kMaxPackageNameLength = 65535;

}  // namespace setup
