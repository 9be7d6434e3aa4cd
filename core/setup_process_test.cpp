#include "core/setup_process.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(SetupProcess, RecognisesUrlsAsTheShellDoes) {
  const struct {
    const char16_t* text;
    bool url;
  } cases[] = {
      {u"https://vorn.example/news", true},          {u"file:\\\\server\\share", true},
      {u"MAILTO:someone@example.com", true},         {u"mailto", false},
      {u"C:\\Program Files\\VORN\\VORN.exe", false}, {u"C:/Program Files/VORN/", false},
      {u"\\\\server\\share\\file", false},           {u"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsShellUrl(c.text), c.url) << dux::ToUtf8(c.text);
}

TEST(SetupProcess, BuildsTheRelaunchParameters) {
  EXPECT_EQ(ElevatedParameters(1234, u"/AUTO /SILENT"), u"/SKIPUAC=1234 /AUTO /SILENT");
  EXPECT_EQ(ElevatedParameters(0x7FFF00001234LL, u""), u"/SKIPUAC=140733193392692 ");
  EXPECT_EQ(UninstallerParameters(u"C:\\Program Files\\VORN\\", u"/AUTO"),
            u"/PATH=\"C:\\Program Files\\VORN\\\" /AUTO");
}

}  // namespace
}  // namespace setup
