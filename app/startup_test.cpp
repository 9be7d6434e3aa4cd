// The start-up sequence in-process, over a session of fakes and seams that record what the program asked
// of the system. Under Wine everybody is an administrator, so elevation is only testable this way.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "core/exit_codes.h"
#include "core/setup_errors.h"
#include "core/setup_test_support.h"
#include "package/package.h"

namespace setup::app {
namespace {

using testing::ActionScript;
using testing::FakeProductInfo;
using testing::FakeResources;
using testing::InstalledCopy;
using testing::SessionFixture;
using testing::TestActions;
using testing::TestEvent;

struct Box {
  String text;
  String caption;
  uint32_t style;
  uint32_t closeAfterSeconds;
  String destPath;  // the session's destination while the box was shown; "-" without a session
};

// Seams that record every call; each field says what the fake system answers.
struct FakeSystem {
  bool productClass = true;
  bool vista = true;
  bool admin = true;
  int elevatedCode = kExitDone;
  bool fromTemp = false;
  std::set<String> folders;
  std::function<void(FakeResources&, FakeProductInfo&)> configure;
  std::function<std::unique_ptr<TSetup>(const String&)> createSession;  // replaces the fakes' session
  TSetupSystem sessionSystem;  // what the session asks of the machine; the machine's answers where unset

  std::vector<String> elevated;
  std::vector<intptr_t> spawnWindows;
  std::vector<String> uninstallerRelaunches;
  int copyResult = kExitDone;   // what the uninstaller's copy hands back
  std::vector<int> handedOver;  // what this process handed to an uninstaller waiting for it
  std::vector<String> spawned;
  std::vector<Box> boxes;
  std::vector<String> reports;  // what a silent failure left to be read afterwards
  std::vector<String> notes;    // what a silent run noted beside its work
  int sessions = 0;
  int wizardCode = kExitDone;         // what the wizard answers when its window closes
  std::function<void()> wizardFails;  // raises while the window is built
  std::vector<String> wizards;        // the session's destination for each wizard run

  TStartupSeams Seams() {
    TStartupSeams s;
    s.HasProductInfoClass = [this] { return productClass; };
    s.IsWindowsVistaOrLater = [this] { return vista; };
    s.IsAdministrator = [this] { return admin; };
    s.RelaunchElevated = [this](const String& arguments) {
      elevated.push_back(arguments);
      return elevatedCode;
    };
    s.InitializeSpawnService = [this](intptr_t window) { spawnWindows.push_back(window); };
    s.CreateSession = [this](const String& arguments) {
      ++sessions;
      if (createSession) return createSession(arguments);
      // The fixture stays: the session records the programs it starts in it.
      fixture = std::make_unique<SessionFixture>(arguments, configure, sessionSystem);
      return std::move(fixture->setup);
    };
    s.FolderExists = [this](const String& folder) { return folders.count(folder) != 0; };
    s.IsRunningFromTempFolder = [this] { return fromTemp; };
    s.RelaunchUninstallerFromTemp = [this](const String& arguments) {
      uninstallerRelaunches.push_back(arguments);
      return copyResult;
    };
    s.HandOverUninstallerResult = [this](int exitCode) { handedOver.push_back(exitCode); };
    s.ShowMessage = [this](const String& text, const String& caption, uint32_t style, uint32_t closeAfterSeconds) {
      boxes.push_back(
          {text, caption, style, closeAfterSeconds, HasSetupInstance() ? SetupInstance().DestPath() : u"-"});
    };
    s.ReportSilentFailure = [this](const String& text) { reports.push_back(text); };
    s.ReportSilentNote = [this](const String& text) { notes.push_back(text); };
    s.RunWizard = [this](TSetup& setup) {
      wizards.push_back(setup.DestPath());
      if (wizardFails) wizardFails();
      return wizardCode;
    };
    s.ExceptionStackText = [] { return String(u"Setup.exe+0x10\r\nSetup.exe+0x20"); };
    return s;
  }

  int Run(const String& arguments) {
    const int code = RunStartup(arguments, Seams());
    if (fixture) spawned = fixture->spawned;
    return code;
  }

 private:
  std::unique_ptr<SessionFixture> fixture;
};

// The error box's first line is the message, followed by the class name and the stack.
void ExpectErrorBox(const FakeSystem& system, StringView message, StringView className) {
  ASSERT_EQ(system.boxes.size(), 1u);
  const Box& box = system.boxes[0];
  EXPECT_EQ(box.caption, u"Setup");
  EXPECT_EQ(box.style, kBoxError);
  EXPECT_EQ(box.text, BugReportText(message, className, u"Setup.exe+0x10\r\nSetup.exe+0x20"));
}

// The run went to the wizard once and showed no box of its own.
void ExpectWizard(const FakeSystem& system) {
  EXPECT_EQ(system.wizards.size(), 1u);
  EXPECT_TRUE(system.boxes.empty());
}

TEST(Startup, BugReportNamesMessageClassAndStack) {
  EXPECT_EQ(BugReportText(u"Package was corrupted", u"ESetupPackageReadError", u"Setup.exe+0x1A\r\nSetup.exe+0x2B"),
            u"Package was corrupted\r\n\r\nException class: ESetupPackageReadError\r\n\r\n"
            u"Call stack:\r\nSetup.exe+0x1A\r\nSetup.exe+0x2B");
  EXPECT_EQ(BugReportText(u"m", u"E", u""), u"m\r\n\r\nException class: E");
}

TEST(Startup, WithoutProductClassSetupIsMalformedBeforeElevation) {
  FakeSystem system;
  system.productClass = false;
  system.admin = false;
  EXPECT_EQ(system.Run(u""), kExitCouldNotStart);
  ExpectErrorBox(system, u"Setup is malformed", u"EInstallerGeneralError");
  EXPECT_TRUE(system.elevated.empty());
  EXPECT_EQ(system.sessions, 0);
}

// A first instance ends with the elevated instance's code (declined: 2) and builds no session.
TEST(Startup, NonAdministratorRelaunchesElevatedAndPassesItsExitCodeOn) {
  for (const int elevatedCode : {kExitDone, kExitDeclined, kExitFailed, kExitCancelled}) {
    FakeSystem system;
    system.admin = false;
    system.elevatedCode = elevatedCode;
    EXPECT_EQ(system.Run(u"/AUTO /SILENT"), elevatedCode);
    EXPECT_EQ(system.elevated, (std::vector<String>{u"/AUTO /SILENT"}));
    EXPECT_TRUE(system.boxes.empty());
    EXPECT_EQ(system.sessions, 0);
  }
}

TEST(Startup, ElevatedInstanceTakesTheSpawnWindowFromSkipUac) {
  const struct {
    const char16_t* arguments;
    intptr_t window;
  } cases[] = {{u"/SKIPUAC=1234 /AUTO", 1234}, {u"/SKIPUAC=abc /AUTO", 0}, {u"/skipuac=77", 77}};
  for (const auto& c : cases) {
    FakeSystem system;
    EXPECT_EQ(system.Run(c.arguments), kExitDone) << dux::ToUtf8(c.arguments);
    EXPECT_EQ(system.spawnWindows, (std::vector<intptr_t>{c.window}));
    EXPECT_TRUE(system.elevated.empty());
    ExpectWizard(system);
  }
}

// Elevation that did not give administrator rights, or a system without elevation, stops at the box.
TEST(Startup, StillNoAdministratorEndsInTheBox) {
  for (const bool vista : {true, false}) {
    FakeSystem system;
    system.vista = vista;
    system.admin = false;
    EXPECT_EQ(system.Run(vista ? u"/SKIPUAC=5" : u""), kExitCouldNotStart);
    ExpectErrorBox(system, u"Administrator rights are required to process this operation.",
                   u"EInstallerNoAdminRightsError");
    EXPECT_TRUE(system.elevated.empty());
    EXPECT_EQ(system.sessions, 0);
  }
}

TEST(Startup, SessionFailuresEndInTheBox) {
  FakeSystem corrupted;
  corrupted.createSession = [](const String&) -> std::unique_ptr<TSetup> { throw ESetupPackageReadError(); };
  EXPECT_EQ(corrupted.Run(u"/AUTO /SILENT"), kExitCouldNotStart);
  ExpectErrorBox(corrupted, u"Package was corrupted", u"ESetupPackageReadError");

  FakeSystem update;
  EXPECT_EQ(update.Run(u"/AUTO /UPDATE"), kExitCouldNotStart);
  ExpectErrorBox(update, u"Cannot install update on v0.00", u"EInstallerUpdateError");
}

TEST(Startup, WithoutSilentTheWizardRunsAndItsCodeIsTheRunsCode) {
  for (const char16_t* arguments : {u"", u"/AUTO", u"/SILENT", u"/AUTO /UPDATE /SILENT"}) {
    for (const int code : {kExitDone, kExitDeclined, kExitFailed, kExitCancelled}) {
      FakeSystem system;
      system.configure = [](FakeResources&, FakeProductInfo& product) {
        product.installed[u"C:\\Program Files\\VORN\\"] = InstalledCopy{true, false, 5300};
      };
      system.wizardCode = code;
      EXPECT_EQ(system.Run(arguments), code) << dux::ToUtf8(arguments);
      ExpectWizard(system);
      EXPECT_EQ(system.wizards[0], u"C:\\Program Files\\VORN\\");
    }
  }
}

TEST(Startup, AWizardThatCannotBeBuiltEndsInTheBox) {
  FakeSystem system;
  system.wizardFails = [] { throw EInstallerInstallError(u"Cannot locate \"header.png\" file in setup archive"); };
  EXPECT_EQ(system.Run(u""), kExitCouldNotStart);
  ExpectErrorBox(system, u"Cannot locate \"header.png\" file in setup archive", u"EInstallerInstallError");
}

TEST(Startup, Uninstaller) {
  const auto uninstaller = [](FakeResources& resources, FakeProductInfo&) { resources.uninstaller = true; };
  // PATH naming an existing folder: the destination, wherever the uninstaller runs; as earlier releases
  // wrote it, with the trailing backslash doubled as the relaunch writes it now, or quoted whole.
  for (const char16_t* arguments :
       {u"/PATH=\"C:\\Program Files\\VORN\\\" /AUTO", u"/PATH=\"C:\\Program Files\\VORN\\\\\" /AUTO",
        u"\"/PATH=C:\\Program Files\\VORN\\\\\" /AUTO"}) {
    FakeSystem withPath;
    withPath.configure = uninstaller;
    withPath.folders = {u"C:\\Program Files\\VORN\\"};
    EXPECT_EQ(withPath.Run(arguments), kExitDone) << dux::ToUtf8(arguments);
    ExpectWizard(withPath);
    EXPECT_EQ(withPath.wizards[0], u"C:\\Program Files\\VORN\\");
    EXPECT_TRUE(withPath.uninstallerRelaunches.empty());
    EXPECT_TRUE(withPath.handedOver.empty());  // not a copy in the temporary folder: nobody waits for it
  }

  // Without a usable PATH the installed uninstaller hands over to a temporary copy and ends with the
  // copy's result, whatever it is.
  for (const char16_t* arguments : {u"/AUTO", u"/PATH=C:\\Gone /AUTO"}) {
    for (const int result : {kExitDone, kExitFailed, kExitCancelled}) {
      FakeSystem installed;
      installed.configure = uninstaller;
      installed.copyResult = result;
      EXPECT_EQ(installed.Run(arguments), result);
      EXPECT_EQ(installed.uninstallerRelaunches, (std::vector<String>{arguments}));
      EXPECT_TRUE(installed.boxes.empty());
      EXPECT_TRUE(installed.handedOver.empty());
    }
  }

  // A copy in the temporary folder never relaunches itself again, and hands its result over also when it
  // could not start.
  FakeSystem copy;
  copy.configure = uninstaller;
  copy.fromTemp = true;
  EXPECT_EQ(copy.Run(u"/PATH=C:\\Gone"), kExitCouldNotStart);
  ExpectErrorBox(copy, u"Cannot start the Uninstaller", u"EInstallerMysteryError");
  EXPECT_TRUE(copy.uninstallerRelaunches.empty());
  EXPECT_EQ(copy.handedOver, (std::vector<int>{kExitCouldNotStart}));

  FakeSystem running;
  running.configure = uninstaller;
  running.fromTemp = true;
  running.folders = {u"C:\\Program Files\\VORN\\"};
  running.wizardCode = kExitCancelled;
  EXPECT_EQ(running.Run(u"/PATH=\"C:\\Program Files\\VORN\\\" /AUTO"), kExitCancelled);
  EXPECT_EQ(running.handedOver, (std::vector<int>{kExitCancelled}));
}

struct SilentRun {
  ActionScript script;
  FakeSystem system;
  explicit SilentRun(int actions) {
    ActionScript::Current() = &script;
    system.configure = [actions](FakeResources& resources, FakeProductInfo& product) {
      resources.script.LoadFromBytes(
          "<s><product><Settings><Item name='ProductName' value='VORN'/></Settings>"
          "<Actions><File name='$DEST\\VORN.exe'/></Actions></product></s>");
      product.installed[u"D:\\A\\"] = InstalledCopy{true, false, 5300};
      product.actionClasses = TestActions(actions);
    };
  }
  ~SilentRun() { ActionScript::Current() = nullptr; }
};

TEST(Startup, SilentRunSucceedsAndStartsThePostInstallPrograms) {
  SilentRun run(3);
  EXPECT_EQ(run.system.Run(u"/AUTO=D:\\A /SILENT /RUN"), kExitDone);
  EXPECT_EQ(run.script.executed, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(run.system.boxes.empty());
  EXPECT_EQ(run.system.spawned, (std::vector<String>{u"D:\\A\\VORN.exe"}));
}

TEST(Startup, FailedSilentRunShowsTheErrorListAndEndsWithFour) {
  SilentRun run(3);
  run.script.behaviour[2] = [](TSetupAction&) { throw EInstallerInstallError(u"Disk full"); };
  EXPECT_EQ(run.system.Run(u"/AUTO=D:\\A /SILENT /RUN"), kExitFailed);
  EXPECT_EQ(run.script.executed, (std::vector<int>{1, 2}));
  ASSERT_EQ(run.system.boxes.size(), 1u);
  EXPECT_TRUE(run.system.boxes[0].text.starts_with(u"Disk full\r\n--------------------\r\n"));
  EXPECT_NE(run.system.boxes[0].text.find(u"Exception class: EInstallerInstallError"), String::npos);
  EXPECT_TRUE(run.system.spawned.empty());
  // Nobody need answer: the box closes by itself, and the reason stays readable afterwards.
  EXPECT_EQ(run.system.boxes[0].closeAfterSeconds, kSilentBoxSeconds);
  EXPECT_EQ(run.system.reports, std::vector<String>{run.system.boxes[0].text});
}

// A destination that users other than the administrators may change keeps its rights; a silent run says so
// where its reasons go, and installs.
TEST(Startup, SilentRunNotesAFolderOthersMayChange) {
  SilentRun run(2);
  const auto actions = run.system.configure;
  run.system.configure = [&actions](FakeResources& resources, FakeProductInfo& product) {
    actions(resources, product);
    resources.texts[u"Common/W4"] = u"Others may change \"%s\"";
  };
  run.system.sessionSystem.FolderOpenToNonAdministrators = [](const String& folder) { return folder == u"D:\\A\\"; };
  EXPECT_EQ(run.system.Run(u"/AUTO=D:\\A /SILENT"), kExitDone);
  EXPECT_EQ(run.system.notes, std::vector<String>{u"Others may change \"D:\\A\\\""});
  EXPECT_EQ(run.script.executed, (std::vector<int>{1, 2}));
  EXPECT_TRUE(run.system.boxes.empty());

  SilentRun closed(2);
  closed.system.sessionSystem.FolderOpenToNonAdministrators = [](const String&) { return false; };
  EXPECT_EQ(closed.system.Run(u"/AUTO=D:\\A /SILENT"), kExitDone);
  EXPECT_TRUE(closed.system.notes.empty());
}

// A refusal of the user's choice met while working (too little room) is told as it is, beside no fault; a
// fault beside it still brings its class and stack.
TEST(Startup, SilentRunRefusedWhileWorkingIsToldPlainly) {
  SilentRun run(3);
  run.script.behaviour[2] = [](TSetupAction&) { throw EInstallerRefusal(u"Not enough room on D:\\"); };
  EXPECT_EQ(run.system.Run(u"/AUTO=D:\\A /SILENT"), kExitFailed);
  ASSERT_EQ(run.system.boxes.size(), 1u);
  EXPECT_EQ(run.system.boxes[0].text, u"Not enough room on D:\\\r\n");
  EXPECT_EQ(run.system.reports, std::vector<String>{run.system.boxes[0].text});
}

// Only /AUTO /SILENT together make a silent run; any other failure waits for the user and reports nothing.
TEST(Startup, OnlyASilentRunsBoxClosesByItself) {
  const struct {
    const char16_t* arguments;
    bool silent;
  } cases[] = {{u"/AUTO /SILENT", true},
               {u"/AUTO=D:\\A /SILENT /RUN", true},
               {u"/AUTO", false},
               {u"/SILENT", false},
               {u"", false}};
  for (const auto& c : cases) {
    FakeSystem system;
    system.productClass = false;  // "Setup is malformed", whatever the switches
    EXPECT_EQ(system.Run(c.arguments), kExitCouldNotStart) << dux::ToUtf8(c.arguments);
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(system.boxes[0].closeAfterSeconds, c.silent ? kSilentBoxSeconds : 0u) << dux::ToUtf8(c.arguments);
    EXPECT_EQ(system.reports.size(), c.silent ? 1u : 0u) << dux::ToUtf8(c.arguments);
  }
}

// A destination that cannot be installed into ends an unattended run before any work, with the reason in
// the language's words and the path as given; a silent run's box closes by itself and leaves the reason.
TEST(Startup, RefusedAutoDestinationEndsInTheBoxBeforeAnyWork) {
  const struct {
    const char16_t* arguments;
    const char16_t* message;
    bool silent;
  } cases[] = {
      {u"/AUTO=C:\\ /SILENT", u"Not into \"C:\\\": a root", true},
      {u"/AUTO=\"c:\\program files\\vorn\\..\" /SILENT", u"Cannot install into \"c:\\program files\\vorn\\..\"", true},
      {u"/AUTO=VORN", u"Not into \"VORN\": not a full path", false},
      {u"/AUTO=C:VORN /PORTABLE /SILENT", u"Not into \"C:VORN\": not a full path", true},
      {u"/AUTO=C:\\Users\\me\\Documents /RUN", u"Cannot install into \"C:\\Users\\me\\Documents\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(dux::ToUtf8(c.arguments));
    SilentRun run(2);
    const auto actions = run.system.configure;
    run.system.configure = [&actions](FakeResources& resources, FakeProductInfo& product) {
      actions(resources, product);
      // No text for a system folder, as in a release of older language files.
      resources.texts[u"Common/DestDriveRoot"] = u"Not into \"%s\": a root";
      resources.texts[u"Common/DestNotFullPath"] = u"Not into \"%s\": not a full path";
    };
    EXPECT_EQ(run.system.Run(c.arguments), kExitCouldNotStart);
    // The user's choice is refused, the program did not fail: the reason alone, no class and no stack.
    ASSERT_EQ(run.system.boxes.size(), 1u);
    EXPECT_EQ(run.system.boxes[0].text, c.message);
    EXPECT_EQ(run.system.boxes[0].style, kBoxError);
    EXPECT_EQ(run.system.reports, std::vector<String>(c.silent ? 1 : 0, c.message));
    EXPECT_TRUE(run.script.executed.empty());
    EXPECT_TRUE(run.system.wizards.empty());
    ASSERT_EQ(run.system.boxes.size(), 1u);
    EXPECT_EQ(run.system.boxes[0].closeAfterSeconds, c.silent ? kSilentBoxSeconds : 0u);
    EXPECT_EQ(run.system.reports.size(), c.silent ? 1u : 0u);
  }
}

TEST(Startup, SilentRunStoppedWhileWorkingEndsWithFive) {
  SilentRun run(3);
  TestEvent cancelled("the second action's cancel");
  std::thread stopper;
  run.script.behaviour[2] = [&](TSetupAction&) {
    stopper = std::thread([] { SetupInstance().StopWorker(); });
    cancelled.Wait();
  };
  run.script.onCancel[2] = [&] { cancelled.Set(); };
  EXPECT_EQ(run.system.Run(u"/AUTO=D:\\A /SILENT"), kExitCancelled);
  stopper.join();
  EXPECT_EQ(run.script.executed, (std::vector<int>{1, 2}));
  ASSERT_EQ(run.system.boxes.size(), 1u);
  EXPECT_TRUE(run.system.boxes[0].text.starts_with(u"Setup was cancelled.\r\n"));
}

}  // namespace
}  // namespace setup::app
