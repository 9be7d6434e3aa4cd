#include "dux/zip_writer.h"

#include <gtest/gtest.h>

#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "dux/memory_stream.h"
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

namespace dux {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kNoTime = INT64_MIN;
constexpr int64_t kBlock = 1 << 20;

// Every archive is checked by two readers that share nothing with the writer: Info-ZIP's `unzip -t` and
// Python's zipfile. The manifest holds a line per expected entry, in order: name, size, content ("hex:..",
// "file:PATH" or "pattern", see TPatternStream) and the Unix mtime ("-" when not checked).
constexpr const char* kChecker = R"py(
import struct, sys, time, zipfile

def dos_time(t):
    lt = time.localtime(t)
    if lt.tm_year < 1980:
        return (1980, 1, 1, 0, 0, 0)
    return (lt.tm_year, lt.tm_mon, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec // 2 * 2)

def unix_time(extra):
    i = 0
    while i + 4 <= len(extra):
        tag, n = struct.unpack('<HH', extra[i:i + 4])
        if tag == 0x5455 and n >= 5 and extra[i + 4] & 1:
            return struct.unpack('<i', extra[i + 5:i + 9])[0]
        i += 4 + n
    return None

def same_content(z, info, content):
    if content == 'pattern':
        with z.open(info) as f:
            block = 0
            while chunk := f.read(1 << 20):
                if chunk != bytes([block % 251]) * len(chunk):
                    return False
                block += 1
        return True
    if content.startswith('hex:'):
        return z.read(info) == bytes.fromhex(content[4:])
    with open(content[5:], 'rb') as f:
        return z.read(info) == f.read()

rows = [line.rstrip('\n').split('\t') for line in open(sys.argv[2], encoding='utf-8')]
with zipfile.ZipFile(sys.argv[1]) as z:
    infos = z.infolist()
    names = [i.filename for i in infos]
    if names != [r[0] for r in rows]:
        sys.exit('names differ: %r' % names[:20])
    if not any(r[2] == 'pattern' for r in rows) and z.testzip() is not None:
        sys.exit('bad CRC: %s' % z.testzip())
    for info, (name, size, content, mtime) in zip(infos, rows):
        if not info.flag_bits & 0x800 or info.compress_type != zipfile.ZIP_DEFLATED:
            sys.exit('%s: flags %x, method %d' % (name, info.flag_bits, info.compress_type))
        if info.file_size != int(size) or not same_content(z, info, content):
            sys.exit('%s: size %d or content differs' % (name, info.file_size))
        if mtime != '-' and (unix_time(info.extra) != int(mtime) or info.date_time != dos_time(int(mtime))):
            sys.exit('%s: times %r %r' % (name, unix_time(info.extra), info.date_time))
)py";

struct TExpected {
  std::string name;  // UTF-8, with '/'
  std::string bytes;
  int64_t patternSize = -1;  // when set, the content is a TPatternStream of this size
  int64_t mtime = kNoTime;
};

// A fresh folder below the temporary folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() : root_(fs::temp_directory_path() / ("dux_zip_" + std::to_string(std::random_device{}()))) {
    fs::create_directories(root_);
  }
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  fs::path Path(const fs::path& relative) const { return root_ / relative; }

 private:
  fs::path root_;
};

[[maybe_unused]] std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

[[maybe_unused]] std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) hex += digits[c >> 4], hex += digits[c & 15];
  return hex;
}

std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

[[maybe_unused]] void ExpectReadable(const fs::path& archive, const std::vector<TExpected>& entries) {
  const fs::path work = archive.parent_path() / "check";
  fs::create_directories(work);
  std::ofstream manifest(work / "manifest.tsv", std::ios::binary);
  for (size_t i = 0; i < entries.size(); ++i) {
    const TExpected& e = entries[i];
    std::string content = "pattern";
    if (e.patternSize < 0 && e.bytes.size() <= 4096) content = "hex:" + Hex(e.bytes);
    if (e.patternSize < 0 && e.bytes.size() > 4096) {
      const fs::path file = work / std::to_string(i);
      std::ofstream(file, std::ios::binary) << e.bytes;
      content = "file:" + file.string();
    }
    manifest << e.name << '\t' << (e.patternSize < 0 ? int64_t(e.bytes.size()) : e.patternSize) << '\t' << content
             << '\t' << (e.mtime == kNoTime ? std::string("-") : std::to_string(e.mtime)) << '\n';
  }
  manifest.close();
  std::ofstream(work / "check.py") << kChecker;
  const std::string log = (work / "log.txt").string();
  const std::string unzip = "unzip -tq '" + archive.string() + "' >'" + log + "' 2>&1";
  EXPECT_EQ(std::system(unzip.c_str()), 0) << ReadText(log);
  const std::string python = "python3 '" + (work / "check.py").string() + "' '" + archive.string() + "' '" +
                             (work / "manifest.tsv").string() + "' >'" + log + "' 2>&1";
  EXPECT_EQ(std::system(python.c_str()), 0) << ReadText(log);
}

// `size` bytes where block b of 1 MiB repeats the byte b % 251: a lost or repeated block shows, and the
// whole deflates about 1000:1, so gigabytes cost no disk. It may report another size than it yields.
class TPatternStream : public TDUXStream {
 public:
  TPatternStream(int64_t size, int64_t reported) : size_(size), reported_(reported) {}
  size_t Read(void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count && position_ < size_) {
      const int64_t run = std::min({int64_t(count - done), size_ - position_, kBlock - position_ % kBlock});
      std::memset(static_cast<char*>(buffer) + done, int(position_ / kBlock % 251), size_t(run));
      done += size_t(run), position_ += run;
    }
    return done;
  }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    if (origin != SeekOrigin::Current || offset != 0) throw EStreamError(u"The pattern only streams forward");
    return position_;
  }
  void SetSize(int64_t) override {}
  int64_t Size() override { return reported_; }

 private:
  int64_t size_, reported_, position_ = 0;
};

#ifdef _WIN32
constexpr uint32_t kDiskFull = ERROR_DISK_FULL;
void SetDiskFullError() { SetLastError(ERROR_DISK_FULL); }
#else
constexpr uint32_t kDiskFull = ENOSPC;
void SetDiskFullError() { errno = ENOSPC; }
#endif

// A target that cannot grow past `capacity` bytes and then reports the disk full, as a file would.
class TFullStream : public TDUXMemoryStream {
 public:
  explicit TFullStream(int64_t capacity) : capacity_(capacity) {}
  size_t Write(const void* buffer, size_t count) override {
    const size_t n = size_t(std::clamp<int64_t>(capacity_ - Position(), 0, int64_t(count)));
    TDUXMemoryStream::Write(buffer, n);
    if (n < count) SetDiskFullError();
    return n;
  }

 private:
  int64_t capacity_;
};

// A signature with the 22 bytes of a whole end record behind it, as a reader looks for it.
bool HasEndRecord(const std::string& bytes) {
  const size_t at = bytes.rfind(std::string("PK\5\6", 4));
  return at != std::string::npos && bytes.size() - at >= 22;
}

// Local times are checked in a zone three hours east of UTC, so that a UTC time in the DOS fields shows.
class ZipWriter : public ::testing::Test {
#ifndef _WIN32
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
    setenv("TZ", "VRN-3", 1);
    tzset();
  }
  void TearDown() override {
    if (savedTz_)
      setenv("TZ", savedTz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> savedTz_;
#endif
};

void SetModified(const fs::path& file, int64_t unixSeconds) {
  using namespace std::chrono;
  fs::last_write_time(file, file_clock::from_sys(sys_seconds(seconds(unixSeconds))));
}

// The Windows twin counts from 1601 in 100 ns; under Wine this is its only check that needs no reader.
TEST_F(ZipWriter, FileModifiedTimeIsUnixSeconds) {
  ScratchFolder scratch;
  const fs::path file = scratch.Path("f.txt");
  std::ofstream(file) << "x";
  for (int64_t t : {int64_t(0), int64_t(100000000), int64_t(1700000001), int64_t(4102444800)}) {
    SetModified(file, t);
    EXPECT_EQ(FileModifiedTime(file.u16string()), t);
  }
}

// The outside readers (unzip, python3) are Linux programs, and the 4 GiB streams take minutes under Wine:
// these run natively only (the writer is portable; its Windows twin of the times is checked above).
#ifndef _WIN32
TEST_F(ZipWriter, FilesOfAFolderTreeReadBack) {
  ScratchFolder scratch;
  struct Case {
    const char16_t* name;  // as the installer passes it
    std::string expectedName;
    std::string bytes;
    int64_t mtime;
  };
  const Case cases[] = {
      {u"empty.txt", "empty.txt", "", 1700000000},
      {u"readme.txt", "readme.txt", "VORN media player\r\n" + std::string(2000, 'x'), 1700000001},  // odd second
      {u"Skins\\Dark\\main.ini", "Skins/Dark/main.ini", "[Skin]\r\nName=Dark\r\n", 1234567890},
      {u"Sub\\Daten\\Größe.ini", "Sub/Daten/Größe.ini", "[Größe]\r\nÜber=1\r\n", 100000000},  // before 1980
      {u"Плеер/скин.xml", "Плеер/скин.xml", "<скин/>", 1600000000},
      {u"media\\clip.bin", "media/clip.bin", RandomBytes(700 * 1024, 1), 1500000000},  // incompressible
  };
  const fs::path archive = scratch.Path("backup.zip");
  TDUXZipWriter zip(archive.u16string());
  std::vector<TExpected> expected;
  for (const Case& c : cases) {
    const fs::path file = scratch.Path("src") / fs::path(c.expectedName);  // UTF-8 natively
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << c.bytes;
    SetModified(file, c.mtime);
    zip.AddFile(file.u16string(), c.name);
    expected.push_back({c.expectedName, c.bytes, -1, c.mtime});
  }
  EXPECT_EQ(zip.Count(), int32_t(std::size(cases)));
  zip.Close();
  zip.Close();  // a second Close leaves the archive as it is
  ExpectReadable(archive, expected);
}

TEST_F(ZipWriter, StreamFromItsPositionInManyBuffersWithProgress) {
  ScratchFolder scratch;
  const std::string bytes = RandomBytes(1300 * 1024 + 17, 2);
  const int64_t skipped = 1000;
  TDUXMemoryStream source(bytes);
  source.SetPosition(skipped);
  std::vector<std::pair<int64_t, int64_t>> calls;
  const fs::path archive = scratch.Path("stream.zip");
  TDUXZipWriter zip(archive.u16string());
  zip.AddStream(source, u"data\\long.bin", 1650000000,
                [&](int64_t done, int64_t total) { calls.emplace_back(done, total); });
  zip.Close();

  ASSERT_GT(calls.size(), 1u);
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].second, int64_t(bytes.size()) - skipped);
    if (i > 0) {
      EXPECT_GT(calls[i].first, calls[i - 1].first);
    }
  }
  EXPECT_EQ(calls.back().first, calls.back().second);
  ExpectReadable(archive, {{"data/long.bin", bytes.substr(skipped), -1, 1650000000}});
}

TEST_F(ZipWriter, MoreThan65535EntriesUseTheZip64EndRecord) {
  ScratchFolder scratch;
  const int count = 70000;
  const fs::path archive = scratch.Path("many.zip");
  TDUXZipWriter zip(archive.u16string());
  std::vector<TExpected> expected;
  for (int i = 0; i < count; ++i) {
    const std::string name = "d" + std::to_string(i / 1000) + "/f" + std::to_string(i) + ".txt";
    const std::string bytes = "entry " + std::to_string(i);
    TDUXMemoryStream source(bytes);
    zip.AddStream(source, FromUtf8(name), 1700000000 + i);
    expected.push_back({name, bytes, -1, i % 997 == 0 ? 1700000000 + i : kNoTime});
  }
  EXPECT_EQ(zip.Count(), count);
  zip.Close();
  ExpectReadable(archive, expected);
}

// The archive starts 4.5 GiB into a sparse file, so every offset needs ZIP64 while little is written.
TEST_F(ZipWriter, OffsetsPast4GiBUseZip64) {
  ScratchFolder scratch;
  const fs::path archive = scratch.Path("far.zip");
  {
    TDUXFileStream file(archive.u16string(), FileMode::Create);
    file.Seek(int64_t(9) << 29, SeekOrigin::Begin);
    TDUXZipWriter zip(file);
    for (const char16_t* name : {u"a.txt", u"b\\c.txt"}) {
      TDUXMemoryStream source(std::string("far away"));
      zip.AddStream(source, name, 1700000000);
    }
    zip.Close();
  }
  ExpectReadable(archive, {{"a.txt", "far away", -1, 1700000000}, {"b/c.txt", "far away", -1, 1700000000}});
}

TEST_F(ZipWriter, EntryOver4GiBUsesZip64SizesLarge) {
  ScratchFolder scratch;
  const int64_t size = (int64_t(41) << 30) / 10;  // 4.1 GiB
  const fs::path archive = scratch.Path("large.zip");
  TDUXZipWriter zip(archive.u16string());
  TPatternStream large(size, size);
  zip.AddStream(large, u"large.bin", 1700000000);
  TDUXMemoryStream small(std::string("after the large one"));
  zip.AddStream(small, u"small.txt", 1700000000);
  zip.Close();
  EXPECT_LT(fs::file_size(archive), uint64_t(64) << 20);
  ExpectReadable(archive, {{"large.bin", "", size, 1700000000}, {"small.txt", "after the large one", -1, kNoTime}});
}

// A source that said it was small and then passed 4 GiB has no room for its sizes in the local header.
TEST_F(ZipWriter, SourceGrowingPast4GiBIsRefusedLarge) {
  const int64_t size = (int64_t(41) << 30) / 10;
  TDUXMemoryStream target;
  TDUXZipWriter zip(target);
  TPatternStream growing(size, kBlock);
  try {
    zip.AddStream(growing, u"grown.log", 1700000000);
    FAIL() << "no error";
  } catch (const EStreamError& e) {
    EXPECT_NE(e.Message().find(u"grown.log"), String::npos) << e.what();
  }
  EXPECT_THROW(zip.Close(), EInvalidOperation);
  EXPECT_FALSE(HasEndRecord(target.Bytes()));
}
#endif  // _WIN32

void WriteSample(TDUXZipWriter& zip, const std::string& large) {
  TDUXMemoryStream first(large), second(std::string("small text"));
  zip.AddStream(first, u"first.bin", 1700000000);
  zip.AddStream(second, u"second.txt", 1700000000);
  zip.Close();
}

// A full disk at any point raises, keeps the system's error code for the caller's message, and leaves a
// writer that refuses to go on: nothing can give the cut-off archive an end record.
TEST_F(ZipWriter, FullDiskSpendsTheWriter) {
  const std::string large = RandomBytes(600 * 1024, 3);
  TDUXMemoryStream complete;
  {
    TDUXZipWriter zip(complete);
    WriteSample(zip, large);
  }
  const int64_t full = complete.Size();
  struct Case {
    const char* where;
    int64_t capacity;
  };
  const Case cases[] = {
      {"first local header", 10},
      {"first entry's data", full / 2},
      {"central directory", full - 60},
      {"end record", full - 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TFullStream target(c.capacity);
    TDUXZipWriter zip(target);
    bool raised = false;
    try {
      WriteSample(zip, large);
    } catch (const EWriteError& e) {
      raised = true;
      // The system's code travels with the exception: the thread's last error does not survive the
      // unwinding (the mingw runtime clears it on a process's first exception).
      EXPECT_EQ(e.SystemCode(), kDiskFull);
    }
    EXPECT_TRUE(raised);
    const std::string written = target.Bytes();
    TDUXMemoryStream more(std::string("more"));
    EXPECT_THROW(zip.AddStream(more, u"more.txt", 0), EInvalidOperation);
    EXPECT_THROW(zip.Close(), EInvalidOperation);
    EXPECT_EQ(target.Bytes(), written);
    EXPECT_FALSE(HasEndRecord(written));
  }
}

// A source that stops the entry half-way leaves the writer spent as a full disk does.
TEST_F(ZipWriter, FailingSourceSpendsTheWriter) {
  struct Cancelled {};
  const std::function<void(TDUXZipWriter&)> failures[] = {
      [](TDUXZipWriter& zip) {  // the progress callback cancels
        TDUXMemoryStream source(RandomBytes(1024 * 1024, 4));
        int calls = 0;
        auto cancelSecond = [&](int64_t, int64_t) {
          if (++calls == 2) throw Cancelled();
        };
        EXPECT_THROW(zip.AddStream(source, u"big.bin", 0, cancelSecond), Cancelled);
        EXPECT_EQ(calls, 2);
      },
      [](TDUXZipWriter& zip) {  // the source ends before its size, as a file stream reports a read error
        TPatternStream source(3 * kBlock, 5 * kBlock);
        EXPECT_THROW(zip.AddStream(source, u"short.bin", 0), EReadError);
      },
  };
  for (const auto& fail : failures) {
    TDUXMemoryStream target, first(std::string("complete"));
    TDUXZipWriter zip(target);
    zip.AddStream(first, u"first.txt", 0);
    fail(zip);
    EXPECT_EQ(zip.Count(), 1);
    EXPECT_THROW(zip.Close(), EInvalidOperation);
    EXPECT_FALSE(HasEndRecord(target.Bytes()));
  }
}

TEST_F(ZipWriter, MissingSourceFileIsNamed) {
  ScratchFolder scratch;
  const String missing = scratch.Path("missing.dll").u16string();
  TDUXMemoryStream target;
  TDUXZipWriter zip(target);
  for (auto call : {+[](TDUXZipWriter&z, const String&f) { z.AddFile(f, u"missing.dll"); },
                    +[](TDUXZipWriter&, const String&f) { FileModifiedTime(f); }}) {
    try {
      call(zip, missing);
      ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
      EXPECT_NE(e.Message().find(missing), String::npos) << e.what();
    }
  }
  EXPECT_THROW(zip.Close(), EInvalidOperation);
}

}  // namespace
}  // namespace dux
