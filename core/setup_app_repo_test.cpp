#include "core/setup_app_repo.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace setup
