#include "core/setup_thread.h"

#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>

#include <cstdlib>
#endif

#include "core/setup_errors.h"
#include "core/setup_notify.h"
#include "core/setup_product_info.h"
#include "core/setup_program_folder.h"
#include "core/setup_resources_interface.h"
#include "core/setup_rollback.h"
#include "core/setup_rollback_check.h"
#include "dux/exception.h"
#include "dux/stack_trace.h"

namespace setup {

namespace {

const dux::String kSeparator(20, u'-');

// Our stand-in for a crash reporter's call stack: what failed, in which action, and the frames where it
// was thrown when they were recorded (call inside the catch block, on the thread that caught it).
dux::String StackText(const TSetupErrorInfo& error, const TSetupAction* action, int32_t index, int32_t count) {
  dux::String text = u"Exception class: " + error.ClassName;
  if (action) {
    text += u"\r\nAction: " + ShortClassName(typeid(*action)) + u" (" + dux::IntToStr(index + 1) + u" of " +
            dux::IntToStr(count) + u")";
  } else {
    text += u"\r\nAction: none (while listing the actions)";
  }
  const dux::String frames = dux::LastThrowStackText();
  if (!frames.empty()) text += u"\r\n" + frames;
  return text;
}

}  // namespace

dux::String ComposeErrorText(dux::StringView message, dux::StringView stackText) {
  dux::String text(message);
  text += u"\r\n" + kSeparator + u"\r\n";
  text += stackText;
  text += u"\r\n" + kSeparator;
  return text;
}

bool HasStackText(dux::StringView entry) {
  return entry.find(dux::String(u"\r\n") + kSeparator + u"\r\n") != dux::StringView::npos;
}

dux::String ShortClassName(const std::type_info& type) {
  std::string name = type.name();
#if __has_include(<cxxabi.h>)
  int status = 0;
  if (char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
    name = demangled;
    std::free(demangled);
  }
#endif
  const size_t colon = name.rfind("::");
  if (colon != std::string::npos) name.erase(0, colon + 2);
  return dux::FromUtf8(name);
}

TSetupErrorInfo DescribeCurrentException() {
  try {
    throw;
  } catch (const EInstallerRefusal& e) {
    return {e.Message(), dux::FromUtf8(e.ClassName()), true};
  } catch (const dux::Exception& e) {
    return {e.Message(), dux::FromUtf8(e.ClassName())};
  } catch (const std::exception& e) {
    return {dux::FromUtf8(e.what()), ShortClassName(typeid(e))};
  } catch (...) {
    return {u"Unknown exception", u"unknown"};
  }
}

TSetupThread::TSetupThread(ISetupSession& session) : session_(session) {
  // Before the worker can throw, so that its error entries show where a failure began.
  dux::InstallThrowTracer();
}

TSetupThread::~TSetupThread() { TerminateAndWait(); }

void TSetupThread::Terminate() {
  dux::TDUXThread::Terminate();
  std::lock_guard guard(lock_);
  if (current_) current_->Cancel();
}

void TSetupThread::PopulateActions() {
  session_.ProductInfo().PopulateActions([this](TSetupActionClass actionClass) {
    std::unique_ptr<TSetupAction> action = actionClass(session_);
    action->OnProgress = [this](TSetupAction&) { ActionProgress(); };
    actions_.Add(std::move(action));
  });
}

void TSetupThread::Execute() {
  int32_t index = -1;
  bool failed = true;
  try {
    PopulateActions();
    for (index = 0; index < actions_.Count(); ++index) actions_.Items(index).Check();
    for (index = 0; index < actions_.Count() && !Terminated(); ++index) {
      SetCurrentAction(&actions_.Items(index));
      // Nothing on disk changes before the product package is known to be whole.
      if (actions_.Items(index).ChangesDisk()) {
        session_.Resources().WaitForProductPackage();
        // A cancel that came during the wait: the action has not started, so it never runs.
        if (Terminated()) break;
        BeginRollback();
      }
      actions_.Items(index).Run();
    }
    failed = false;
  } catch (...) {
    try {
      const TSetupErrorInfo error = DescribeCurrentException();
      const bool inAction = index >= 0 && index < actions_.Count();
      session_.AddError(
          error.Plain ? error.Message
                      : ComposeErrorText(error.Message, StackText(error, inAction ? &actions_.Items(index) : nullptr,
                                                                  index, actions_.Count())));
    } catch (...) {
      // Nothing is left to report with; kNotifyFinished still ends the run.
    }
  }
  // A finished action is not cancelled any more.
  SetCurrentAction(nullptr);
  EndRollback(failed || Terminated());
  // A fresh installation undone leaves no folder it made.
  if (failed || Terminated()) RemoveCreatedFolders(createdFolders_);
  session_.SendNotify(kNotifyFinished, Terminated() ? 1 : 0);
}

void TSetupThread::BeginRollback() {
  // An uninstallation is finished by running it again, not undone.
  if (rollback_ || !session_.KeepsRollback() || session_.Mode() != kSetupModeInstall || session_.DestPath().empty())
    return;
  // A record of a killed run in a folder chosen only now (the start looked at another): finished first, or
  // its old files would be mixed with this run's.
  if (TSetupRollback::Exists(session_.DestPath())) {
    const TRollbackResult result = TSetupRollback::Recover(session_.DestPath(), session_.ProductInfo().ChangePlaces());
    const dux::String report =
        RollbackReport([this](dux::StringView key) { return session_.Resources().GetText(u"Common", key); }, result,
                       session_.DestPath(), u"R4");
    if (!result.Problems.empty()) throw EInstallerInstallError(report);
    session_.SendNotifyText(kNotifyStatusText, report);
  }
  // The program folder is made first, outside Program Files with Program Files' rights rather than its
  // parent's, before the record (inside it) takes these.
  ISetupResources& resources = session_.Resources();
  const dux::String& dest = session_.DestPath();
  createdFolders_ = CreateProgramFolder(
      dest, ProgramFolderAccess(dest, {resources.ProgramFilesFolder(), resources.ProgramFilesX86Folder()}),
      &SystemCreateFolder);
  rollback_ = TSetupRollback::Begin(session_.DestPath(), MachineRollbackPlatform(), createdFolders_);
  session_.SetRollback(rollback_.get());
}

void TSetupThread::EndRollback(bool undo) {
  if (!rollback_) return;
  session_.SetRollback(nullptr);
  try {
    const auto text = [this](dux::StringView key) { return session_.Resources().GetText(u"Common", key); };
    if (!undo) {
      rollback_->Commit();
      // Old files that no line named (a power cut of an earlier run) were kept, not deleted: said, not failed.
      if (!rollback_->Recovered().empty())
        session_.SendNotifyText(kNotifyStatusText, RollbackRecoveredText(text, rollback_->Recovered()));
    } else {
      session_.SendNotifyText(kNotifyStatusText, text(u"R3"));
      const TRollbackResult result = rollback_->Undo();
      if (result.Changed) {
        session_.AddError(RollbackReport(text, result, session_.DestPath(), u"R1"));
        session_.NoteRolledBack();
      }
    }
  } catch (...) {
    // The record stays for the next start to finish.
    session_.AddError(DescribeCurrentException().Message);
    if (undo) session_.NoteRolledBack();
  }
  rollback_.reset();
}

void TSetupThread::SetCurrentAction(TSetupAction* action) {
  {
    // Never notify while holding the lock: Terminate takes it on a thread that
    // handles no messages.
    std::lock_guard guard(lock_);
    current_ = action;
  }
  if (action) ActionProgress();
}

void TSetupThread::ActionProgress() {
  const int32_t action = current_ ? current_->Progress() : 0;
  session_.SendNotify(kNotifyProgress, PackProgress(actions_.Progress(), action));
  session_.SendNotify(kNotifyOverallProgress, 0);
}

}  // namespace setup
