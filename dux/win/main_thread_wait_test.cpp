/*
 * These tests run MainThreadWait and Synchronize on the test's own thread, which they take to be
 * the main thread captured at static initialisation, while helper threads take the other side.
 * Each blocking wait is bounded by kBoundMs.
 */
#include "dux/win/main_thread_wait.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "dux/win/handle.h"

namespace dux::win {
namespace {

// A generous bound so that a broken wait fails the test instead of hanging it.
constexpr DWORD kBoundMs = 20000;

// Manual-reset events, so a signalled event stays signalled for every later wait.
UniqueHandle NewEvent(bool signalled = false) { return UniqueHandle(CreateEventW(nullptr, TRUE, signalled, nullptr)); }

TEST(MainThreadWait, ResultsOfPlainWaits) {
  auto set = NewEvent(true);
  auto unset = NewEvent(false);
  EXPECT_EQ(MainThreadWait(set.get()), WaitResult::Signaled);
  EXPECT_EQ(MainThreadWait(unset.get(), 0), WaitResult::Timeout);
  EXPECT_EQ(MainThreadWait(unset.get(), 30), WaitResult::Timeout);
  // A null handle makes the first zero-time wait fail; that result is not WAIT_TIMEOUT, so it is
  // mapped straight away without entering the wait loop.
  EXPECT_EQ(MainThreadWait(nullptr, 0), WaitResult::Failed);
}

TEST(MainThreadWait, ReportsAnAbandonedMutex) {
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  // The helper thread takes the mutex and ends without releasing it, so the next wait gets it with
  // WAIT_ABANDONED_0.
  std::thread([&] { WaitForSingleObject(mutex.get(), INFINITE); }).join();
  EXPECT_EQ(MainThreadWait(mutex.get(), kBoundMs), WaitResult::Abandoned);
  // An abandoned wait still hands ownership to this thread, so it releases the mutex here.
  ReleaseMutex(mutex.get());
}

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Answers the sent number plus one: 41 gives 42.
  if (msg == WM_APP) return static_cast<LRESULT>(wp) + 1;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Another thread sends to a window of the main thread and only then lets the wait end: a wait that
// did not dispatch sent messages would never see the event.
TEST(MainThreadWait, DispatchesSentMessagesWhileWaiting) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"MainThreadWaitTest";
  RegisterClassW(&wc);
  UniqueHWnd window(
      CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr));
  ASSERT_TRUE(window);
  auto done = NewEvent();
  LRESULT answer = 0;
  std::thread sender([&] {
    answer = SendMessageW(window.get(), WM_APP, 41, 0);
    SetEvent(done.get());
  });
  // The event is set only after SendMessageW returns, and that needs this thread to dispatch the
  // message inside the wait.
  EXPECT_EQ(MainThreadWait(done.get(), kBoundMs), WaitResult::Signaled);
  sender.join();
  EXPECT_EQ(answer, 42);
}

TEST(MainThreadWait, RunsSynchronizedCallsOnTheMainThreadAndPassesTheirErrors) {
  const DWORD main_id = GetCurrentThreadId();
  DWORD ran_on = 0;
  bool error_arrived = false;
  auto finished = NewEvent();
  std::thread worker([&] {
    // The worker blocks here until the main thread, waiting at the MainThreadWait below, takes the
    // call off the queue and runs it.
    Synchronize([&] { ran_on = GetCurrentThreadId(); });
    try {
      Synchronize([] { throw std::runtime_error("from the main thread"); });
    } catch (const std::runtime_error&) {
      error_arrived = true;
    }
    SetEvent(finished.get());
  });
  EXPECT_EQ(MainThreadWait(finished.get(), kBoundMs), WaitResult::Signaled);
  worker.join();
  EXPECT_EQ(ran_on, main_id);
  EXPECT_TRUE(error_arrived);
}

TEST(MainThreadWait, IsAPlainWaitOffTheMainThread) {
  auto event = NewEvent();
  WaitResult result = WaitResult::Failed;
  // Off the main thread, a zero timeout is a plain WaitForSingleObject, so it reports Timeout.
  std::thread other([&] { result = MainThreadWait(event.get(), 0); });
  other.join();
  EXPECT_EQ(result, WaitResult::Timeout);
}

TEST(MainThreadWait, SynchronizeOnTheMainThreadRunsDirectly) {
  int runs = 0;
  // On the main thread nothing is queued; the call has already run when Synchronize returns.
  Synchronize([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace dux::win
