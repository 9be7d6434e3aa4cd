#include "app/startup.h"

#include "core/exit_codes.h"
#include "core/setup.h"
#include "core/setup_errors.h"
#include "core/setup_notify.h"
#include "core/setup_resources_interface.h"
#include "core/setup_thread.h"
#include "dux/command_line.h"
#include "dux/format.h"
#include "dux/string_list.h"

namespace setup::app {
namespace {

// Tells a stopped worker from a failed one: kNotifyFinished carries 1 when the worker was stopped.
class TFinishListener final : public IInstallerNotify {
 public:
  explicit TFinishListener(TSetup& setup) : setup_(setup) { setup_.AddListener(this); }
  ~TFinishListener() { setup_.RemoveListener(this); }
  TFinishListener(const TFinishListener&) = delete;
  TFinishListener& operator=(const TFinishListener&) = delete;

  void Notify(int32_t code, intptr_t data) override {
    if (code == kNotifyFinished) cancelled_ = data != 0;
  }
  bool Cancelled() const { return cancelled_; }

 private:
  TSetup& setup_;
  bool cancelled_ = false;
};

// Elevation: with SKIPUAC this is the elevated instance; without it a non-administrator relaunches
// elevated. False when this instance is done, with the elevated instance's code in `exitCode`.
bool SettleElevation(const String& arguments, const TStartupSeams& seams, int& exitCode) {
  if (seams.IsWindowsVistaOrLater()) {
    String window;
    if (dux::GetSwitchValue(arguments, u"SKIPUAC", window)) {
      const auto handle = dux::TryStrToInt(window);
      seams.InitializeSpawnService(handle ? *handle : 0);
    } else if (!seams.IsAdministrator()) {
      exitCode = seams.RelaunchElevated(arguments);
      return false;
    }
  }
  if (!seams.IsAdministrator()) throw EInstallerNoAdminRightsError();
  return true;
}

// The uninstaller's folder: the uninstaller takes its folder from PATH, or relaunches from a private temporary folder.
// False when this instance is done, with its copy's result in `exitCode`.
bool SettleUninstaller(TSetup& setup, const String& arguments, const TStartupSeams& seams, int& exitCode) {
  String path;
  if (dux::GetSwitchValue(arguments, u"PATH", path) && !path.empty() && seams.FolderExists(path)) {
    setup.SetDestPath(path);
    return true;
  }
  if (seams.IsRunningFromTempFolder()) throw EInstallerMysteryError(u"Cannot start the Uninstaller");
  // A rollback record that no run of ours wrote stops the uninstallation here already, where the caller's
  // standard error still is (the copy's is not).
  if (seams.UninstallerFolder) {
    setup.SetDestPath(seams.UninstallerFolder());
    setup.CheckInterruptedRun();
  }
  exitCode = seams.RelaunchUninstallerFromTemp(arguments);
  return false;
}

// An unattended installation's destination is judged before anything runs, in the chosen language (the
// wizard's page judges what the user types).
void RefuseDestination(TSetup& setup, const String& arguments) {
  if (setup.Mode() != kSetupModeInstall || !setup.HasOption(soAuto) || setup.DestPathProblem().empty()) return;
  String given;
  dux::GetSwitchValue(arguments, u"AUTO", given);
  String text = setup.Resources().GetText(u"Common", setup.DestPathProblem());
  // A release whose language files lack the text still names the path.
  if (text.empty()) text = u"Cannot install into \"%s\"";
  throw EInstallerDestinationError(dux::Format(text, {given.empty() ? setup.DestPath() : given}));
}

// A run killed in the destination (a power cut) left its rollback record: it is undone before anything
// else, and the user is told; a silent run says so where its failures go, without a box that waits.
void FinishInterruptedRun(TSetup& setup, const TStartupSeams& seams) {
  const String report = setup.RecoverInterruptedRun();
  if (report.empty()) return;
  if (setup.HasOption(soSilent)) {
    if (seams.ReportSilentFailure) seams.ReportSilentFailure(report);
  } else {
    seams.ShowMessage(report, kSetupCaption, kBoxInformation, 0);
  }
}

// The silent run: the worker runs while the main thread serves its notifications.
int RunSilently(TSetup& setup, const TStartupSeams& seams, int& failureCode) {
  // An existing destination keeps its rights; the page would warn that programs with administrator rights
  // will start from a folder others may change.
  if (seams.ReportSilentNote && setup.System().FolderOpenToNonAdministrators(setup.DestPath()))
    seams.ReportSilentNote(dux::Format(setup.Resources().GetText(u"Common", u"W4"), {setup.DestPath()}));
  failureCode = kExitFailed;
  bool cancelled = false;
  {
    TFinishListener finish(setup);
    setup.Run(true);
    cancelled = finish.Cancelled();
  }
  if (setup.HasErrors()) {
    failureCode = cancelled ? kExitCancelled : kExitFailed;
    // Only a fault of the program brings the bug report's class and stack; a refused choice is told plainly.
    const dux::TDUXStringList& errors = setup.Errors();
    for (int32_t i = 0; i < errors.Count(); ++i) {
      if (HasStackText(errors.Strings(i))) throw EInstallerInstallError(errors.Text());
    }
    throw EInstallerRefusal(errors.Text());
  }
  setup.RunPostInstallActions();
  return kExitDone;
}

int RunSteps(const String& arguments, const TStartupSeams& seams, std::unique_ptr<TSetup>& setup, int& failureCode) {
  if (!seams.HasProductInfoClass()) throw EInstallerGeneralError(u"Setup is malformed");
  int exitCode = kExitDone;
  if (!SettleElevation(arguments, seams, exitCode)) return exitCode;
  setup = seams.CreateSession(arguments);
  if (setup->Mode() == kSetupModeUninstall && !SettleUninstaller(*setup, arguments, seams, exitCode)) return exitCode;
  setup->Resources().InitializeLanguages();
  RefuseDestination(*setup, arguments);
  FinishInterruptedRun(*setup, seams);
  if (setup->HasOption(soSilent)) return RunSilently(*setup, seams, failureCode);
  return seams.RunWizard(*setup);
}

}  // namespace

String BugReportText(StringView message, StringView className, StringView stackText) {
  String text(message);
  text += u"\r\n\r\nException class: ";
  text += className;
  if (!stackText.empty()) {
    text += u"\r\n\r\nCall stack:\r\n";
    text += stackText;
  }
  return text;
}

namespace {

int RunStartupSteps(const String& arguments, const TStartupSeams& seams) {
  int failureCode = kExitCouldNotStart;
  // Declared out here: a session that exists when a step fails lives on while its failure is shown.
  std::unique_ptr<TSetup> setup;
  try {
    return RunSteps(arguments, seams, setup, failureCode);
  } catch (...) {
    // Every failure ends in the box, foreign exceptions included, rather than in a crash.
    const String stack = seams.ExceptionStackText ? seams.ExceptionStackText() : String();
    const TSetupErrorInfo error = DescribeCurrentException();
    const String report = error.Plain ? error.Message : BugReportText(error.Message, error.ClassName, stack);
    const bool silent = dux::HasSwitch(arguments, u"AUTO") && dux::HasSwitch(arguments, u"SILENT");
    if (silent && seams.ReportSilentFailure) seams.ReportSilentFailure(report);
    seams.ShowMessage(report, kSetupCaption, kBoxError, silent ? kSilentBoxSeconds : 0);
  }
  return failureCode;
}

}  // namespace

int RunStartup(const String& arguments, const TStartupSeams& seams) {
  const int exitCode = RunStartupSteps(arguments, seams);
  // The uninstaller's copy (it runs from the temporary folder with the installed folder in PATH) ends
  // the run for the uninstaller that waits for it, also when it failed.
  if (dux::HasSwitch(arguments, u"PATH") && seams.HandOverUninstallerResult && seams.IsRunningFromTempFolder &&
      seams.IsRunningFromTempFolder())
    seams.HandOverUninstallerResult(exitCode);
  return exitCode;
}

}  // namespace setup::app
