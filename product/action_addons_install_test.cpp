/*
 * Tests the add-on action: how the choices in [Common] become the add-on installer's command line
 * from addons.ini, that Execute looks nothing up when nothing is chosen and stops with the install
 * error when addons.ini is missing, and which summary lines each choice adds.
 */
#include "product/action_addons_install.h"

#include <gtest/gtest.h>

#include "core/setup_errors.h"
#include "core/setup_summary_builder.h"
#include "core/setup_test_support.h"
#include "dux/ini_file.h"

namespace setup::vorn {
namespace {

using setup::testing::FakeSession;

// addons.ini as the add-on installer's vendor writes it: keys in any case, the last of a repeated key wins.
std::unique_ptr<dux::TDUXStringList> AddonsIni() {
  auto lines = std::make_unique<dux::TDUXStringList>();
  lines->SetText(
      u"P4=VornExtras.exe\r\ncl=/OLD %s\r\nCL=/S "
      u"%s\r\np1=/NOASSOC\r\nP2=/VIEWER\r\nP3=/SHORTCUTS\r\nI0=addons.png\r\n");
  return lines;
}

TEST(TSetupActionAddonsInstall, ParametersFollowTheChoices) {
  const struct {
    TAddonChoices choices;
    const char* parameters;
  } cases[] = {
      {{.Extensions = true}, "/S "},
      {{.Viewer = true}, "/S /NOASSOC /VIEWER "},
      {{.Shortcuts = true}, "/S /NOASSOC /SHORTCUTS "},
      {{.Viewer = true, .Extensions = true}, "/S /VIEWER "},
      {{.Viewer = true, .Extensions = true, .Shortcuts = true}, "/S /VIEWER /SHORTCUTS "},
      {{.Viewer = true, .Shortcuts = true}, "/S /NOASSOC /VIEWER /SHORTCUTS "},
  };
  const auto ini = AddonsIni();
  for (const auto& c : cases) {
    // The lowercase cl and p1 lines show both rules: the later CL replaces /OLD, and p1 serves as
    // P1.
    EXPECT_EQ(dux::ToUtf8(TSetupActionAddonsInstall::AddonParameters(c.choices, *ini)), c.parameters)
        << c.choices.Viewer << c.choices.Extensions << c.choices.Shortcuts;
  }
}

TEST(TSetupActionAddonsInstall, ChoicesComeFromCommonAndDefaultToOff) {
  dux::TDUXIniFile settings;
  settings.LoadFromText(
      u"[Common]\r\nAddonsViewer=1\r\nAddonsExtensions=yes\r\n[Integration]\r\nAddonsShortcuts=1\r\n");
  const TAddonChoices choices = TAddonChoices::Read(settings);
  EXPECT_TRUE(choices.Viewer);
  EXPECT_FALSE(choices.Extensions);
  EXPECT_FALSE(choices.Shortcuts);
}

// The fake resources hold no file at all: any look-up raises "Cannot locate".
TEST(TSetupActionAddonsInstall, NothingChosenLooksUpNothing) {
  FakeSession session;
  // AddonsShortcuts is absent, so it defaults to off.
  session.settings.LoadFromText(u"[Common]\r\nAddonsViewer=0\r\nAddonsExtensions=0\r\n");
  EXPECT_NO_THROW(TSetupActionAddonsInstall(session).Execute());
}

TEST(TSetupActionAddonsInstall, WithoutAddonsIniTheRunStops) {
  FakeSession session;
  session.settings.LoadFromText(u"[Common]\r\nAddonsShortcuts=1\r\n");
  try {
    TSetupActionAddonsInstall(session).Execute();
    FAIL() << "no error";
  } catch (const EInstallerInstallError& error) {
    EXPECT_EQ(dux::ToUtf8(error.Message()), "Cannot locate \"addons.ini\" file in setup archive");
  }
}

// Answers section/key, so the summary shows exactly which texts BuildSummary asked for.
struct KeyTexts : ISetupTextSource {
  dux::String GetText(dux::StringView section, dux::StringView key) const override {
    return dux::String(section) + u"/" + dux::String(key);
  }
};

// The last case shows that with nothing chosen the summary is empty, even though BuildSummary
// still adds the header.
TEST(TSetupActionAddonsInstall, SummaryListsTheChosenAddons) {
  const struct {
    const char16_t* common;
    const char16_t* summary;
  } cases[] = {
      {u"AddonsViewer=1\r\nAddonsExtensions=1\r\nAddonsShortcuts=1\r\n",
       u"PageAddons/Title:\r\n * PageAddons/CB1\r\n * PageAddons/CB2\r\n * PageAddons/CB3\r\n"},
      {u"AddonsExtensions=1\r\n", u"PageAddons/Title:\r\n * PageAddons/CB2\r\n"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    FakeSession session;
    session.settings.LoadFromText(dux::String(u"[Common]\r\n") + c.common);
    const KeyTexts texts;
    TSetupSummaryBuilder builder(texts);
    TSetupActionAddonsInstall(session).BuildSummary(builder);
    EXPECT_EQ(dux::ToUtf8(builder.ToString()), dux::ToUtf8(c.summary));
  }
}

}  // namespace
}  // namespace setup::vorn
