#include "tests/win/test_process.h"

#include "dux/format.h"
#include "dux/win/os_error.h"

namespace setup::test {

using dux::win::FromW;
using dux::win::W;

TestProcess TestProcess::Start(const String& command_line, const String& directory) {
  // No standard input or output: the program must not hold the caller's pipes open (a script reading
  // `$(vorndriver run ...)` would wait for the program to end). Under Wine this also gives it its own session.
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdOutput = si.hStdError = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION pi = {};
  // Wine now and then loses a new process while its loader sets it up, before the program's own code runs,
  // and reports ERROR_INTERNAL_ERROR (most likely a randomly placed heap where Wine maps its shared data: see
  // tests/wine/fixed_layout.sh); starting it again is what a user would do.
  // Any other failure is the program's or the command line's.
  for (int attempt = 1;; ++attempt) {
    std::wstring mutable_line(W(command_line));  // CreateProcessW may write into its command line
    if (CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory.empty() ? nullptr : W(directory), &si, &pi))
      break;
    const DWORD code = GetLastError();
    if (code != ERROR_INTERNAL_ERROR || attempt == 3)
      throw EDriverError(dux::Format(u"Cannot start \"%s\": %s", {command_line, dux::SysErrorMessage(code)}));
    Sleep(500);
  }
  CloseHandle(pi.hThread);
  return TestProcess(dux::win::UniqueHandle(pi.hProcess), pi.dwProcessId, true);
}

TestProcess TestProcess::Open(DWORD process_id) {
  HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, process_id);
  if (!h) {
    const DWORD code = GetLastError();
    throw EDriverError(dux::Format(u"No process %d: %s", {process_id, dux::SysErrorMessage(code)}));
  }
  return TestProcess(dux::win::UniqueHandle(h), process_id, false);
}

TestProcess& TestProcess::operator=(TestProcess&& other) noexcept {
  if (this != &other) {
    EndIfOwned();
    handle_ = std::move(other.handle_);
    id_ = other.id_;
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

TestProcess::~TestProcess() { EndIfOwned(); }

void TestProcess::EndIfOwned() noexcept {
  if (owned_ && handle_ && WaitForSingleObject(handle_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(handle_.get(), 1);
    WaitForSingleObject(handle_.get(), 5000);
  }
}

bool TestProcess::IsRunning() const { return WaitForSingleObject(handle_.get(), 0) == WAIT_TIMEOUT; }

bool TestProcess::WaitForExit(Timeout timeout) const {
  const DWORD result = WaitForSingleObject(handle_.get(), static_cast<DWORD>(timeout.count()));
  if (result == WAIT_FAILED) dux::win::RaiseLastOSError();
  return result == WAIT_OBJECT_0;
}

DWORD TestProcess::WaitForExitCode(Timeout timeout) const {
  if (!WaitForExit(timeout)) {
    throw EDriverTimeout(dux::Format(u"Process %d did not end within %d ms", {id_, timeout.count()}));
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(handle_.get(), &code)) dux::win::RaiseLastOSError();
  return code;
}

void TestProcess::Terminate(UINT exit_code) {
  if (IsRunning()) {
    TerminateProcess(handle_.get(), exit_code);
    WaitForExit(Timeout(5000));
  }
}

}  // namespace setup::test
