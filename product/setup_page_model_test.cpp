/*
 * Tests the setup page model by driving a session with scripted user input, then checking the
 * destination, a one-line rendering of the page view and whether the integration page is active.
 * Each case builds a fresh SessionFixture whose product reports installed copies at fixed folders,
 * so typing one of those folders switches the page into update mode. BrowsedDestination is checked
 * on its own for how it appends the product name. A last test counts installed-copy loads to show
 * that an unchanged path is not read again.
 */
#include "product/setup_page_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/setup_test_support.h"
#include "dux/text.h"

namespace setup::vorn {
namespace {

using dux::String;
using setup::testing::InstalledCopy;
using setup::testing::SessionFixture;

// The name is appended only when the last component is not already the name, ignoring case:
// "D:\Apps\vorn\" stays, but "D:\VORN2" becomes "D:\VORN2\VORN". A root gets no doubled backslash
// ("E:\" gives "E:\VORN"). A kept name comes back with a trailing backslash, while an appended one
// gets none.
TEST(SetupPageModel, BrowsedFolderGetsTheProductNameOnce) {
  struct Case {
    const char16_t* picked;
    const char16_t* destination;
  } cases[] = {
      {u"D:\\Apps", u"D:\\Apps\\VORN"},         {u"D:\\Apps\\", u"D:\\Apps\\VORN"},
      {u"D:\\Apps\\VORN", u"D:\\Apps\\VORN\\"}, {u"D:\\Apps\\vorn\\", u"D:\\Apps\\vorn\\"},
      {u"D:\\VORN2", u"D:\\VORN2\\VORN"},       {u"E:\\", u"E:\\VORN"},
  };
  // The failure message names the picked folder, so a wrong case can be found among the six.
  for (const Case& c : cases)
    EXPECT_EQ(dux::ToUtf8(BrowsedDestination(c.picked, u"VORN")), dux::ToUtf8(c.destination)) << dux::ToUtf8(c.picked);
}

// The page's controls in one line: "update:checked backup:unchecked mode:off portable W1", then the refusal
// and a Next that is off: "installed refused:DestDriveRoot next:off".
std::string Describe(const TSetupPageView& view) {
  std::string text;
  // Hidden boxes add nothing, so a page with no installed copy renders as just "installed" or
  // "portable".
  if (view.UpdateVisible) text += view.UpdateChecked ? "update:checked " : "update:unchecked ";
  if (view.BackupVisible) text += view.BackupChecked ? "backup:checked " : "backup:unchecked ";
  // Only a disabled mode choice is written; an enabled one adds nothing.
  text += view.ModeEnabled ? "" : "mode:off ";
  text += view.Portable ? "portable" : "installed";
  for (const String& warning : view.Warnings) text += " " + dux::ToUtf8(warning);
  if (!view.Refusal.empty()) text += " refused:" + dux::ToUtf8(view.Refusal);
  if (!view.NextEnabled) text += " next:off";
  return text;
}

// A user's input on the page: 'T' types a path, 'B' browses to a folder, 'P' and 'I' choose portable or
// installed mode, 'U' sets the update and backup boxes ("11": both checked, "10": update without backup).
struct Step {
  // The input letter that the switch in WalksThePageCases dispatches on.
  char input;
  // Defaults to empty, so 'P' and 'I' steps need no value.
  const char16_t* value = u"";
};

TEST(SetupPageModel, WalksThePageCases) {
  // Three copies: one updatable in installed mode, one updatable in portable mode, and one that
  // may not be updated.
  const InstalledCopy updatable{.updatable = true, .portable = false, .version = 5402};
  const InstalledCopy updatablePortable{.updatable = true, .portable = true, .version = 5000};
  const InstalledCopy tooOld{.updatable = false, .portable = false, .version = 3000};
  // `elsewhere` sets installedElsewhere on the product. `integration` is the expected
  // IntegrationPageActive. Across these cases it is false exactly when the view is portable or
  // shows update checked with the mode off.
  struct Case {
    const char* name;
    bool elsewhere;
    std::vector<Step> steps;
    const char16_t* destination;
    const char* view;
    bool integration;
  } cases[] = {
      {"fresh", false, {}, u"C:\\Program Files\\VORN\\", "installed", true},
      {"portable leaves Program Files", false, {{'P'}}, u"C:\\Users\\me\\Desktop\\VORN\\", "portable", false},
      {"installed again restores the default", false, {{'P'}, {'I'}}, u"C:\\Program Files\\VORN\\", "installed", true},
      {"portable keeps a folder outside Program Files",
       false,
       {{'T', u"D:\\Apps\\VORN"}, {'P'}},
       u"D:\\Apps\\VORN\\",
       "portable",
       false},
      {"installed keeps a folder that is not the portable one",
       false,
       {{'T', u"D:\\Apps\\VORN"}, {'P'}, {'I'}},
       u"D:\\Apps\\VORN\\",
       "installed",
       true},
      {"installed keeps a changed portable folder",
       false,
       {{'P'}, {'T', u"C:\\Users\\me\\Desktop\\VORN\\Sub"}, {'I'}},
       u"C:\\Users\\me\\Desktop\\VORN\\Sub\\",
       "installed",
       true},
      {"a typed portable path into Program Files is installed",
       false,
       {{'T', u"D:\\Apps\\VORN"}, {'P'}, {'T', u"C:\\Program Files\\VORN"}},
       u"C:\\Program Files\\VORN\\",
       "installed",
       true},
      {"browse appends the name", false, {{'B', u"D:\\Apps"}}, u"D:\\Apps\\VORN\\", "installed", true},
      {"browse keeps the name", false, {{'B', u"D:\\Apps\\Vorn"}}, u"D:\\Apps\\Vorn\\", "installed", true},
      {"updatable copy",
       false,
       {{'T', u"D:\\Old"}},
       u"D:\\Old\\",
       "update:checked backup:checked mode:off installed W1",
       false},
      {"updatable portable copy",
       false,
       {{'T', u"E:\\VORN"}},
       u"E:\\VORN\\",
       "update:checked backup:checked mode:off portable W1",
       false},
      {"update without backup",
       false,
       {{'T', u"D:\\Old"}, {'U', u"10"}},
       u"D:\\Old\\",
       "update:checked backup:unchecked mode:off installed W1",
       false},
      {"update unchecked",
       false,
       {{'T', u"D:\\Old"}, {'U', u"01"}},
       u"D:\\Old\\",
       "update:unchecked installed W3",
       true},
      {"update checked again",
       false,
       {{'T', u"D:\\Old"}, {'U', u"01"}, {'U', u"11"}},
       u"D:\\Old\\",
       "update:checked backup:checked mode:off installed W1",
       false},
      {"too old to update", false, {{'T', u"D:\\Ancient"}}, u"D:\\Ancient\\", "installed W3", true},
      {"installed elsewhere", true, {}, u"C:\\Program Files\\VORN\\", "installed W3", true},
      {"installed elsewhere, portable", true, {{'P'}}, u"C:\\Users\\me\\Desktop\\VORN\\", "portable", false},
      {"emptied", false, {{'T', u""}}, u"", "installed next:off", true},
      {"a drive root", false, {{'T', u"C:\\"}}, u"C:\\", "installed refused:DestDriveRoot next:off", true},
      {"Program Files itself",
       false,
       {{'T', u"c:\\program files"}},
       u"c:\\program files\\",
       "installed refused:DestSystemFolder next:off",
       true},
      {"a relative name", false, {{'T', u"VORN"}}, u"VORN\\", "installed refused:DestNotFullPath next:off", true},
      {"the portable mode's desktop itself",
       false,
       {{'P'}, {'T', u"C:\\Users\\me\\Desktop"}},
       u"C:\\Users\\me\\Desktop\\",
       "portable refused:DestSystemFolder next:off",
       false},
      {"browsing to a root appends the name", false, {{'B', u"C:\\"}}, u"C:\\VORN\\", "installed", true},
      {"a good folder after a refused one",
       false,
       {{'T', u"C:\\Windows"}, {'T', u"C:\\Apps\\VORN"}},
       u"C:\\Apps\\VORN\\",
       "installed",
       true},
      {"inside the Windows folder",
       false,
       {{'T', u"C:\\Windows\\VORN"}},
       u"C:\\Windows\\VORN\\",
       "installed refused:DestInsideWindows next:off",
       true},
      {"a refused folder's installed copy is not offered a warning",
       true,
       {{'T', u"C:\\Users\\me"}},
       u"C:\\Users\\me\\",
       "update:checked backup:checked mode:off portable refused:DestSystemFolder next:off",
       false},
  };
  // A new fixture per case, so no earlier case's steps carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The keys end in a backslash, as DestPath spells a typed folder: "D:\Old" is matched as
    // "D:\Old\".
    SessionFixture fixture(u"", [&](auto&, auto& product) {
      product.installed[u"D:\\Old\\"] = updatable;
      product.installed[u"E:\\VORN\\"] = updatablePortable;
      product.installed[u"D:\\Ancient\\"] = tooOld;
      // This folder is also refused as a system folder. The last case uses it to show the update
      // boxes without any warning.
      product.installed[u"C:\\Users\\me\\"] = updatablePortable;
      product.installedElsewhere = c.elsewhere;
    });
    TSetup& setup = *fixture.setup;
    for (const Step& step : c.steps) {
      switch (step.input) {
        // A typed path is applied as given. The expected destinations show a trailing backslash is
        // added to any non-empty path, and an empty one stays empty.
        case 'T': ApplyDestPath(setup, step.value); break;
        // Browsing goes through BrowsedDestination first: "D:\Apps" becomes "D:\Apps\VORN", then
        // "D:\Apps\VORN\".
        case 'B': ApplyDestPath(setup, BrowsedDestination(step.value, u"VORN")); break;
        case 'P': ApplyMode(setup, true); break;
        case 'I': ApplyMode(setup, false); break;
        // Two characters: the first sets the update box and the second the backup box, so "10" is
        // update without backup.
        case 'U': ApplyUpdateOptions(setup, step.value[0] == u'1', step.value[1] == u'1'); break;
        // FAIL returns from the test body, so the remaining cases are skipped as well.
        default: FAIL() << "unknown input " << step.input;
      }
    }
    EXPECT_EQ(dux::ToUtf8(setup.DestPath()), dux::ToUtf8(c.destination));
    EXPECT_EQ(Describe(SetupPageView(setup)), c.view);
    EXPECT_EQ(IntegrationPageActive(setup), c.integration);
  }
}

// An existing folder that users other than the administrators may change keeps its rights, and the page says
// that programs with administrator rights will start from it; a refused folder is not warned about.
TEST(SetupPageModel, WarnsOfAFolderOthersMayChange) {
  TSetupSystem system = WithMachineDefaults({});
  system.FolderOpenToNonAdministrators = [](const String& folder) {
    // Compared with the trailing backslash that DestPath gives a typed folder.
    return folder == u"D:\\Shared\\VORN\\" || folder == u"D:\\Old\\" || folder == u"C:\\";
  };
  SessionFixture fixture(
      u"",
      [](auto&, auto& product) {
        product.installed[u"D:\\Old\\"] = InstalledCopy{.updatable = true, .portable = false, .version = 5402};
      },
      system);
  // D:\Old is both updatable and open, so it shows W1 and W4. D:\Apps\VORN is not in the predicate
  // and gets no warning.
  const struct {
    const char16_t* path;
    const char* view;
  } cases[] = {
      {u"D:\\Shared\\VORN", "installed W4"},
      {u"D:\\Old", "update:checked backup:checked mode:off installed W1 W4"},
      {u"D:\\Apps\\VORN", "installed"},
      {u"C:\\", "installed refused:DestDriveRoot next:off"},
  };
  // One fixture for all paths: each path replaces the previous one, so a warning must not linger
  // from an earlier path.
  for (const auto& c : cases) {
    ApplyDestPath(*fixture.setup, c.path);
    EXPECT_EQ(Describe(SetupPageView(*fixture.setup)), c.view) << dux::ToUtf8(c.path);
  }
}

TEST(SetupPageModel, AnEqualPathLeavesTheInstalledCopyUnread) {
  SessionFixture fixture(u"");
  // Taken after the fixture is built, since building it may already have loaded once.
  const int loads = fixture.product->loadCount;
  // Applying the current path returns false and reads nothing. A different path returns true and
  // loads exactly once.
  EXPECT_FALSE(ApplyDestPath(*fixture.setup, fixture.setup->DestPath()));
  EXPECT_EQ(fixture.product->loadCount, loads);
  EXPECT_TRUE(ApplyDestPath(*fixture.setup, u"D:\\Other"));
  EXPECT_EQ(fixture.product->loadCount, loads + 1);
}

}  // namespace
}  // namespace setup::vorn
