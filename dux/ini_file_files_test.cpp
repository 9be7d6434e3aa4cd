// File-level behaviour of the INI document; runs natively and under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "dux/ini_file.h"

namespace dux {
namespace {

namespace fs = std::filesystem;

class IniFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // A random folder name keeps separate runs from sharing files.
    dir_ = fs::temp_directory_path() / ("vorn_ini_" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Errors are ignored so that cleanup cannot fail a test.
    fs::remove_all(dir_, ignored);
  }
  // make_preferred turns the separators into the platform's own before the conversion to String.
  String Path(const std::string& name) const { return (dir_ / name).make_preferred().u16string(); }

  static void WriteBytes(const String& path, std::string_view bytes) {
    TDUXFileStream(path, FileMode::Create).WriteBytes(bytes);
  }
  static std::string ReadBytes(const String& path) { return TDUXFileStream(path, FileMode::OpenRead).ReadToEnd(); }

  fs::path dir_;
};

TEST_F(IniFiles, FilesKeepTheirEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string saved;
  } cases[] = {
      {"ansi", "[S]\r\nk=\xE4\x80", "[S]\r\nk=\xE4\x80\r\nn=1\r\n\r\n"},
      {"utf-8", "\xEF\xBB\xBF[S]\nk=\xC3\xA4", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA4\r\nn=1\r\n\r\n"},
      {"utf-16 be", "\xFE\xFF" + EncodeUtf16BE(u"[S]\nk=\u00e4"),
       "\xFE\xFF" + EncodeUtf16BE(u"[S]\r\nk=\u00e4\r\nn=1\r\n\r\n")},
  };
  // Each case writes raw bytes, adds one key and expects the same encoding back, with CR LF line
  // ends, the new line after the old one and the closing empty line.
  for (const Case& c : cases) {
    const String path = Path(std::string(c.name) + ".ini");
    WriteBytes(path, c.bytes);
    TDUXIniFile ini(path);
    // Loading alone is not a change.
    EXPECT_FALSE(ini.Modified()) << c.name;
    ini.WriteInteger(u"S", u"n", 1);
    EXPECT_TRUE(ini.UpdateFile()) << c.name;
    EXPECT_FALSE(ini.Modified()) << c.name;
    EXPECT_EQ(ReadBytes(path), c.saved) << c.name;
  }
}

TEST_F(IniFiles, NewDocumentIsWrittenAsUtf16WithMark) {
  const String path = Path("new.ini");
  TDUXIniFile ini(path);
  // An unmodified document writes nothing, so no file appears.
  EXPECT_TRUE(ini.UpdateFile());  // not modified: nothing to write
  EXPECT_FALSE(FileExists(path));
  ini.WriteString(u"S", u"k", u"v");
  EXPECT_TRUE(ini.UpdateFile());
  // The expected bytes are the UTF-16 LE mark, then each character followed by a zero byte; the
  // length is given because the literal contains zero bytes.
  EXPECT_EQ(ReadBytes(path), std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0\r\0\n\0", 26));
}

TEST_F(IniFiles, AnsiFileThatCannotHoldANewValueBecomesUtf16) {
  const String path = Path("ansi.ini");
  WriteBytes(path, "[S]\r\nk=v");
  TDUXIniFile ini(path);
  // A value outside the ANSI code page forces the switch to UTF-16 LE on save.
  ini.WriteString(u"S", u"path", u"C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b");
  EXPECT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ini.Encoding(), TDUXEncoding::Utf16LE);
  TDUXIniFile reloaded(path);
  EXPECT_EQ(reloaded.ReadString(u"S", u"path", u""), u"C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b");
}

TEST_F(IniFiles, MissingFileGivesAnEmptyUnmodifiedDocument) {
  TDUXIniFile ini;
  ini.WriteString(u"S", u"k", u"v");
  // The encoding set before loading survives a load that opens nothing, because only reading a
  // stream replaces it.
  ini.SetEncoding(TDUXEncoding::Utf8);
  ini.LoadFromFile(Path("missing.ini"));
  EXPECT_TRUE(ini.IsEmpty());
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(ini.Encoding(), TDUXEncoding::Utf8);
  // A folder cannot be opened as a file, so it loads like a missing file.
  ini.LoadFromFile(dir_.u16string());  // a folder
  EXPECT_TRUE(ini.IsEmpty());
}

TEST_F(IniFiles, SaveReplacesAReadOnlyFile) {
  const String path = Path("readonly.ini");
  WriteBytes(path, "[Old]\r\nk=v\r\n");
  ASSERT_TRUE(SetFileReadOnly(path));
  TDUXIniFile ini;
  ini.WriteString(u"S", u"k", u"new");
  // SaveToFile clears the read-only attribute first, so the file can be replaced and the attribute
  // is gone afterwards.
  EXPECT_TRUE(ini.SaveToFile(path, TDUXEncoding::Ansi));
  EXPECT_FALSE(IsFileReadOnly(path));
  EXPECT_EQ(ReadBytes(path), "[S]\r\nk=new\r\n\r\n");
}

TEST_F(IniFiles, FileThatCannotBeCreatedReportsFalse) {
  // The folder is never created, so the file cannot be created either.
  TDUXIniFile ini(Path("no-such-folder") + u"/x.ini");
  ini.WriteString(u"S", u"k", u"v");
  EXPECT_FALSE(ini.UpdateFile());
  // A failed write leaves Modified set.
  EXPECT_TRUE(ini.Modified());
  // A folder path cannot be created as a file, which gives false instead of an exception.
  EXPECT_FALSE(ini.SaveToFile(dir_.u16string()));
}

TEST_F(IniFiles, LongPaths) {
  fs::path folder = dir_;
  while (folder.native().size() < 300) folder /= std::string(60, 'd');
#ifdef _WIN32
  // The run time's own folder creation stops at MAX_PATH; the prefixed form does not.
  fs::create_directories(fs::path(L"\\\\?\\" + folder.make_preferred().wstring()));
#else
  // Outside Windows the long folder is created directly.
  fs::create_directories(folder);
#endif
  const String path = (folder / "settings.ini").make_preferred().u16string();
  // Confirms that the path really exceeds MAX_PATH, 260 characters.
  ASSERT_GE(path.size(), 260u);
  TDUXIniFile ini(path);
  ini.WriteString(u"S", u"k", u"long");
  ASSERT_TRUE(ini.UpdateFile());
  // The second save must replace a read-only file at a long path.
  ASSERT_TRUE(SetFileReadOnly(path));
  ini.WriteString(u"S", u"k", u"longer");
  EXPECT_TRUE(ini.UpdateFile());
  TDUXIniFile reloaded(path);
  EXPECT_EQ(reloaded.ReadString(u"S", u"k", u""), u"longer");
  RemoveFile(path);
}

TEST_F(IniFiles, SharedAndExclusiveAccess) {
  const String path = Path("held.ini");
  WriteBytes(path, "[S]\r\nk=v\r\n");
  struct Case {
    const char* name;
    FileMode mode;
    FileShare share;
    bool readable;
  } cases[] = {
      {"held for writing, shared", FileMode::OpenReadWrite, FileShare::DenyNone, true},
      {"held for reading, deny write", FileMode::OpenRead, FileShare::DenyWrite, true},
#ifdef _WIN32  // share modes exist only on Windows
      {"held exclusively", FileMode::OpenReadWrite, FileShare::Exclusive, false},
#endif
  };
  for (const Case& c : cases) {
    // The holder keeps the file open with the case's mode and sharing while the document loads.
    TDUXFileStream holder(path, c.mode, c.share);
    TDUXIniFile ini(path);
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"-"), c.readable ? u"v" : u"-") << c.name;
    // Whether or not the file could be read, loading leaves the document unmodified.
    EXPECT_FALSE(ini.Modified()) << c.name;
  }
#ifdef _WIN32
  // A reader that denies all sharing blocks the create, so saving reports false.
  TDUXFileStream holder(path, FileMode::OpenRead, FileShare::Exclusive);
  TDUXIniFile ini;
  ini.WriteString(u"S", u"k", u"w");
  EXPECT_FALSE(ini.SaveToFile(path));
#endif
}

TEST_F(IniFiles, AutoSaveOnDestruction) {
  const String path = Path("auto.ini");
  {
    TDUXIniFile ini(path, true);
    ini.WriteString(u"S", u"k", u"saved");
  }
  EXPECT_EQ(TDUXIniFile(path).ReadString(u"S", u"k", u""), u"saved");
  {
    // Removing the file while the document lives shows that the destructor writes nothing when
    // unmodified.
    TDUXIniFile untouched(path, true);  // not modified: the file is not rewritten
    RemoveFile(path);
  }
  EXPECT_FALSE(FileExists(path));
  {
    // The save fails in the destructor, and the failure is swallowed.
    TDUXIniFile failing(Path("no-such-folder") + u"/auto.ini", true);
    failing.WriteString(u"S", u"k", u"v");
  }  // cannot be saved: nothing escapes the destructor
}

TEST_F(IniFiles, MergeFromAFile) {
  const String path = Path("merge.ini");
  WriteBytes(path, "[A]\r\nk=file\r\nn=2\r\n[B]\r\nb=1\r\n");
  TDUXIniFile ini;
  ini.WriteString(u"A", u"k", u"mine");
  ini.Merge(path, false);
  // Without overwrite the existing key keeps its value, while new keys and the new section arrive
  // from the file.
  EXPECT_EQ(ini.ReadString(u"A", u"k", u""), u"mine");
  EXPECT_EQ(ini.ReadInteger(u"A", u"n", 0), 2);
  EXPECT_EQ(ini.ReadInteger(u"B", u"b", 0), 1);
  // Merging a missing file adds nothing, even with overwrite.
  ini.Merge(Path("missing.ini"), true);
  EXPECT_EQ(ini.SectionCount(), 2);
}

}  // namespace
}  // namespace dux
