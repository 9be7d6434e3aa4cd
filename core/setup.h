// TSetup: the one session of a run. Owns the settings store, the error list, the product information, the
// setup resources and the worker; decides at construction whether the run installs or uninstalls and which
// options hold; forwards the worker's notifications to the listeners on the main thread through a hidden
// message-only window (natively, without windows, it dispatches on the sending thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/setup_changes.h"
#include "core/setup_notify.h"
#include "core/setup_session.h"
#include "core/setup_system.h"
#include "dux/text.h"

namespace dux {
class TDUXIniFile;
class TDUXStringList;
}  // namespace dux

namespace setup {

class TSetupThread;

// The session's hidden message-only window on Windows (nothing natively); destroyed with its owner.
class TSessionWindow;
struct TSessionWindowDeleter {
  void operator()(TSessionWindow* window) const;
};

using TSetupOptions = uint8_t;
// The bit of an ordinal; 0 for ordinals outside 0..7.
constexpr TSetupOptions SetupOptionBit(int ordinal) {
  return ordinal >= 0 && ordinal <= 7 ? TSetupOptions(1u << ordinal) : TSetupOptions(0);
}

inline constexpr uint8_t kSetupStateIdle = 0;
inline constexpr uint8_t kSetupStateRunning = 1;
inline constexpr uint8_t kSetupStateFinished = 2;

// How the session makes its collaborators. The program passes the product's class, the resources over its
// packages and the spawn service; tests pass fakes.
struct TSetupParts {
  // Each is called with the session, which outlives what it makes.
  std::function<std::unique_ptr<TSetupProductInfo>(ISetupSession& session)> CreateProductInfo;
  std::function<std::unique_ptr<ISetupResources>(ISetupSession& session)> CreateResources;
  // Starts a program as the desktop user (the post-install actions).
  std::function<void(const dux::String& commandLine)> Spawn;
  // The machine's users and questions; members left empty are the machine's own.
  TSetupSystem System;
  // An installation keeps a rollback record in its destination (the program; tests of the session's
  // other work keep none).
  bool KeepsRollback = false;
};

class TSetup final : public ISetupSession {
 public:
  // Builds the session from the argument string; becomes SetupInstance first. Failures of the resources
  // and of the arguments (EInstallerUpdateError) leave the constructor.
  TSetup(dux::StringView arguments, TSetupParts parts);
  // Stops the worker and waits for it, then frees everything; clears SetupInstance.
  ~TSetup();
  TSetup(const TSetup&) = delete;
  TSetup& operator=(const TSetup&) = delete;

  dux::TDUXIniFile& Settings() override { return *settings_; }
  const dux::String& DestPath() const override { return destPath_; }
  dux::TDUXStringList& Errors() { return *errors_; }
  TSetupExtractHelper& ExtractHelper() override { return *extractHelper_; }
  // The hidden window (an HWND on Windows, null natively).
  void* Handle() const;
  uint8_t Mode() const override { return mode_; }
  TSetupOptions Options() const { return options_; }
  TSetupProductInfo& ProductInfo() override { return *productInfo_; }
  ISetupResources& Resources() override { return *resources_; }
  uint8_t State() const { return state_.load(); }
  bool WorkerExists() const { return thread_ != nullptr; }

  // Listeners are not owned; they register in their constructors and unregister in their destructors.
  void AddListener(IInstallerNotify* listener);
  void RemoveListener(IInstallerNotify* listener);
  void SendNotify(int32_t code, int32_t param) override;
  void SendNotifyText(int32_t code, dux::StringView text) override;
  // Runs on the main thread: kNotifyFinished finishes the session (Data 1 adds the "Common"/"E4" text to the
  // errors), then every listener, newest first, under the lock.
  void DispatchNotify(int32_t code, intptr_t data);
  void Synchronize(const std::function<void()>& call) override;
  void AddError(dux::StringView text) override;
  const TSetupSystem& System() const override { return system_; }
  bool KeepsRollback() const override { return keepsRollback_; }
  TSetupChanges& Changes() override { return *changes_; }
  void SetRollback(TSetupRollback* rollback) override;
  void NoteRolledBack() override { rolledBack_ = true; }
  // The run undid changes it had made: a cancelled wizard shows what came back instead of closing.
  bool RolledBack() const { return rolledBack_; }
  // Undoes the record that a run killed in the destination left behind and reads the folder again. Empty
  // when there was none, else the text that says so (and what could not be undone).
  dux::String RecoverInterruptedRun();
  // Only the check of RecoverInterruptedRun: raises ERollbackRecordRefused when a record lies in the
  // destination that no run of ours can have written; changes nothing.
  void CheckInterruptedRun();

  bool HasErrors() const;

  // Ordinals 0..7; outside, HasOption is false and SetOption changes nothing.
  bool HasOption(int ordinal) const override;
  void SetOption(int ordinal, bool on);
  // Raises EInstallerMysteryError "Invalid Arguments" when soAuto or soSilent would change.
  void SetOptions(TSetupOptions options);
  // Full path for ".\", long form for "~", trailing backslash; re-reads the installed copy there.
  void SetDestPath(dux::StringView path);
  // Why the destination as last given to SetDestPath cannot be installed into (a reason of
  // setup_destination.h); empty when it can.
  const dux::String& DestPathProblem() const { return destProblem_; }
  // Drops soUpdate without an updatable copy and soPortable inside Program Files; true inside it.
  bool ValidateOptions();
  bool IsDestPathInProgramFiles();

  // Starts the worker once per session; with `wait`, returns when it has ended. Raises
  // EInstallerInstallError "DestPath is empty" when no destination is set.
  void Run(bool wait);
  // Stops the worker (its running action is cancelled) and waits for its end.
  void StopWorker();
  // Asks the worker to stop after its running action, which is told to cancel, and returns at once: the
  // worker's final notification follows (a user who confirmed cancelling while a question of the worker
  // is open still has to answer it, so nothing may wait here).
  void CancelWorker();
  // Starts the programs of the script's Actions that the settings select, unless the run failed or
  // uninstalled.
  void RunPostInstallActions();

 private:
  void ParseArguments(dux::StringView arguments);
  // Looks for an installed copy in the destination and sets soUpdate and soPortable by what it finds.
  void ReadInstalled();
  // The hidden window, on the main thread; natively none.
  static std::unique_ptr<TSessionWindow, TSessionWindowDeleter> CreateWindowFor(TSetup& setup);
  // Full path for ".\", long form for "~" (Windows only; natively the path stays as it is).
  static dux::String ExpandPathForm(dux::StringView path);

  std::recursive_mutex lock_;
  std::unique_ptr<dux::TDUXIniFile> settings_;
  std::vector<IInstallerNotify*> listeners_;
  std::unique_ptr<dux::TDUXStringList> errors_;
  std::unique_ptr<TSetupProductInfo> productInfo_;
  std::unique_ptr<ISetupResources> resources_;
  std::unique_ptr<TSetupExtractHelper> extractHelper_;
  std::shared_ptr<TSetupThread> thread_;  // shared: a wait in Run must outlive a StopWorker inside it
  std::function<void(const dux::String&)> spawn_;
  TSetupSystem system_;
  std::unique_ptr<TSessionWindow, TSessionWindowDeleter> window_;
  dux::String destPath_;
  dux::String destProblem_;
  uint8_t mode_ = kSetupModeInstall;
  TSetupOptions options_ = 0;
  std::atomic<uint8_t> state_{kSetupStateIdle};
  std::unique_ptr<TSetupChanges> changes_;
  std::atomic<bool> rolledBack_{false};
  bool keepsRollback_ = false;
};

// A listener's registration for as long as this object lives. Held by the listener as a member, so that
// a constructor that throws after registering still unregisters: the session never keeps a pointer to
// a destroyed listener.
class TSetupListening {
 public:
  TSetupListening(TSetup& setup, IInstallerNotify* listener) : setup_(setup), listener_(listener) {
    setup_.AddListener(listener_);
  }
  ~TSetupListening() { setup_.RemoveListener(listener_); }
  TSetupListening(const TSetupListening&) = delete;
  TSetupListening& operator=(const TSetupListening&) = delete;

 private:
  TSetup& setup_;
  IInstallerNotify* listener_;
};

// The one session, for where the system calls in (the window procedure, the entry point); everything
// else is handed the session. Raises EInvalidOperation when there is none.
TSetup& SetupInstance();
bool HasSetupInstance();

}  // namespace setup
