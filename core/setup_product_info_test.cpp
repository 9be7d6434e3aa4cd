/*
 * Tests the shared product information with a minimal subclass over a FakeSession. It covers
 * script settings and default paths, missing settings, the strict decimal reading of
 * ProductVersionId, re-reading on each call and the formatting of the installed version.
 */
#include "core/setup_product_info.h"

#include <gtest/gtest.h>

#include "core/setup_errors.h"
#include "core/setup_script.h"
#include "core/setup_test_support.h"

namespace setup {
namespace {

using testing::FakeSession;

// Stubs the pure operations; installed lets a test choose the version that GetInstalledVersion
// reports.
class TestProductInfo : public TSetupProductInfo {
 public:
  using TSetupProductInfo::TSetupProductInfo;
  int32_t installed = 0;
  bool CanUpdateInstalled() const override { return false; }
  bool IsInstalledPortable() const override { return false; }
  int32_t GetInstalledVersion() const override { return installed; }
  void LoadInstalled() override {}
  void PopulateActions(const TSetupActionClassProc&) override {}
};

TEST(ProductInfo, SettingsOfTheScript) {
  FakeSession context;
  context.SetScript(
      "<Item name='ProductName' value='X'/><Item name='Publisher' value='VORN Team'/>"
      "<Item name='ProductVersion' value='1.2'/><Item name='BuildDate' value='2024-01-31'/>"
      "<Item name='ProductVersionId' value='5402'/><Item name='ProductVersionNo' value='5.4.0.2'/>"
      "<Item name='HomePage' value='https://vorn.example/'/>");
  TestProductInfo info(context);
  EXPECT_EQ(info.GetProductName(), u"X");
  // The fake session's Program Files and desktop folders give these paths.
  EXPECT_EQ(info.GetDefaultDestPath(), u"C:\\Program Files\\X\\");
  EXPECT_EQ(info.GetDefaultPortablePath(), u"C:\\Users\\me\\Desktop\\X\\");
  EXPECT_EQ(info.GetPublisher(), u"VORN Team");
  EXPECT_EQ(info.GetProductVersion(), u"1.2");
  EXPECT_EQ(info.GetFullVersion(), u"1.2, 2024-01-31");
  EXPECT_EQ(info.GetProductVersionId(), 5402);
  EXPECT_EQ(info.GetProductVersionNo(), u"5.4.0.2");
  EXPECT_EQ(info.GetHomePage(), u"https://vorn.example/");
}

TEST(ProductInfo, MissingSettings) {
  FakeSession context;
  context.SetScript("<Item name='Publisher'/>");
  TestProductInfo info(context);
  EXPECT_EQ(info.GetPublisher(), u"");
  EXPECT_EQ(info.GetHomePage(), u"");
  // With both parts missing, only the separator is left.
  EXPECT_EQ(info.GetFullVersion(), u", ");
  EXPECT_EQ(info.GetProductVersionId(), 0);
  // The default paths throw too, because both take the product name.
  for (auto call : {&TSetupProductInfo::GetProductName, &TSetupProductInfo::GetDefaultDestPath,
                    &TSetupProductInfo::GetDefaultPortablePath}) {
    try {
      (info.*call)();
      ADD_FAILURE() << "no exception";
    } catch (const EInstallerGeneralError& e) {
      EXPECT_EQ(e.Message(), u"Setup has wrong config");
    }
  }
}

TEST(ProductInfo, VersionIdIsDecimal) {
  struct Case {
    const char* value;
    int32_t id;
  } cases[] = {{"5402", 5402},
               {"abc", 0},
               {"", 0},
               {"-7", -7},
               {"+7", 7},
               {"12x", 0},
               {"$10", 0},
               {"0x10", 0},
               {"2147483647", INT32_MAX},
               {"-2147483648", INT32_MIN},
               {"2147483648", 0},
               {"99999999999999999999", 0},
               {"-", 0}};
  // Each value gets its own session. "2147483648" exceeds the 32-bit range and "-2147483648" is
  // the lowest value taken, while "$10" and "0x10" show that no other notation is read.
  for (const Case& c : cases) {
    FakeSession context;
    context.SetScript(std::string("<Item name='ProductVersionId' value='") + c.value + "'/>");
    EXPECT_EQ(TestProductInfo(context).GetProductVersionId(), c.id) << c.value;
  }
}

TEST(ProductInfo, SettingsAreReadOnEveryCall) {
  FakeSession context;
  context.SetScript("<Item name='ProductName' value='Old'/>");
  TestProductInfo info(context);
  EXPECT_EQ(info.GetProductName(), u"Old");
  // An entry put before the old one, its name in other case, wins on the next call, so nothing was
  // cached and names match in any case.
  context.fakeResources.script.Settings.insert(context.fakeResources.script.Settings.begin(), u"productname=New");
  EXPECT_EQ(info.GetProductName(), u"New");
}

TEST(ProductInfo, InstalledVersionText) {
  FakeSession context;
  TestProductInfo info(context);
  struct Case {
    int32_t version;
    const char16_t* text;
  } cases[] = {{5402, u"5.40"}, {3050, u"3.05"}, {4007, u"4.00"}, {0, u"0.00"}, {999, u"0.99"}, {12345, u"12.34"}};
  // 4007 keeps 0 as its minor part (7 / 10 = 0), and 12345 gives 345 / 10 = 34, so the major part
  // may have more than one digit.
  for (const Case& c : cases) {
    info.installed = c.version;
    EXPECT_EQ(info.GetInstalledVersionText(), c.text) << c.version;
  }
}

}  // namespace
}  // namespace setup
