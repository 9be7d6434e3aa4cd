#include "dux/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/zip_writer_time.h"

namespace dux {
namespace {

constexpr size_t kBufferSize = 256 * 1024;
constexpr int kLevel = 6;
constexpr int kMemLevel = 8;
constexpr uint32_t kMax32 = 0xFFFFFFFF;  // also the marker "the value is in the ZIP64 extra field"
constexpr uint16_t kMax16 = 0xFFFF;
constexpr uint16_t kFlagUtf8 = 0x0800;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kVersion = 20, kVersionZip64 = 45;
constexpr uint16_t kMadeBy = 63;  // MS-DOS host (attributes in the low byte), format version 6.3 (UTF-8 names)
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint16_t kZip64Tag = 0x0001, kTimeTag = 0x5455;
constexpr uint8_t kTimeHasMtime = 1;
constexpr uint32_t kLocalSignature = 0x04034b50, kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50, kEnd64Signature = 0x06064b50, kLocator64Signature = 0x07064b50;

void Put8(std::string& out, uint8_t v) { out += char(v); }
void Put16(std::string& out, uint16_t v) { Put8(out, uint8_t(v & 0xFF)), Put8(out, uint8_t(v >> 8)); }
void Put32(std::string& out, uint32_t v) { Put16(out, uint16_t(v & 0xFFFF)), Put16(out, uint16_t(v >> 16)); }
void Put64(std::string& out, uint64_t v) { Put32(out, uint32_t(v & kMax32)), Put32(out, uint32_t(v >> 32)); }
uint32_t Saturated32(int64_t v) { return v >= int64_t(kMax32) ? kMax32 : uint32_t(v); }

// Deflate can grow incompressible data by a few bytes per 16 KiB block, so a size this close to 4 GiB may
// pass it; an unknown size may be anything.
bool MayPass4GiB(int64_t size) { return size < 0 || size + size / 1024 + 1024 >= int64_t(kMax32); }

// The extended-timestamp field holds a signed 32-bit time; out of that range it is left out.
bool FitsTimeExtra(int64_t t) { return t >= INT32_MIN && t <= INT32_MAX; }

// DOS date (high 16 bits) and time (low 16 bits) of local time, within the years 1980 to 2107 it can hold.
uint32_t DosDateTime(int64_t unixSeconds) {
  std::tm t{};
  if (!ZipLocalTime(unixSeconds, t) || t.tm_year < 80) return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00
  if (t.tm_year > 207) return (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);
  const uint32_t date = uint32_t(t.tm_year - 80) << 9 | uint32_t(t.tm_mon + 1) << 5 | uint32_t(t.tm_mday);
  const uint32_t time = uint32_t(t.tm_hour) << 11 | uint32_t(t.tm_min) << 5 | uint32_t(std::min(t.tm_sec, 59) / 2);
  return date << 16 | time;
}

std::string EntryName(StringView name) {
  String slashed(name);
  std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
  std::string utf8 = ToUtf8(slashed);
  if (utf8.empty() || utf8.size() > kMax16)
    throw EInvalidOperation(Format(u"Invalid name of a zip entry: \"%s\"", {String(name)}));
  return utf8;
}

}  // namespace

struct TDUXZipWriter::TEntry {
  std::string name;  // UTF-8
  int64_t modified = 0;
  uint32_t dosDateTime = 0;
  int64_t offset = 0;  // of the local header
  uint32_t crc = 0;
  int64_t size = 0, packed = 0;
  bool zip64 = false;          // both headers carry the sizes in the ZIP64 extra field
  bool headerWritten = false;  // while streaming: the local header is in the target

  // A source that was not expected to reach 4 GiB has no room for larger sizes in its local header.
  void CheckReserved() const {
    if (!zip64 && (size >= int64_t(kMax32) || packed >= int64_t(kMax32)))
      throw EStreamError(
          Format(u"Cannot add \"%s\" to the zip archive: it grew past 4 GiB while it was read", {FromUtf8(name)}));
  }

  void PutTimeExtra(std::string& out) const {
    if (!FitsTimeExtra(modified)) return;
    Put16(out, kTimeTag), Put16(out, 5), Put8(out, kTimeHasMtime), Put32(out, uint32_t(int32_t(modified)));
  }

  // The local header with the CRC-32 and sizes known so far; its length never changes.
  std::string LocalHeader() const {
    std::string extra;
    if (zip64) Put16(extra, kZip64Tag), Put16(extra, 16), Put64(extra, uint64_t(size)), Put64(extra, uint64_t(packed));
    PutTimeExtra(extra);
    std::string h;
    Put32(h, kLocalSignature), Put16(h, zip64 ? kVersionZip64 : kVersion), Put16(h, kFlagUtf8);
    Put16(h, kMethodDeflate), Put32(h, dosDateTime), Put32(h, crc);
    Put32(h, zip64 ? kMax32 : uint32_t(packed)), Put32(h, zip64 ? kMax32 : uint32_t(size));
    Put16(h, uint16_t(name.size())), Put16(h, uint16_t(extra.size()));
    return h + name + extra;
  }

  void PutCentralHeader(std::string& out) const {
    const bool farOffset = offset >= int64_t(kMax32);
    std::string zip64Values;
    if (zip64) Put64(zip64Values, uint64_t(size)), Put64(zip64Values, uint64_t(packed));
    if (farOffset) Put64(zip64Values, uint64_t(offset));
    std::string extra;
    if (!zip64Values.empty()) Put16(extra, kZip64Tag), Put16(extra, uint16_t(zip64Values.size())), extra += zip64Values;
    PutTimeExtra(extra);
    Put32(out, kCentralSignature), Put16(out, kMadeBy), Put16(out, zip64 || farOffset ? kVersionZip64 : kVersion);
    Put16(out, kFlagUtf8), Put16(out, kMethodDeflate), Put32(out, dosDateTime), Put32(out, crc);
    Put32(out, zip64 ? kMax32 : uint32_t(packed)), Put32(out, zip64 ? kMax32 : uint32_t(size));
    Put16(out, uint16_t(name.size())), Put16(out, uint16_t(extra.size()));
    Put16(out, 0), Put16(out, 0), Put16(out, 0);  // comment length, first disk, internal attributes
    Put32(out, kAttributeArchive), Put32(out, Saturated32(offset));
    out += name, out += extra;
  }
};

// One zlib deflate state, reset for each entry rather than set up anew.
class TDUXZipWriter::TDeflater {
 public:
  TDeflater() {
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  }
  ~TDeflater() { deflateEnd(&z); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  z_stream z{};
};

TDUXZipWriter::TDUXZipWriter(const String& fileName)
    : file_(std::make_unique<TDUXFileStream>(fileName, FileMode::Create, FileShare::DenyWrite)),
      target_(*file_),
      position_(0),
      deflater_(std::make_unique<TDeflater>()),
      in_(kBufferSize),
      out_(kBufferSize) {}

TDUXZipWriter::TDUXZipWriter(TDUXStream& target)
    : target_(target),
      position_(target.Position()),
      deflater_(std::make_unique<TDeflater>()),
      in_(kBufferSize),
      out_(kBufferSize) {}

TDUXZipWriter::~TDUXZipWriter() = default;

int32_t TDUXZipWriter::Count() const { return int32_t(entries_.size()); }

void TDUXZipWriter::CheckOpen() const {
  if (state_ == TState::Closed) throw EInvalidOperation(u"The zip archive is already closed");
  if (state_ == TState::Broken) throw EInvalidOperation(u"The zip archive cannot be continued after an error");
}

// Each operation marks the writer broken while it runs; only one that completes reopens it. Nothing is
// caught on the way out, so the system's error code is still the failing call's when the caller sees it.
void TDUXZipWriter::AddFile(const String& fileName, StringView name, const TZipProgress& progress) {
  CheckOpen();
  state_ = TState::Broken;
  TDUXFileStream source(fileName, FileMode::OpenRead, FileShare::DenyNone);
  AddEntry(source, name, FileModifiedTime(fileName), progress);
  state_ = TState::Open;
}

void TDUXZipWriter::AddStream(TDUXStream& source, StringView name, int64_t modified, const TZipProgress& progress) {
  CheckOpen();
  state_ = TState::Broken;
  AddEntry(source, name, modified, progress);
  state_ = TState::Open;
}

void TDUXZipWriter::Close() {
  if (state_ == TState::Closed) return;
  CheckOpen();
  state_ = TState::Broken;
  WriteCentralDirectory();
  file_.reset();
  state_ = TState::Closed;
}

void TDUXZipWriter::AddEntry(TDUXStream& source, StringView name, int64_t modified, const TZipProgress& progress) {
  TEntry entry;
  entry.name = EntryName(name);
  entry.modified = modified;
  entry.dosDateTime = DosDateTime(modified);
  entry.offset = position_;
  const int64_t size = source.Size();
  const int64_t total = size < 0 ? -1 : std::max<int64_t>(size - source.Position(), 0);
  entry.zip64 = MayPass4GiB(total);
  StreamEntry(source, entry, total, progress);
  entries_.push_back(std::move(entry));
}

void TDUXZipWriter::Write(const void* data, size_t size) {
  target_.WriteBuffer(data, size);
  position_ += int64_t(size);
}

// Deflates the source through out_, written each time it fills and once more at the end.
void TDUXZipWriter::StreamEntry(TDUXStream& source, TEntry& entry, int64_t total, const TZipProgress& progress) {
  z_stream& z = deflater_->z;
  if (deflateReset(&z) != Z_OK) throw EInvalidOperation(u"Zip compression error");
  z.next_out = out_.data();
  z.avail_out = uInt(out_.size());
  for (bool finished = false; !finished;) {
    const size_t n = source.Read(in_.data(), in_.size());
    // The file stream reports a read error as the end: a source shorter than its size raises at once,
    // while the system's error code still says why.
    if (n == 0 && total >= 0 && entry.size < total) throw EReadError(u"Stream read error");
    entry.crc = uint32_t(crc32(entry.crc, in_.data(), uInt(n)));
    entry.size += int64_t(n);
    entry.CheckReserved();
    z.next_in = in_.data();
    z.avail_in = uInt(n);
    const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      const int result = deflate(&z, flush);
      if (result == Z_STREAM_ERROR) throw EInvalidOperation(u"Zip compression error");
      const bool full = z.avail_out == 0;
      if (full) WriteFullBuffer(entry);
      if (result == Z_STREAM_END) {
        finished = true;
        break;
      }
      if (!full && flush == Z_NO_FLUSH) break;  // all input taken
    }
    if (n != 0 && progress) progress(entry.size, total);
  }
  FinishEntry(entry, out_.size() - z.avail_out);
}

// The entry's first full buffer goes after its local header with the values so far, rewritten at the end.
void TDUXZipWriter::WriteFullBuffer(TEntry& entry) {
  entry.packed += int64_t(out_.size());
  entry.CheckReserved();
  if (!entry.headerWritten) {
    const std::string placeholder = entry.LocalHeader();
    Write(placeholder.data(), placeholder.size());
    entry.headerWritten = true;
  }
  Write(out_.data(), out_.size());
  deflater_->z.next_out = out_.data();
  deflater_->z.avail_out = uInt(out_.size());
}

// The rest of the data and the complete local header: an entry that never filled out_ (most files) is
// written in one go, a larger one gets its header rewritten in place.
void TDUXZipWriter::FinishEntry(TEntry& entry, size_t rest) {
  entry.packed += int64_t(rest);
  entry.CheckReserved();
  const std::string header = entry.LocalHeader();
  if (!entry.headerWritten) Write(header.data(), header.size());
  Write(out_.data(), rest);
  if (!entry.headerWritten) return;
  target_.Seek(entry.offset, SeekOrigin::Begin);
  target_.WriteBuffer(header.data(), header.size());
  target_.Seek(position_, SeekOrigin::Begin);
}

void TDUXZipWriter::WriteCentralDirectory() {
  const int64_t start = position_;
  std::string chunk;
  for (const TEntry& entry : entries_) {
    entry.PutCentralHeader(chunk);
    if (chunk.size() >= kBufferSize) Write(chunk.data(), chunk.size()), chunk.clear();
  }
  Write(chunk.data(), chunk.size());
  const int64_t directorySize = position_ - start;
  const uint64_t count = entries_.size();

  std::string end;
  if (count >= kMax16 || start >= int64_t(kMax32) || directorySize >= int64_t(kMax32)) {
    const int64_t record = position_;
    Put32(end, kEnd64Signature), Put64(end, 44), Put16(end, kMadeBy), Put16(end, kVersionZip64);
    Put32(end, 0), Put32(end, 0);  // this disk, the directory's disk
    Put64(end, count), Put64(end, count), Put64(end, uint64_t(directorySize)), Put64(end, uint64_t(start));
    Put32(end, kLocator64Signature), Put32(end, 0), Put64(end, uint64_t(record)), Put32(end, 1);
  }
  const uint16_t count16 = uint16_t(std::min<uint64_t>(count, kMax16));
  Put32(end, kEndSignature), Put16(end, 0), Put16(end, 0), Put16(end, count16), Put16(end, count16);
  Put32(end, Saturated32(directorySize)), Put32(end, Saturated32(start)), Put16(end, 0);
  Write(end.data(), end.size());
}

}  // namespace dux
