// Actions: the small jobs that make up an installation or an uninstallation, run one after another on
// the worker thread (TSetupThread). The product information names the action classes of each mode.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/setup_session.h"
#include "dux/text.h"

namespace dux {
class TDUXIniFile;
}

namespace setup {

class ISetupResources;
class TSetupProductInfo;
class TSetupScript;
class TSetupScriptFile;
class TSetupSummaryBuilder;

// Common base of the actions and the product's update tasks: their way to the one session, which they
// are handed at construction and which outlives them.
class TSetupPersistent {
 public:
  explicit TSetupPersistent(ISetupSession& session) : session_(session) {}
  virtual ~TSetupPersistent() = default;

  ISetupSession& Session() const { return session_; }
  dux::TDUXIniFile& Settings() const;
  ISetupResources& Resources() const;
  TSetupScript& Script() const;
  TSetupProductInfo& ProductInfo() const;
  // The language text with its macros expanded; empty when absent.
  dux::String GetText(dux::StringView section, dux::StringView key) const;
  dux::String GetCommonText(dux::StringView key) const;
  // Shows the text as the status line (kNotifyStatusText); blocks until the main thread has shown it.
  void Log(dux::StringView text) const;
  // Runs `call` on the main thread and waits for it, for questions to the user; an exception of `call`
  // is raised again here.
  void Synchronize(const std::function<void()>& call) const;
  // Unpacks one script entry through the session's extraction helper; returns the target path.
  dux::String ExtractFile(const TSetupScriptFile& entry) const;
  // Creates the folder and its missing parents; EInstallerInstallError with "Common"/"E3" on failure.
  void ForceDir(const dux::String& folder) const;
  // The one door for every change to the disk or the registry.
  TSetupChanges& Changes() const { return session_.Changes(); }

 private:
  ISetupSession& session_;
};

class TSetupAction : public TSetupPersistent {
 public:
  // Must be cheap and must not do the work: the ready page constructs every action only for its summary.
  explicit TSetupAction(ISetupSession& session) : TSetupPersistent(session) {}
  TSetupAction(const TSetupAction&) = delete;
  TSetupAction& operator=(const TSetupAction&) = delete;

  // The action's work, on the worker thread.
  virtual void Execute() = 0;
  // Raises what would make the action refuse its work, when that can be known before the run begins: the
  // worker checks every action before the first one runs, so a refusal changes nothing (not even the
  // running product is closed).
  virtual void Check() {}
  // Adds the action's lines to the summary shown before installing.
  virtual void BuildSummary(TSetupSummaryBuilder& builder);
  // Called on the cancelling thread while the action runs; lets a long action stop early.
  virtual void Cancel();
  // Whether the action may change anything on disk (back up, delete, write, register): the worker runs
  // such an action only once the product package has been read and verified.
  virtual bool ChangesDisk() const { return true; }

  // Execute, then progress 100.
  void Run();
  int32_t Progress() const { return progress_; }
  // Calls OnProgress when the value changes.
  void SetProgress(int32_t value);

  std::function<void(TSetupAction& sender)> OnProgress;

 private:
  int32_t progress_ = 0;
};

// A class reference: makes a new action of one class for the session.
using TSetupActionClass = std::unique_ptr<TSetupAction> (*)(ISetupSession& session);
template <class T>
inline constexpr TSetupActionClass SetupActionClass =
    [](ISetupSession& session) -> std::unique_ptr<TSetupAction> { return std::make_unique<T>(session); };
// What PopulateActions calls for each action class of the mode, in execution order.
using TSetupActionClassProc = std::function<void(TSetupActionClass actionClass)>;

// The actions of a run in execution order; owns them.
class TSetupActionList {
 public:
  void Add(std::unique_ptr<TSetupAction> action) { items_.push_back(std::move(action)); }
  int32_t Count() const { return int32_t(items_.size()); }
  TSetupAction& Items(int32_t index) const { return *items_.at(size_t(index)); }
  // The mean of the actions' progress in integer division; 0 for an empty list.
  int32_t Progress() const;

 private:
  std::vector<std::unique_ptr<TSetupAction>> items_;
};

}  // namespace setup
