// The integration action runs the registration program of the program folder, quoted, with the switches
// of the choices; a stand-in Elevator.exe records its command line.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/setup_test_support.h"
#include "dux/win/os_error.h"
#include "product/action_integrate.h"
#include "product/product_test_files.h"
#include "product/win/scoped_environment.h"

namespace setup::vorn {
namespace {

using dux::win::W;
using setup::testing::FakeSession;
using testing::ScopedEnvironment;
using testing::TempTree;

TEST(TSetupActionIntegrateWin, RunsTheQuotedElevatorWithTheChosenSwitchesOrNothing) {
  const struct {
    const char* what;
    bool elevator;
    const char16_t* integration;
    bool unattended;
    const char16_t* switches;  // null: not started
  } cases[] = {
      {"interactive", true, u"", false, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2 /REG_UI"},
      {"unattended", true, u"RegisterContextMenu=0\r\n", true, u" /REG=L1 /REG=D1 /REG=R1 /REG=R2"},
      {"nothing chosen", true, u"IntegrateToWindows=0\r\nRegisterContextMenu=0\r\nAssociateWithFiles=0\r\n", false,
       nullptr},
      {"no Elevator.exe", false, u"", false, nullptr},
  };
  for (const auto& c : cases) {
    TempTree tree;
    tree.Dir("Apps X/VORN");
    if (c.elevator) {
      ASSERT_TRUE(CopyFileW(W(dux::FromUtf8(ELEVATOR_TEST_STUB)), W(tree.Path("Apps X/VORN/Elevator.exe")), FALSE));
    }
    // The stub writes its command line to the file named by this variable, so an absent file means
    // it never ran.
    const ScopedEnvironment marker(L"VORN_ELEVATOR_MARKER", tree.Path("marker.txt"));
    FakeSession session;
    session.destPath = tree.Folder("Apps X/VORN");
    session.moreKeys = TSetupActionIntegrate::RegistryKeys();  // the door lets the run change only these
    session.settings.LoadFromText(dux::String(u"[Integration]\r\n") + c.integration);
    session.options = c.unattended ? SetupOptionBit(soAuto) : 0;
    // Windows is fixed at 10.0, so the expected switches do not depend on the machine the test
    // runs on.
    session.system.WindowsMajorVersion = [] { return 10; };
    session.system.WindowsMinorVersion = [] { return 0; };

    TSetupActionIntegrate(session).Run();

    if (!c.switches) {
      EXPECT_FALSE(tree.Exists("marker.txt")) << c.what;
      continue;
    }
    const dux::String expected = u"\"" + tree.Path("Apps X/VORN/Elevator.exe") + u"\"" + c.switches;
    // The marker holds UTF-16LE text, so it is decoded before the comparison.
    EXPECT_EQ(dux::ToUtf8(dux::DecodeUtf16LE(tree.Read("marker.txt"))), dux::ToUtf8(expected)) << c.what;
    // A started run must not report any status text.
    EXPECT_TRUE(session.statusTexts.empty()) << c.what;
  }
}

}  // namespace
}  // namespace setup::vorn
