// ISetupSession: the one session as the parts that work for it see it - the worker, the actions and
// update tasks, the extraction helper, the resources, the product information and the wizard's pages.
// TSetup implements it and hands itself to each at construction; it outlives them all. Tests hand a fake.
#pragma once

#include <cstdint>
#include <functional>

#include "dux/text.h"

namespace dux {
class TDUXIniFile;
}  // namespace dux

namespace setup {

struct TSetupSystem;
class ISetupResources;
class TSetupExtractHelper;
class TSetupProductInfo;
class TSetupRollback;
class TSetupChanges;

// Ordinals of the option set; ordinal n is the bit 1 << n of Options().
enum TSetupOption : int {
  soAuto = 0,
  soPortable = 1,
  soUpdate = 2,
  soSilent = 3,
  soRun = 4,
  soNoBackup = 5,
};

inline constexpr uint8_t kSetupModeInstall = 0;
inline constexpr uint8_t kSetupModeUninstall = 1;

class ISetupSession {
 public:
  // The settings store: the user's choices and what is carried over from an installed copy.
  virtual dux::TDUXIniFile& Settings() = 0;
  virtual ISetupResources& Resources() = 0;
  virtual TSetupProductInfo& ProductInfo() = 0;
  // Writes the product's files (the actions' ExtractFile and ForceDir).
  virtual TSetupExtractHelper& ExtractHelper() = 0;
  // Ordinals 0..7 of TSetupOption; outside, false.
  virtual bool HasOption(int ordinal) const = 0;
  // kSetupModeInstall or kSetupModeUninstall.
  virtual uint8_t Mode() const = 0;
  // With a trailing backslash; empty until set.
  virtual const dux::String& DestPath() const = 0;
  // Tells every listener on the main thread and returns after they have run.
  virtual void SendNotify(int32_t code, int32_t param) = 0;
  // Notification with a text (the status line): the listeners receive the address of a copy of it.
  virtual void SendNotifyText(int32_t code, dux::StringView text) = 0;
  // Runs `call` on the main thread and waits for it; an exception of `call` is raised again here.
  virtual void Synchronize(const std::function<void()>& call) = 0;
  // Appends an entry to the error list (the worker's failures).
  virtual void AddError(dux::StringView text) = 0;
  // The machine's users and questions, or a test's (every member set).
  virtual const TSetupSystem& System() const = 0;
  // The one door through which the worker changes the disk or the registry (core/setup_changes.h).
  virtual TSetupChanges& Changes() = 0;
  // Whether a run keeps a record that undoes it when it fails; the worker hands the record it keeps while
  // it runs (null afterwards) to the door, which alone uses it.
  virtual bool KeepsRollback() const { return false; }
  virtual void SetRollback(TSetupRollback* rollback) { (void)rollback; }
  // The worker undid changes of this run (the error list says what came back and what did not).
  virtual void NoteRolledBack() {}

 protected:
  ~ISetupSession() = default;
};

}  // namespace setup
