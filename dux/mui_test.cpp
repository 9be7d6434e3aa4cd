/*
 * Checks that LangGetInfo reads every File key whatever Icon line the section holds, and that it
 * always overwrites icon.
 */
#include "dux/mui.h"

#include <gtest/gtest.h>

namespace dux {
namespace {

TEST(Mui, LangGetInfoReadsTheFileSection) {
  struct Case {
    const char* icon;
    std::string bytes;
  } cases[] = {
      {"Icon=000102ff\r\n", std::string("\x00\x01\x02\xff", 4)}, {"Icon=0g\r\n", ""}, {"Icon=abc\r\n", ""}, {"", ""}};
  for (const Case& c : cases) {
    TDUXIniFile document;
    document.LoadFromText(
        S("[File]\r\nName=Deutsch\r\nLangId=1031\r\n" + (std::string(c.icon) + "Author=A. N.\r\nVersionId=7\r\n")));
    TDUXLocalizationInfo info;
    // Starts non-empty, so the test sees LangGetInfo empty it.
    std::string icon = "stale";
    EXPECT_TRUE(LangGetInfo(document, info, icon));
    EXPECT_EQ(icon, c.bytes) << c.icon;
    EXPECT_EQ(info.Name, u"Deutsch");
    EXPECT_EQ(info.LangId, 1031);
    EXPECT_EQ(info.Author, u"A. N.");
    EXPECT_EQ(info.VersionId, 7);
  }
}

}  // namespace
}  // namespace dux
