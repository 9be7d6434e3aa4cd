/*
 * Checks the portable half of TSetupAppRepo: the uninstall key paths in both views, space removal
 * in entry names, the date format, and the size estimate against real files created in a temporary
 * folder that is removed at the end.
 */
#include "core/setup_app_repo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace setup {
namespace {

TEST(SetupAppRepo, KeyPathsAndEntryNames) {
  EXPECT_EQ(TSetupAppRepo::KeyPath(false), u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
  EXPECT_EQ(TSetupAppRepo::KeyPath(true), u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
  EXPECT_EQ(TSetupAppRepo::EntryName(u"My Player 5"), u"MyPlayer5");
  EXPECT_EQ(TSetupAppRepo::EntryName(u"  "), u"");
  EXPECT_EQ(TSetupAppRepo::EntryName(u"VORN\t3"), u"VORN\t3");  // only U+0020 goes
}

TEST(SetupAppRepo, InstallDateIsYearMonthDay) {
  EXPECT_EQ(TSetupAppRepo::InstallDate(2024, 1, 31), u"20240131");
  EXPECT_EQ(TSetupAppRepo::InstallDate(2025, 12, 5), u"20251205");
}

TEST(SetupAppRepo, EstimatedSizeIsTheFilesInKiBRoundedUp) {
  namespace fs = std::filesystem;
  // The random suffix keeps concurrent or leftover runs from sharing a folder.
  const fs::path root = fs::temp_directory_path() / ("vorn_size_" + std::to_string(std::random_device{}()));
  fs::create_directories(root);
  std::ofstream(root / "one", std::ios::binary) << std::string(1, 'x');
  std::ofstream(root / "kib", std::ios::binary) << std::string(1024, 'x');
  const auto path = [&](const char* name) { return dux::FromUtf8((root / name).string()); };
  // Each case lists the files and the expected KiB. A single byte rounds up to 1, exactly 1024
  // bytes stays 1, and 1 + 1024 = 1025 bytes becomes 2. A repeated name adds nothing, and so does
  // a missing one.
  const struct {
    std::vector<dux::String> files;
    uint32_t kib;
  } cases[] = {
      {{}, 0},
      {{path("one")}, 1},
      {{path("kib")}, 1},
      {{path("one"), path("kib")}, 2},
      {{path("kib"), path("kib"), path("missing")}, 1},  // named twice, counted once
  };
  // The streamed size tells which case failed.
  for (const auto& c : cases) EXPECT_EQ(TSetupAppRepo::EstimatedSizeKiB(c.files), c.kib) << c.files.size();
  fs::remove_all(root);
}

}  // namespace
}  // namespace setup
