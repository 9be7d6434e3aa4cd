// Closing the running product: the sample VORN.exe opens a window of class "TVORNMainForm" and ends on
// WM_CLOSE.
#include <gtest/gtest.h>
#include <windows.h>

#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "product/action_close_applications.h"
#include "product/product_session_test_support.h"

namespace setup::vorn {
namespace {

using dux::win::W;

// The handles stay open, so the test can still wait on each process after the action has made it
// end.
struct RunningProgram {
  dux::win::UniqueHandle process;
  dux::win::UniqueHandle thread;
  DWORD id = 0;
};

// Whether the process shows its main window yet.
bool HasWindow(DWORD processId) {
  // Walks every top-level window of the product's class and keeps only those owned by the given
  // process.
  for (HWND w = FindWindowExW(nullptr, nullptr, L"TVORNMainForm", nullptr); w;
       w = FindWindowExW(nullptr, w, L"TVORNMainForm", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == processId) return true;
  }
  return false;
}

RunningProgram StartVorn() {
  dux::String command = u"\"" + dux::FromUtf8(VORN_SAMPLE_EXE) + u"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, const_cast<wchar_t*>(W(command)), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info))
    dux::win::RaiseLastOSError(command);
  RunningProgram program{dux::win::UniqueHandle(info.hProcess), dux::win::UniqueHandle(info.hThread), info.dwProcessId};
  // Waits up to 200 × 50 ms = 10 s for the main window; it returns even without one, and the
  // ASSERT in the test catches that.
  for (int attempt = 0; attempt < 200 && !HasWindow(info.dwProcessId); ++attempt) Sleep(50);
  return program;
}

TEST(TSetupActionCloseApplications, ClosesTheRunningProduct) {
  testing::ProductSession session(u"");
  session.resources->texts[u"Common/A8"] = u"Closing applications";
  RunningProgram first = StartVorn();
  // Two copies run, so the action has to close every instance and not just the first window it
  // finds.
  RunningProgram second = StartVorn();
  ASSERT_TRUE(HasWindow(first.id) && HasWindow(second.id));

  TSetupActionCloseApplications action(*session.setup);
  action.Run();

  // Each process gets up to 5 s to end after the action's close request.
  EXPECT_EQ(WaitForSingleObject(first.process.get(), 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second.process.get(), 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(HasWindow(first.id) || HasWindow(second.id));
  // The action reports 100 once it has finished.
  EXPECT_EQ(action.Progress(), 100);
}

}  // namespace
}  // namespace setup::vorn
