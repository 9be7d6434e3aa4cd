// A program started by a test, owned like any other handle: a process still running when its owner ends is
// ended with it, so that a failed test leaves nothing behind in the Wine prefix.
#pragma once

#include <windows.h>

#include <chrono>

#include "dux/exception.h"
#include "dux/win/handle.h"

namespace setup::test {

using dux::Exception;
using dux::String;
using dux::StringView;
using Timeout = std::chrono::milliseconds;
inline constexpr Timeout kDefaultTimeout{10000};

// A step a user could not take: no such window or button, a disabled button, a program that would not start.
DUX_DECLARE_EXCEPTION(EDriverError, Exception);
// Waited in vain for a window, a process or a condition.
DUX_DECLARE_EXCEPTION(EDriverTimeout, EDriverError);

class TestProcess {
 public:
  // Starts a command line as CreateProcessW parses it: the program first, quoted when it holds spaces.
  // `directory` empty: the caller's current folder. Raises EDriverError when the program cannot start.
  static TestProcess Start(const String& command_line, const String& directory = {});
  // A process that is already running, e.g. one started by another driver; it is never ended by this object.
  // Raises EDriverError when there is no such process.
  static TestProcess Open(DWORD process_id);

  TestProcess(TestProcess&&) noexcept = default;
  TestProcess& operator=(TestProcess&&) noexcept;
  ~TestProcess();

  DWORD Id() const noexcept { return id_; }
  HANDLE Handle() const noexcept { return handle_.get(); }
  bool IsRunning() const;
  // True when the process ended within `timeout`.
  bool WaitForExit(Timeout timeout) const;
  // The exit code; raises EDriverTimeout when the process is still running after `timeout`.
  DWORD WaitForExitCode(Timeout timeout = kDefaultTimeout) const;
  // Ends the process now (no effect once it has ended) and waits until it is gone.
  void Terminate(UINT exit_code = 1);
  // Leaves the process running when this object ends.
  void Detach() noexcept { owned_ = false; }

 private:
  TestProcess(dux::win::UniqueHandle handle, DWORD id, bool owned) noexcept
      : handle_(std::move(handle)), id_(id), owned_(owned) {}
  void EndIfOwned() noexcept;

  dux::win::UniqueHandle handle_;
  DWORD id_ = 0;
  bool owned_ = false;
};

}  // namespace setup::test
