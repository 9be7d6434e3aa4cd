/*
 * Checks two helpers of TSetupActionPrepare and its summary. The summary is built from a fake
 * session and product information, then compared as text against expected strings whose entries
 * are the text keys themselves.
 */
#include "product/action_prepare.h"

#include <gtest/gtest.h>

#include <map>

#include "core/setup_summary_builder.h"
#include "core/setup_test_support.h"

namespace setup::vorn {
namespace {

TEST(TSetupActionPrepare, ArchiveNameAndObsoletePlugins) {
  // Month, day, hour, minute and second are padded to two digits: 3 becomes "03" and 0 becomes
  // "00".
  EXPECT_EQ(TSetupActionPrepare::ArchiveName(u"C:\\P\\", u"5.40", {2026, 3, 7, 9, 5, 0}),
            u"C:\\P\\!Backup\\z Before install 5.40 [2026.03.07 09-05-00].zip");
  // The counts shrink as the installed version grows: 10 through 4001, 5 from 4002, 4 from 4699
  // and 3 from 5030; version 0 also yields all 10.
  const struct {
    int32_t version;
    size_t count;
  } cases[] = {{0, 10}, {4001, 10}, {4002, 5}, {4698, 5}, {4699, 4}, {5029, 4}, {5030, 3}, {5400, 3}};
  for (const auto& c : cases) EXPECT_EQ(TSetupActionPrepare::ObsoletePlugins(c.version).size(), c.count) << c.version;
}

// Texts that show their own keys, so that the expected summary reads as the keys it uses.
class KeyTexts : public ISetupTextSource {
 public:
  dux::String GetText(dux::StringView section, dux::StringView key) const override {
    // Each text reads as "section/key", so "PageSetup/CB4" in an expected string stands for the
    // key CB4 of section PageSetup.
    return dux::String(section) + u"/" + dux::String(key);
  }
};

TEST(TSetupActionPrepare, SummaryNamesTheDestinationHowItIsInstalledTheBackupAndTheWarning) {
  struct Case {
    const char* what;
    TSetupOptions options;
    int32_t installed;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"fresh", 0, 0,
       u"PageSetup/LB1:\r\n * C:\\P\\\r\n\r\nPageSetup/Title:\r\n * PageSetup/CB2\r\n * PageSetup/CB4\r\n"},
      {"update without backup", SetupOptionBit(soUpdate) | SetupOptionBit(soNoBackup), 5300,
       u"PageSetup/LB1:\r\n * C:\\P\\\r\n\r\nPageSetup/Title:\r\n * PageSetup/CB1\r\n"},
      {"portable over a copy that is not updated", SetupOptionBit(soPortable), 5600,
       u"PageSetup/LB1:\r\n * C:\\P\\\r\n\r\nPageSetup/Title:\r\n * PageSetup/CB3\r\n * PageSetup/CB4\r\n"
       u"\r\nPageSetup/Title:\r\n * PageSetup/W3\r\n"},
  };
  for (const Case& c : cases) {
    setup::testing::FakeSession session;
    setup::testing::FakeProductInfo product(session);
    session.productInfo = &product;
    session.destPath = u"C:\\P\\";
    session.options = c.options;
    // The entry's last field is the case's installed version, 0 in the fresh case; LoadInstalled
    // then lets the action find it at the destination.
    product.installed[session.destPath] = {false, false, c.installed};
    product.LoadInstalled();
    KeyTexts texts;
    TSetupSummaryBuilder builder(texts);
    TSetupActionPrepare(session).BuildSummary(builder);
    EXPECT_EQ(builder.ToString(), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace setup::vorn
