/*
 * Tests the integration action against a fake session: the command line for each mix of choices,
 * Windows version and unattended run, the summary lines, and that undoing an execution restores
 * the saved registry keys in reverse order without running any program.
 */
#include "product/action_integrate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/setup_rollback.h"
#include "core/setup_summary_builder.h"
#include "core/setup_test_support.h"

namespace setup::vorn {
namespace {

using setup::testing::FakeSession;

// Every text is its own "section/key", so that the summary shows which were asked for.
struct KeyTexts : ISetupTextSource {
  // Returning section/key instead of real text lets the expected summary name each text it used.
  dux::String GetText(dux::StringView section, dux::StringView key) const override {
    return dux::String(section) + u"/" + dux::String(key);
  }
};

struct Windows {
  int32_t major, minor;
};
// Windows version numbers: 6.1 is Windows 7, 6.2 Windows 8, 6.3 Windows 8.1, 10.0 Windows 10.
constexpr Windows kWindows7{6, 1}, kWindows8{6, 2}, kWindows81{6, 3}, kWindows10{10, 0};

// A session in C:\Program Files\VORN\ with these "Integration" lines, on that Windows.
void Configure(FakeSession& session, const char16_t* integration, Windows windows, bool unattended) {
  session.destPath = u"C:\\Program Files\\VORN\\";
  // The section header is prepended, so an empty string gives an empty Integration section, where
  // every choice keeps its default.
  session.settings.LoadFromText(dux::String(u"[Integration]\r\n") + integration);
  // Only the unattended bit is set; every other option is off.
  session.options = unattended ? SetupOptionBit(soAuto) : 0;
  session.system.WindowsMajorVersion = [windows] { return windows.major; };
  session.system.WindowsMinorVersion = [windows] { return windows.minor; };
}

TEST(TSetupActionIntegrate, CommandLineFollowsTheChoicesTheRunAndWindows) {
  const struct {
    const char16_t* integration;
    Windows windows;
    bool unattended;
    const char16_t* switches;  // after the quoted program; null: nothing is run
  } cases[] = {
      {u"", kWindows10, false, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2 /REG_UI"},
      {u"", kWindows10, true, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2"},
      {u"", kWindows81, false, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2 /REG_UI"},
      {u"", kWindows8, false, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2 /REG_UI"},
      {u"", kWindows7, false, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2"},
      {u"IntegrateToWindows=1\r\nRegisterContextMenu=1\r\nAssociateWithFiles=1\r\n", kWindows7, true,
       u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2"},
      {u"IntegrateToWindows=0\r\nRegisterContextMenu=0\r\n", kWindows10, false, u" /REG=R2 /REG_UI"},
      {u"IntegrateToWindows=0\r\nRegisterContextMenu=0\r\n", kWindows10, true, u" /REG=R2"},
      {u"IntegrateToWindows=0\r\nAssociateWithFiles=0\r\n", kWindows10, false, u" /REG=M1"},
      {u"RegisterContextMenu=0\r\nAssociateWithFiles=0\r\n", kWindows10, false, u" /REG=L1 /REG=D1 /REG=R1"},
      {u"RegisterContextMenu=0\r\n", kWindows8, false, u" /REG=L1 /REG=D1 /REG=R1 /REG=R2 /REG_UI"},
      // Values that are not integers read as the defaults.
      {u"IntegrateToWindows=yes\r\nRegisterContextMenu=\r\nAssociateWithFiles=0\r\n", kWindows10, false,
       u" /REG=L1 /REG=D1 /REG=R1 /REG=M1"},
      {u"IntegrateToWindows=0\r\nRegisterContextMenu=0\r\nAssociateWithFiles=0\r\n", kWindows10, false, nullptr},
      {u"IntegrateToWindows=0\r\nRegisterContextMenu=0\r\nAssociateWithFiles=0\r\n", kWindows7, true, nullptr},
  };
  for (const auto& c : cases) {
    FakeSession session;
    Configure(session, c.integration, c.windows, c.unattended);
    // Configure fixes the folder, so the expected line is the quoted Elevator.exe path plus the
    // switches, or empty when none apply.
    const dux::String expected =
        c.switches ? u"\"C:\\Program Files\\VORN\\Elevator.exe\"" + dux::String(c.switches) : dux::String();
    EXPECT_EQ(dux::ToUtf8(TSetupActionIntegrate(session).CommandLine()), dux::ToUtf8(expected))
        << dux::ToUtf8(c.integration) << " on " << c.windows.major << "." << c.windows.minor
        << (c.unattended ? ", unattended" : "");
  }
}

TEST(TSetupActionIntegrate, SummaryListsTheChosenIntegration) {
  const struct {
    const char16_t* integration;
    const char16_t* summary;
  } cases[] = {
      {u"", u"PageIntegration/LB2:\r\n * PageIntegration/CB4\r\n * PageIntegration/CB5\r\n * PageIntegration/CB3\r\n"},
      {u"IntegrateToWindows=0\r\nAssociateWithFiles=0\r\n", u"PageIntegration/LB2:\r\n * PageIntegration/CB5\r\n"},
      {u"IntegrateToWindows=0\r\nRegisterContextMenu=0\r\nAssociateWithFiles=0\r\n", u""},
  };
  for (const auto& c : cases) {
    FakeSession session;
    Configure(session, c.integration, kWindows10, false);
    const KeyTexts texts;
    TSetupSummaryBuilder builder(texts);
    TSetupActionIntegrate(session).BuildSummary(builder);
    EXPECT_EQ(dux::ToUtf8(builder.ToString()), dux::ToUtf8(c.summary)) << dux::ToUtf8(c.integration);
  }
}

// Undoing a fresh installation's integration puts back each key Elevator.exe writes as it stood before, and
// runs nothing: "/REG=U" would take away what another copy's registration wrote there.
TEST(TSetupActionIntegrate, AnUndoPutsTheKeysBackInsteadOfRunningTheRemoval) {
  namespace fs = std::filesystem;
  // A random suffix keeps runs from sharing one folder.
  const fs::path folder = fs::temp_directory_path() / ("vorn_integrate_" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  // Execute returns early unless Elevator.exe exists, so a file of that name is written.
  std::ofstream(folder / "Elevator.exe") << "program";
  std::vector<dux::String> saved, restored, ran;
  TRollbackPlatform platform = MachineRollbackPlatform();
  // Each saved key is recorded, to compare with RegistryKeys after Execute.
  platform.SaveKey = [&](const dux::String& key) {
    saved.push_back(key);
    return dux::String(u"*/:");
  };
  platform.RestoreKey = [&](const dux::String& key, const dux::String&) { restored.push_back(key); };
  // Any program run through the rollback platform during Execute or Undo would be recorded here.
  platform.RunProgram = [&](const dux::String& command) { ran.push_back(command); };
  FakeSession session;
  session.moreKeys = TSetupActionIntegrate::RegistryKeys();
  // Unattended on Windows 10: all three choices apply, without /REG_UI.
  Configure(session, u"", kWindows10, true);
  // Set after Configure, which points the session at C:\Program Files\VORN\.
  session.destPath = dux::FromUtf8(folder.string()) + u"/";
  const std::unique_ptr<TSetupRollback> record = TSetupRollback::Begin(session.destPath, platform);
  session.SetRollback(record.get());
  TSetupActionIntegrate(session).Execute();
  // Every key is saved before the program runs, in the order of RegistryKeys.
  EXPECT_EQ(saved, TSetupActionIntegrate::RegistryKeys());
  EXPECT_TRUE(record->Undo().Problems.empty());
  // No program ran through the rollback platform, so no "/REG=U" removal took place.
  EXPECT_TRUE(ran.empty());
  std::reverse(saved.begin(), saved.end());
  // Keys come back in reverse order of saving, the last saved first.
  EXPECT_EQ(restored, saved);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace setup::vorn
