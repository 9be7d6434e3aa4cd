// TSetupThread: the worker. Fills its action list from the product information, runs the actions in
// order, reports their progress to the session's listeners, turns a failure into an entry of the error
// list, and always ends with kNotifyFinished (Data 1 when it was stopped).
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "core/setup_action.h"
#include "core/setup_session.h"
#include "dux/thread.h"

namespace setup {

class TSetupRollback;

class TSetupThread : public dux::TDUXThread {
 public:
  // Created suspended; Start() runs it. `session` outlives the worker.
  explicit TSetupThread(ISetupSession& session);
  // Stops the worker (Terminate) and waits for its end, then frees the actions.
  ~TSetupThread() override;

  // Sets the flag that stops the loop before the next action, and cancels the running action.
  void Terminate() override;

 protected:
  void Execute() override;
  // Creates one action of each class that the product information names for the mode.
  virtual void PopulateActions();

 private:
  void SetCurrentAction(TSetupAction* action);
  void ActionProgress();
  // Starts the installation's rollback record before its first change; an uninstallation keeps none.
  void BeginRollback();
  // Removes the record after success, or undoes the run with it (the error list says so).
  void EndRollback(bool undo);

  ISetupSession& session_;
  TSetupActionList actions_;
  std::unique_ptr<TSetupRollback> rollback_;
  std::vector<dux::String> createdFolders_;  // the program folder and its parents, made by this run
  TSetupAction* current_ = nullptr;          // not owned; guarded by lock_ against Terminate
  std::mutex lock_;
};

// The error entry of a failed run: the message, a line of 20 hyphen-minus characters, the stack text,
// another such line, joined by CR LF. The worker's stack text is the exception's class line, its action
// line, then the frames recorded where it was thrown (none natively).
dux::String ComposeErrorText(dux::StringView message, dux::StringView stackText);

// Whether an error entry carries a stack text (a fault of the program), as ComposeErrorText makes it; a
// refusal of the user's choice is its message alone.
bool HasStackText(dux::StringView entry);

// Message and class name of the exception being handled (call inside a catch block); Plain for a refusal
// of the user's choice (EInstallerRefusal), which is told without class and stack.
struct TSetupErrorInfo {
  dux::String Message;
  dux::String ClassName;
  bool Plain = false;
};
TSetupErrorInfo DescribeCurrentException();

// The demangled class name of an object without its namespaces, e.g. "TSetupActionExtract".
dux::String ShortClassName(const std::type_info& type);

}  // namespace setup
