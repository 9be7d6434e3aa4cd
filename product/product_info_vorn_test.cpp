/*
 * Tests TProductInfoVORN against temporary folders and a VornSession whose destination, options,
 * mode, language and Windows version each test sets directly. The installed-copy tests build a
 * folder from each case, call LoadInstalled, and read back the version, update and portable
 * answers. The plan test compares PopulateActions with VornActions for the same input. The last
 * test covers the profile folders of SetupProfileHelper.
 */
#include "product/product_info_vorn.h"

#include <gtest/gtest.h>

#include "product/product_info_vorn_test_support.h"
#include "product/setup_profile_helper.h"
#include "product/vorn_plan.h"

namespace setup::vorn {
namespace {

using testing::TempFolder;
using testing::VornSession;

TEST(ProductInfoVORN, InstalledCopyFromItsConfiguration) {
  struct Case {
    const char* vornIni;   // null: no file
    const char* vorn3Ini;  // null: no file
    const char* beside;    // a record of ours (WriteInstallRecord's kinds) or a file beside; null: nothing
    int32_t version;
    bool updatable;
    bool portable;
  };
  // Each row builds a folder and states what LoadInstalled must then report. Version 3499 is one
  // below the updatable range and 5500 one above it. A copy with both files reads VORN.ini, and
  // Version=five reads as 0. Every row without a record of ours for this folder reports 0, not
  // updatable and not portable, whatever its settings say.
  const Case cases[] = {
      {nullptr, nullptr, "ours", 0, false, false},
      {"[System]\r\nVersion=3499\r\n", nullptr, "ours", 3499, false, false},
      {"[System]\r\nVersion=3500\r\n", nullptr, "ours", 3500, true, false},
      {"[System]\r\nVersion=5499\r\nUserMode=1\r\n", nullptr, "ours", 5499, true, false},
      {"[System]\r\nVersion=5500\r\nUserMode=0\r\n", nullptr, "ours", 5500, false, true},
      {nullptr, "[System]\r\nVersion=3600\r\nUserMode=0\r\n", "ours", 3600, true, true},
      {"[System]\r\nVersion=5000\r\n", "[System]\r\nVersion=3600\r\nUserMode=0\r\n", "ours", 5000, true, false},
      {"[System]\r\nVersion=five\r\n", nullptr, "ours", 0, false, false},
      // An installer from before the folder was recorded: its own Uninstall.dat still proves it.
      {"[System]\r\nVersion=5300\r\n", nullptr, "old", 5300, true, false},
      // A portable copy unzipped by hand (its program beside its settings) is somebody's folder.
      {"[System]\r\nVersion=5300\r\n", nullptr, "VORN.exe", 0, false, false},
      {nullptr, "[System]\r\nVersion=3600\r\n", "VORN3.exe", 0, false, false},
      // A record carried over from another folder, or a file that only bears the name, proves nothing.
      {"[System]\r\nVersion=5300\r\n", nullptr, "other", 0, false, false},
      {"[System]\r\nVersion=5300\r\n", nullptr, "junk", 0, false, false},
      // What an uninstallation leaves (the settings alone) is no installed copy.
      {"[System]\r\nVersion=5402\r\n", nullptr, nullptr, 0, false, false},
      {nullptr, "[System]\r\nVersion=3600\r\n", "notes.txt", 0, false, false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    if (c.vornIni) folder.Write("VORN.ini", c.vornIni);
    if (c.vorn3Ini) folder.Write("VORN3.ini", c.vorn3Ini);
    // A name containing a dot is written as a plain file beside the settings; any other value is a
    // record kind for WriteInstallRecord.
    if (c.beside && std::string(c.beside).find('.') != std::string::npos) {
      folder.Write(c.beside, "x");
    } else if (c.beside) {
      testing::WriteInstallRecord(folder.Path(), c.beside);
    }
    VornSession session;
    session.destPath = folder.Path();
    TProductInfoVORN info(session);
    info.LoadInstalled();
    // The rows have no names, so this label identifies the case in a failure message.
    const std::string label = std::string(c.vornIni ? c.vornIni : "-") + " / " + (c.vorn3Ini ? c.vorn3Ini : "-") +
                              " / " + (c.beside ? c.beside : "-");
    EXPECT_EQ(info.GetInstalledVersion(), c.version) << label;
    EXPECT_EQ(info.CanUpdateInstalled(), c.updatable) << label;
    EXPECT_EQ(info.IsInstalledPortable(), c.portable) << label;
  }
}

// One object is reloaded for two destinations, as when the user picks another folder.
TEST(ProductInfoVORN, LoadInstalledFollowsTheDestination) {
  TempFolder installed, empty;
  testing::WriteInstallRecord(installed.Path(), "ours");
  installed.Write("VORN.ini",
                  "[System]\r\nVersion=5300\r\n[Integration]\r\nAssociateWithFiles=0\r\nShortcutDesktop=1\r\n");
  VornSession session;
  // These settings exist before loading. The Integration section must be replaced by the copy's
  // section, while the Common section stays untouched.
  session.settings.WriteString(u"Integration", u"RegisterContextMenu", u"1");
  session.settings.WriteString(u"Common", u"Backup", u"1");
  TProductInfoVORN info(session);

  session.destPath = installed.Path();
  info.LoadInstalled();
  EXPECT_EQ(session.settings.ReadSectionText(u"Integration"), u"AssociateWithFiles=0\r\nShortcutDesktop=1\r\n");
  EXPECT_EQ(info.GetInstalledVersion(), 5300);

  // Another destination without a copy: the choices of the copy found before do not stay.
  session.destPath = empty.Path();
  info.LoadInstalled();
  EXPECT_EQ(info.GetInstalledVersion(), 0);
  EXPECT_EQ(session.settings.ReadSectionText(u"Integration"), u"");
  EXPECT_EQ(session.settings.ReadString(u"Common", u"Backup", u""), u"1");
}

// Add-ons need an interactive run in Russian. The letter case of the language name does not
// matter, and soUpdate with soNoBackup does not block them.
TEST(ProductInfoVORN, AddonsOfferedOnlyToRussianInteractiveRuns) {
  struct Case {
    TSetupOptions options;
    const char16_t* language;
    bool offered;
  };
  const Case cases[] = {
      {0, u"Russian", true},
      {0, u"RUSSIAN", true},
      {0, u"English", false},
      {SetupOptionBit(soAuto), u"Russian", false},
      {SetupOptionBit(soAuto) | SetupOptionBit(soSilent), u"Russian", false},
      {SetupOptionBit(soSilent), u"Russian", false},
      {SetupOptionBit(soUpdate) | SetupOptionBit(soNoBackup), u"Russian", true},
  };
  for (const Case& c : cases) {
    VornSession session;
    session.options = c.options;
    session.fakeResources.languageName = c.language;
    TProductInfoVORN info(session);
    EXPECT_EQ(info.AddonsOffered(), c.offered) << int(c.options) << " " << dux::ToUtf8(c.language);
  }
}

// PopulateActions must hand out exactly the classes that VornActions plans for PlanInput. This is
// checked for a plain install, a portable update and an uninstallation. The session changes
// between checks and PlanInput reads it anew each time.
TEST(ProductInfoVORN, HandsTheWorkerThePlanOfTheRun) {
  VornSession session;
  session.system.WindowsMajorVersion = [] { return 6; };
  TProductInfoVORN info(session);
  const auto populated = [&] {
    std::vector<TSetupActionClass> classes;
    info.PopulateActions([&](TSetupActionClass actionClass) { classes.push_back(actionClass); });
    return classes;
  };
  const auto planned = [&] {
    std::vector<TSetupActionClass> classes;
    for (const TVornPlanAction& action : VornActions(info.PlanInput())) classes.push_back(action.Class);
    return classes;
  };
  EXPECT_EQ(info.PlanInput().WindowsMajor, 6);
  EXPECT_EQ(populated(), planned());
  session.options = SetupOptionBit(soUpdate) | SetupOptionBit(soPortable);
  EXPECT_TRUE(info.PlanInput().Update);
  EXPECT_TRUE(info.PlanInput().Portable);
  EXPECT_EQ(populated(), planned());
  session.mode = kSetupModeUninstall;
  EXPECT_TRUE(info.PlanInput().Uninstall);
  EXPECT_EQ(populated(), planned());
}

#ifndef _WIN32
// Natively neither a registration nor a window is found, so the default is the Program Files
// folder with the product name.
TEST(ProductInfoVORN, DefaultDestinationWithoutAnInstalledCopy) {
  VornSession session;
  EXPECT_EQ(TProductInfoVORN(session).GetDefaultDestPath(), u"C:\\Program Files\\VORN\\");
}
#endif

TEST(SetupProfileHelper, ProfileFolders) {
  struct Case {
    const char16_t* base;
    int32_t version;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"", 5402, u"C:\\Apps\\VORN\\Profile\\"},
      {u"", 3000, u"C:\\Apps\\VORN\\Profile\\"},
      {u"C:\\Users\\a\\AppData\\Roaming\\", 3999, u"C:\\Users\\a\\AppData\\Roaming\\VORN3\\"},
      {u"C:\\Users\\a\\AppData\\Roaming\\", 4000, u"C:\\Users\\a\\AppData\\Roaming\\VORN\\"},
      {u"C:\\Users\\b\\AppData\\Roaming", 5402, u"C:\\Users\\b\\AppData\\Roaming\\VORN\\"},
  };
  VornSession session;
  TProductInfoVORN info(session);
  for (const Case& c : cases)
    EXPECT_EQ(TSetupProfileHelper::GetProfilePath(info, u"C:\\Apps\\VORN\\", c.base, c.version), c.expected)
        << dux::ToUtf8(c.base) << " " << c.version;
}

}  // namespace
}  // namespace setup::vorn
