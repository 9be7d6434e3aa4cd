#include "product/our_installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "product/product_info_vorn_test_support.h"
#include "product/product_test_files.h"

namespace setup::vorn {
namespace {

using testing::TempTree;

std::vector<dux::String> Sorted(std::vector<dux::String> list) {
  std::sort(list.begin(), list.end());
  return list;
}

// What an update deletes in a folder: only what the earlier installation listed and what the product made,
// never a file the user put there, nothing behind a link, nothing at all in a folder that is not ours.
TEST(OurInstallation, AnUpdateDeletesOnlyWhatIsOurs) {
  struct Case {
    const char* record;  // WriteInstallRecord's kind; null: none
    std::vector<const char*> deleted;
  };
  const std::vector<const char*> ours = {"VORN.exe",     "Skins/a.skin",         "Uninstall.dat",       "Uninstall.exe",
                                         "AlbumArts.db", "Sub/AlbumArtCache.db", "UpdateInstaller.exe", "VORN.ini",
                                         "Profile/p.ini"};
  const Case cases[] = {
      {"ours", ours}, {"old", ours},  // an installer from before the folder was recorded
      {"other", {}},                  // a record written for another folder
      {"junk", {}},   {nullptr, {}},  // a portable copy unzipped by hand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record ? c.record : "none");
    TempTree tree;
    for (const char* file : {"P/VORN.exe", "P/Skins/a.skin", "P/Uninstall.exe", "P/AlbumArts.db",
                             "P/Sub/AlbumArtCache.db", "P/UpdateInstaller.exe", "P/VORN.ini", "P/Profile/p.ini",
                             // the user's
                             "P/Skins/mine.skin", "P/notes.pdf", "P/Photos/x.jpg", "P/!Backup/AlbumArts.db",
                             "Elsewhere/AlbumArts.db", "Elsewhere/VORN.exe"})
      tree.File(file);
#ifndef _WIN32  // the Windows build's runtime cannot make links
    std::filesystem::create_directory_symlink(tree / "Elsewhere", tree / "P/Linked");
    std::filesystem::create_symlink(tree / "Elsewhere/AlbumArts.db", tree / "P/Photos/AlbumArts.db");
#endif
    const dux::String dest = tree.Folder("P");
    if (c.record) testing::WriteInstallRecord(dest, c.record, {dest + u"VORN.exe", dest + u"Skins\\a.skin"});
    if (!c.record) tree.File("P/Uninstall.dat");  // a file of that name beside a portable copy
    std::vector<dux::String> expected;
    for (const char* file : c.deleted) expected.push_back(tree.Path("P/" + std::string(file)));
    EXPECT_EQ(Sorted(OldFilesOfOurs(dest)), Sorted(expected));
  }
}

}  // namespace
}  // namespace setup::vorn
