#include <algorithm>
#include <cstring>
#include <new>

#include "dux/crc32.h"
#include "package/little_endian.h"
#include "package/lzma_stream.h"
#include "package/package.h"

namespace setup {
namespace {

constexpr char kMagic[4] = {'I', 'P', 'K', '5'};
constexpr size_t kHeaderSize = 12;
// LZMA's best case is about 7100 bytes out per byte in (long runs of one byte); a body cannot back
// more than this many times its own size.
constexpr int64_t kMaxExpansion = 8192;

[[noreturn]] void RaiseReadError() { throw dux::EReadError(u"Stream read error"); }

}  // namespace

TCustomSetupPackage::TCustomSetupPackage()
    : fileTable_(std::make_unique<TSetupPackageFileTable>()), data_(std::make_unique<dux::TDUXMemoryStream>()) {}

TSetupPackageReader::TSetupPackageReader(dux::TDUXStream& source) { Load(source, kSetupPackageKey); }

TSetupPackageReader::TSetupPackageReader(dux::TDUXStream& source, dux::StringView keyText) { Load(source, keyText); }

void TSetupPackageReader::Load(dux::TDUXStream& source, dux::StringView keyText) {
  uint8_t header[kHeaderSize];
  source.ReadBuffer(header, sizeof header);
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) throw ESetupPackageReadError();
  const auto checksum = LoadLE<uint32_t>(header + 4);
  const auto size = LoadLE<uint32_t>(header + 8);

  // The whole inner stream is decoded in place, but never into more than the body could expand to: a
  // header that claims gigabytes over a few bytes must cost nothing. Such a body is read as a stream
  // and comes out short.
  const int64_t body = std::max<int64_t>(0, source.Size() - source.Position());
  if (int64_t(size) <= body * kMaxExpansion) {
    std::string& bytes = data_->Bytes();
    try {
      bytes.resize(size);
    } catch (const std::bad_alloc&) {
      throw dux::EInvalidOperation(u"LZMA Error (2)");
    }
    bytes.resize(LzmaDecompressInto(source, bytes.data(), bytes.size(), KeyPreprocessor(keyText)));
  } else {
    LzmaDecompressStream(source, *data_, size, KeyPreprocessor(keyText));
  }
  data_->SetPosition(0);
  const std::string& bytes = data_->Bytes();
  if (bytes.size() != size) throw ESetupPackageReadError();
  if (dux::TDUXHashCRC32::HashOf(bytes.data(), bytes.size()) != checksum) throw ESetupPackageReadError();
  LoadFileTable();
}

void TSetupPackageReader::LoadFileTable() {
  const int64_t size = data_->Size();
  if (size < 4) RaiseReadError();
  data_->Seek(-4, dux::SeekOrigin::End);
  const auto tableSize = ReadLE<int32_t>(*data_);
  if (tableSize < 0 || tableSize > size - 4) RaiseReadError();
  data_->Seek(-(int64_t(tableSize) + 4), dux::SeekOrigin::End);
  fileTable_->LoadFromStream(*data_);
  data_->SetPosition(0);
}

bool TSetupPackageReader::Exists(dux::StringView name) const {
  const TSetupPackageFileTableItem* item;
  return fileTable_->Find(name, item);
}

bool TSetupPackageReader::Extract(dux::StringView name, std::unique_ptr<dux::TDUXMemoryStream>& stream) const {
  std::string_view bytes;
  if (!Find(name, bytes)) return false;
  stream = std::make_unique<dux::TDUXMemoryStream>(std::string(bytes));
  return true;
}

bool TSetupPackageReader::Open(dux::StringView name, std::unique_ptr<dux::TDUXStream>& stream) const {
  std::string_view bytes;
  if (!Find(name, bytes)) return false;
  stream = std::make_unique<dux::TDUXMemoryViewStream>(bytes);
  return true;
}

bool TSetupPackageReader::Find(dux::StringView name, std::string_view& bytes) const {
  const TSetupPackageFileTableItem* item;
  if (!fileTable_->Find(name, item)) return false;
  const std::string& data = data_->Bytes();
  const auto size = int64_t(data.size());
  if (item->Offset < 0 || item->Size < 0 || item->Offset > size || item->Size > size - item->Offset) RaiseReadError();
  bytes = std::string_view(data).substr(size_t(item->Offset), size_t(item->Size));
  return true;
}

}  // namespace setup
