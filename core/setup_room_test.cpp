/*
 * Tests the room arithmetic and its refusal text, volume naming, the walk up to an existing
 * folder, and the measurement of a script's entries against files written in a scratch folder.
 */
#include "core/setup_room.h"

#include <gtest/gtest.h>

#include "core/setup_action_extract.h"
#include "core/setup_extract_test_support.h"

namespace setup {
namespace {

constexpr int64_t kMiB = 1024 * 1024;

// Rooms are written in field order (Unpacked, Replaced, Backup, ReplacedKept). In "the backup is
// needed too", 5 + max(0, 10 - 8) = 7 MiB is needed against 6 free; with ReplacedKept, "beside the
// backup" needs 5 + 10 = 15.
TEST(SetupRoom, TheBackupAndTheNewFilesBesideWhatStaysMustFit) {
  const String format = u"%s: %s needed, %s free";
  const struct {
    const char* what;
    TSetupRoom room;  // unpacked, replaced, backup, replaced kept
    int64_t free;
    const char16_t* expected;  // empty: it fits
  } cases[] = {
      {"fits exactly", {10 * kMiB, 0, 0}, 10 * kMiB, u""},
      {"a byte short: needed up, free down", {10 * kMiB + 1, 0, 0}, 10 * kMiB, u"C:\\: 10.1 needed, 10.0 free"},
      {"the usual refusal", {48 * kMiB + kMiB / 5, 0, 0}, 12 * kMiB + kMiB / 100, u"C:\\: 48.2 needed, 12.0 free"},
      {"replaced files make room", {10 * kMiB, 8 * kMiB, 0}, 2 * kMiB, u""},
      {"but not enough", {10 * kMiB, 8 * kMiB, 0}, kMiB, u"C:\\: 2.0 needed, 1.0 free"},
      {"the backup is needed too", {10 * kMiB, 8 * kMiB, 5 * kMiB}, 6 * kMiB, u"C:\\: 7.0 needed, 6.0 free"},
      {"and fits", {10 * kMiB, 8 * kMiB, 5 * kMiB}, 7 * kMiB, u""},
      {"smaller new files still need the backup",
       {2 * kMiB, 9 * kMiB, 3 * kMiB},
       2 * kMiB,
       u"C:\\: 3.0 needed, 2.0 free"},
      {"without a backup they need nothing", {2 * kMiB, 9 * kMiB, 0}, 0, u""},
      {"free room unknown", {100 * kMiB, 0, 0}, -1, u""},
      {"a small product on a full disk", {30000, 0, 0}, 0, u"C:\\: 0.1 needed, 0.0 free"},
      {"replaced files kept by the record make no room",
       {10 * kMiB, 8 * kMiB, 0, true},
       8 * kMiB,
       u"C:\\: 10.0 needed, 8.0 free"},
      {"so the new files fit whole", {10 * kMiB, 8 * kMiB, 0, true}, 10 * kMiB, u""},
      {"beside the backup", {10 * kMiB, 8 * kMiB, 5 * kMiB, true}, 14 * kMiB, u"C:\\: 15.0 needed, 14.0 free"},
  };
  // The format takes the volume, the megabytes needed and the megabytes free, in the order
  // RoomProblem passes them.
  for (const auto& c : cases) EXPECT_EQ(RoomProblem(c.room, c.free, u"C:\\", format), c.expected) << c.what;
}

TEST(SetupRoom, TheVolumeIsTheDriveTheShareOrTheRoot) {
  const struct {
    const char16_t* path;
    const char16_t* volume;
  } cases[] = {
      {u"C:\\Program Files\\VORN\\", u"C:\\"},
      {u"d:\\", u"d:\\"},
      {u"\\\\server\\share\\Apps\\VORN\\", u"\\\\server\\share\\"},
      {u"\\\\server\\share", u"\\\\server\\share\\"},
      {u"\\\\server\\", u""},
      {u"/home/me/VORN/", u"/"},
      {u"VORN\\", u""},
  };
  // Relative text and a server without a share both give an empty volume.
  for (const auto& c : cases) EXPECT_EQ(VolumeRoot(c.path), c.volume) << dux::ToUtf8(c.path);
}

TEST(SetupRoom, FreeRoomIsAskedOfTheDeepestFolderThatExists) {
  testing::Scratch scratch;
  const String sep = testing::Scratch::Separator();
  // Neither VORN nor Sub exists, so the walk climbs two levels to the scratch folder, which ends
  // with its delimiter.
  EXPECT_EQ(ExistingFolder(scratch.Path() + u"VORN" + sep + u"Sub" + sep), scratch.Path());
  EXPECT_EQ(ExistingFolder(scratch.Path()), scratch.Path());
}

// Each target counts once, with its last entry's file; a file already there makes room; the other
// family's entries and a file the package lacks count nothing.
TEST(SetupRoom, TheInstallationNeedsTheLastEntryOfEachTargetLessTheFilesItReplaces) {
  testing::Scratch scratch;
  testing::ExtractSession session(u"/AUTO=\"" + scratch.Path() + u"d\"", [](testing::FileResources& r) {
    r.files = {{u"a1", std::string(100, 'a')},
               {u"a2", std::string(7, 'a')},
               {u"b", std::string(1000, 'b')},
               {u"ru", std::string(50000, 'r')}};
    // lost.txt names a package file that does not exist, so its stream lookup fails and counts
    // nothing.
    for (const auto& [name, value, family] : std::vector<std::tuple<String, String, String>>{
             {u"$DEST\\A.txt", u"a1", u""},
             {u"$DEST\\b.txt", u"b", u""},
             {u"$DEST\\a.TXT", u"a2", u""},  // replaces A.txt's entry
             {u"$DEST\\ru.txt", u"ru", u"RU"},
             {u"$DEST\\lost.txt", u"lost", u""},
         }) {
      TSetupScriptFile& entry = r.script.Components.Add();
      entry.Name = name;
      entry.Value = value;
      entry.LangFamily = family;
    }
  });
  const String dest = session.setup->DestPath();
  std::filesystem::create_directories(testing::FsPath(dest));
  testing::WriteBytes(dest + u"b.txt", std::string(300, 'o'));
  testing::WriteBytes(dest + u"other.txt", std::string(5000, 'o'));  // no entry writes it

  // With "EN" the RU entry drops out; a.TXT outranks A.txt ignoring case, giving a2's 7 bytes, and
  // b adds 1000. Only b.txt already exists, so 300 bytes are replaced; other.txt has no entry.
  const TSetupRoom room = MeasureInstallation(SelectComponents(session.resources->script, u"EN"), *session.resources);
  EXPECT_EQ(room.Unpacked, 7 + 1000);
  EXPECT_EQ(room.Replaced, 300);
  // MeasureInstallation never sets Backup.
  EXPECT_EQ(room.Backup, 0);
}

}  // namespace
}  // namespace setup
