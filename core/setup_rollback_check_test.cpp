#include "core/setup_rollback_check.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

// The places of a run into C:\VORN\ on a machine with one user.
TChangePlaces Places() {
  TChangePlaces places = BasicChangePlaces(u"C:\\VORN\\", u"VORN");
  places.Folders.push_back(u"C:\\Users\\ann\\AppData\\Roaming\\VORN\\");
  places.Folders.push_back(u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\VORN\\");
  places.Files.push_back(u"C:\\Users\\ann\\Desktop\\VORN.lnk");
  // A file outside the program folder counts only by its whole path, so "M 5" on OptimFROG.dll
  // passes while kernel32.dll in the same folder is refused.
  places.Files.push_back(u"C:\\Windows\\System32\\OptimFROG.dll");
  places.Keys.push_back(u"Software\\VORN");
  // Commands must match whole, so this command with "& calc" appended is refused.
  places.Commands.push_back(u"\"C:\\VORN\\Elevator.exe\" /REG=U");
  return places;
}

TEST(RollbackCheck, EachLineStaysInsideThePlacesOfARun) {
  const struct {
    const char* line;  // the journal line without its line break; a second line's index is 1
    bool accepted;
  } cases[] = {
      // What a run writes.
      {"B\tC:\\VORN\\!Backup\\", true},
      {"F\tC:\\VORN\\Skins\\New\\", true},
      {"F\tC:\\", true},  // a missing parent of a fresh installation's folder: removed only when empty
      {"F\tC:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\VORN\\", true},
      {"N\tC:\\VORN\\VORN.exe", true},
      {"N\tc:\\vorn\\Skins\\Ä.ini", true},
      {"M\t0\tC:\\VORN\\old.dll", true},
      {"M\t12\tC:\\VORN\\!Backup\\VORN 5.40 (2026-01-01).zip", true},
      {"C\t3\tC:\\VORN\\VORN.ini", true},
      {"R\tC:\\Users\\ann\\AppData\\Roaming\\VORN\\VORN3.ini\tC:\\Users\\ann\\AppData\\Roaming\\VORN\\VORN.ini", true},
      {"M\t4\tC:\\Users\\ann\\Desktop\\VORN.lnk", true},
      {"M\t5\tC:\\Windows\\System32\\OptimFROG.dll", true},
      {"K\tSoftware\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VORN\t-", true},
      {"K\tSoftware\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VORN\t+00,1,00;", true},
      {"K\tSoftware\\VORN\t*/:", true},
      {"K\tSoftware\\VORN\\Capabilities\t-", true},  // a subkey of a place
      {"X\tC:\\VORN\\System\\vorn_menu64.dll", true},
      {"P\t\"C:\\VORN\\Elevator.exe\" /REG=U", true},
      {"U\t0", true},
      {"S", true},
      // Files elsewhere, or reached by a trick.
      {"N\tC:\\Windows\\win.ini", false},
      {"N\tC:\\VORNX\\a.dll", false},
      {"N\tC:\\VORN", false},
      {"N\tC:\\VORN\\..\\Windows\\win.ini", false},
      {"N\tC:\\VORN\\.\\a.dll", false},
      {"N\tC:\\VORN\\.. \\Windows\\win.ini", false},
      {"N\tC:\\VORN\\a.dll::$DATA", false},
      {"N\tC:\\VORN\\a.dll:evil", false},
      {"N\t\\\\?\\C:\\VORN\\a.dll", false},
      {"N\t\\\\.\\C:\\VORN\\a.dll", false},
      {"N\tC:\\VORN/../Windows/win.ini", false},
      {"N\tC:\\VORN\\\\a.dll", false},
      {"N\tC:\\VORN\\*.dll", false},
      {"N\tVORN\\a.dll", false},
      {"N\tC:\\Users\\ann\\Desktop\\other.lnk", false},
      {"M\t1\tC:\\Windows\\System32\\kernel32.dll", false},
      {"M\t..\\..\\x\tC:\\VORN\\a.dll", false},
      {"M\t-1\tC:\\VORN\\a.dll", false},
      {"M\t01\tC:\\VORN\\a.dll", false},
      {"M\t1", false},
      {"C\t1\tC:\\VORN\\a.dll\textra", false},
      {"R\tC:\\VORN\\a.dll\tC:\\Windows\\a.dll", false},
      {"F\tC:\\Windows\\", false},
      {"F\tC:\\VORN\\..\\Windows\\", false},
      {"B\tC:\\Windows\\", false},
      // Keys, libraries and programs beyond the closed set.
      {"K\tSoftware\\Microsoft\\Windows\\CurrentVersion\\Run\t+", false},
      {"K\tSoftware\\VORN\\..\\Policies\t-", false},
      {"K\tSoftware\\VORNX\t-", false},  // only begins like a place
      {"K\tSoftware\\VORN\\\\x\t-", false},
      {"K\tSoftware\\VORN\tjunk", false},
      {"X\tC:\\Windows\\System32\\evil.dll", false},
      {"X\tC:\\VORN\\System\\Sub\\vorn_menu64.dll", false},
      {"X\tC:\\VORN\\System\\vorn_menu64.exe", false},
      {"P\tcmd.exe /c del C:\\Windows\\win.ini", false},
      {"P\t\"C:\\VORN\\Elevator.exe\" /REG=U & calc", false},
      {"U\t1", false},  // names itself (index 1) or a later line
      {"U\tx", false},
      {"S\tx", false},
      {"V\t1\tC:\\VORN\\", false},  // a second header
      {"Z\tC:\\VORN\\a.dll", false},
      {"", false},
  };
  const TChangePlaces places = Places();
  for (const auto& c : cases) {
    // The final "\n" matters because ParseRollbackJournal leaves out a torn last line. Without it
    // each case line would be dropped and every case would pass as a bare header.
    const std::string journal = RollbackJournalLine(u'V', {u"1", u"C:\\VORN\\"}) + c.line + "\n";
    EXPECT_EQ(RollbackJournalProblem(journal, places).empty(), c.accepted) << c.line;
  }
}

TEST(RollbackCheck, TheHeaderNamesTheFolderAndTheJournalHasALimit) {
  const TChangePlaces places = Places();
  EXPECT_EQ(RollbackJournalProblem("", places), u"");  // killed before the header: nothing to carry out
  EXPECT_EQ(RollbackJournalProblem("V\t1\tc:\\vorn\\\n", places), u"");
  EXPECT_NE(RollbackJournalProblem("V\t1\tC:\\Other\\\n", places), u"");
  // Only version "1" is accepted, so a header naming the right folder still fails.
  EXPECT_NE(RollbackJournalProblem("V\t2\tC:\\VORN\\\n", places), u"");
  EXPECT_NE(RollbackJournalProblem("N\tC:\\VORN\\a.dll\n", places), u"");  // no header first
  // Whole lines are appended until the size passes the limit, so the journal is strictly larger
  // and is refused before any line is checked.
  std::string large = RollbackJournalLine(u'V', {u"1", u"C:\\VORN\\"});
  const std::string line = RollbackJournalLine(u'N', {u"C:\\VORN\\a.dll"});
  while (large.size() <= kRollbackJournalLimit) large += line;
  EXPECT_NE(RollbackJournalProblem(large, places), u"");
}

TEST(RollbackCheck, PlainPaths) {
  // "C:\" is a root followed by an empty last name, and "/tmp/x/" ends in its delimiter; both
  // pass.
  for (const char16_t* path : {u"C:\\", u"C:\\VORN\\", u"C:\\VORN\\a b.dll", u"\\\\server\\share\\VORN\\", u"/tmp/x/"})
    EXPECT_TRUE(IsPlainPath(path)) << dux::ToUtf8(path);
  // "C:" and "C:VORN" lack the drive's backslash and so have no root. "\\server" has no share.
  // "/tmp\x" keeps a backslash inside a name, and "/tmp//x" has an empty name in the middle.
  for (const char16_t* path : {u"", u"C:", u"C:VORN", u"\\\\?\\C:\\VORN", u"\\\\.\\pipe\\x", u"C:\\VORN.\\a",
                               u"C:\\VORN \\a", u"C:\\a\\..", u"C:\\a\\x:y", u"\\\\server", u"/tmp\\x", u"/tmp//x"})
    EXPECT_FALSE(IsPlainPath(path)) << dux::ToUtf8(path);
}

}  // namespace
}  // namespace setup
