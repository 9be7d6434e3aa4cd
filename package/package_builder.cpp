/*
 * Builds a package in memory and writes it out. Add appends each stream's bytes to the inner
 * stream and records an entry for them. Commit appends the serialised table and its length for the
 * moment, writes the 12-byte header with the CRC and size of the whole inner stream, and
 * compresses that stream with the key. It then cuts the inner stream back to the files' bytes, so
 * Add and Commit can be called again.
 */
#include <cstdint>
#include <limits>

#include "dux/crc32.h"
#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "package/little_endian.h"
#include "package/lzma_stream.h"
#include "package/package.h"
#include "package/progress_stream.h"

namespace setup {

TSetupPackageBuilder::TSetupPackageBuilder(dux::String keyText) : keyText_(std::move(keyText)) {}

void TSetupPackageBuilder::Add(dux::TDUXStream& stream, dux::StringView name) {
  if (name.size() > kMaxPackageNameLength)
    throw dux::EInvalidOperation(u"Package entry name is longer than 65535 characters");
  const int64_t size = stream.Size();
  const int64_t offset = data_->Seek(0, dux::SeekOrigin::End);
  try {
    data_->CopyFrom(stream, size);
  } catch (...) {
    // Drops whatever the failed copy wrote, so the next file's offset starts right after the last
    // recorded entry.
    data_->SetSize(offset);
    throw;
  }
  TSetupPackageFileTableItem& item = fileTable_->Add();
  item.Offset = offset;
  item.Size = size;
  item.Name = dux::String(name);
}

void TSetupPackageBuilder::Commit(const dux::String& fileName, int32_t level, const TPackageProgress& progress) {
  auto file = std::make_unique<dux::TDUXFileStream>(fileName, dux::FileMode::Create, dux::FileShare::Exclusive);
  try {
    Commit(*file, level, progress);
  } catch (...) {
    // The file was opened with exclusive sharing, so the handle is closed before the file is
    // removed.
    file.reset();
    dux::RemoveFile(fileName);
    throw;
  }
}

void TSetupPackageBuilder::Commit(dux::TDUXStream& dest, int32_t level, const TPackageProgress& progress) {
  dux::TDUXMemoryStream table;
  fileTable_->SaveToStream(table);
  const int64_t contentsEnd = data_->Size();
  const int64_t tableSize = table.Size();
  // The trailing length is a signed 32-bit value and the header's size field an unsigned 32-bit
  // value. An empty package gives 0 + 4 + 4 = 8 bytes.
  if (tableSize > std::numeric_limits<int32_t>::max() ||
      contentsEnd + tableSize + 4 > std::numeric_limits<uint32_t>::max())
    throw dux::EInvalidOperation(u"Package is too large: its contents and file table must stay below 4 GiB");

  // The table goes behind the contents only for this commit, so that the builder can take more files.
  try {
    data_->Seek(0, dux::SeekOrigin::End);
    data_->WriteBytes(table.Bytes());
    WriteLE(*data_, int32_t(tableSize));

    const std::string& bytes = data_->Bytes();
    uint8_t header[12] = {'I', 'P', 'K', '5'};
    StoreLE(header + 4, dux::TDUXHashCRC32::HashOf(bytes.data(), bytes.size()));
    StoreLE(header + 8, uint32_t(bytes.size()));
    dest.WriteBuffer(header, sizeof header);

    // Compression reads from the current position, which the appends above left at the end.
    data_->SetPosition(0);
    if (progress) {
      TProgressStream source(*data_, progress);
      LzmaCompressStream(source, dest, level, KeyPreprocessor(keyText_));
    } else {
      LzmaCompressStream(*data_, dest, level, KeyPreprocessor(keyText_));
    }
  } catch (...) {
    // Whether the commit fails or succeeds, the table and its length are cut off again, so the
    // builder keeps only the files' bytes.
    data_->SetSize(contentsEnd);
    throw;
  }
  data_->SetSize(contentsEnd);
}

}  // namespace setup
