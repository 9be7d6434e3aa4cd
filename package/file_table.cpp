/*
 * Serialises a package's file table and looks entries up by name. The table owns each item through
 * a unique_ptr, so the reference Add returns stays valid as more items are appended.
 * LoadFromStream fills the table through Add, and Find scans the items in the order they were
 * added.
 */
#include "package/file_table.h"

#include "dux/case_map.h"
#include "package/little_endian.h"

namespace setup {

void TSetupPackageFileTableItem::LoadFromStream(dux::TDUXStream& stream) {
  const auto length = ReadLE<uint16_t>(stream);
  // The count is in UTF-16 code units of two bytes each, so a name of 3 units reads 6 bytes.
  std::string bytes(size_t(length) * 2, '\0');
  stream.ReadBuffer(bytes.data(), bytes.size());
  Name = dux::DecodeUtf16LE(bytes);
  Offset = ReadLE<int64_t>(stream);
  Size = ReadLE<int64_t>(stream);
}

void TSetupPackageFileTableItem::SaveToStream(dux::TDUXStream& stream) const {
  if (Name.size() > kMaxPackageNameLength)
    throw dux::EInvalidOperation(u"Package entry name is longer than 65535 characters");
  // The check above keeps this cast from truncating.
  WriteLE(stream, uint16_t(Name.size()));
  stream.WriteBytes(dux::EncodeUtf16LE(Name));
  WriteLE(stream, Offset);
  WriteLE(stream, Size);
}

TSetupPackageFileTableItem& TSetupPackageFileTable::Add() {
  items_.push_back(std::make_unique<TSetupPackageFileTableItem>());
  return *items_.back();
}

bool TSetupPackageFileTable::Find(dux::StringView name, const TSetupPackageFileTableItem*& item) const {
  for (const auto& candidate : items_) {
    if (dux::SameText(candidate->Name, name)) {
      item = candidate.get();
      return true;
    }
  }
  return false;
}

void TSetupPackageFileTable::LoadFromStream(dux::TDUXStream& stream) {
  const auto count = ReadLE<int32_t>(stream);
  for (int32_t i = 0; i < count; ++i) Add().LoadFromStream(stream);
}

void TSetupPackageFileTable::SaveToStream(dux::TDUXStream& stream) const {
  WriteLE(stream, int32_t(items_.size()));
  for (const auto& item : items_) item->SaveToStream(stream);
}

}  // namespace setup
