// The session's Windows side: its hidden window, the messages it accepts, and the worker talking to the
// main thread through it.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>
#include <vector>

#include "core/setup.h"
#include "core/setup_destination.h"
#include "core/setup_test_support.h"
#include "dux/string_list.h"
#include "dux/win/handle.h"
#include "dux/win/main_thread_wait.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using testing::ActionScript;
using testing::RecordingListener;
using testing::SessionFixture;
using testing::TestEvent;

// The session's handle taken as the window it is.
HWND Hwnd(const SessionFixture& f) { return static_cast<HWND>(f.setup->Handle()); }

LRESULT SendCopyData(HWND target, WPARAM sender, ULONG_PTR code, const dux::String& text) {
  // cbData counts bytes, two per UTF-16 unit, with no terminator: "forged" gives 12. The sender
  // goes in wParam, and SendMessageW keeps `data` alive until it returns.
  COPYDATASTRUCT data{code, DWORD(text.size() * 2), const_cast<char16_t*>(text.data())};
  return SendMessageW(target, WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&data));
}

// This process's message-only windows of a class; other programs' sessions may run beside the test.
std::vector<HWND> OwnMessageWindows(const wchar_t* class_name) {
  std::vector<HWND> found;
  // With HWND_MESSAGE as parent, FindWindowExW walks the message-only windows, each call
  // continuing after `w`.
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, class_name, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, class_name, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == GetCurrentProcessId()) found.push_back(w);
  }
  return found;
}

// There is exactly one TSetup window in this process, it carries the tool-window style, and
// resetting the session destroys it.
TEST(SessionWindow, IsAMessageOnlyWindowOfClassTSetup) {
  SessionFixture f(u"");
  const HWND hwnd = Hwnd(f);
  ASSERT_TRUE(IsWindow(hwnd));
  wchar_t name[32] = {};
  GetClassNameW(hwnd, name, 32);
  EXPECT_STREQ(name, L"TSetup");
  EXPECT_EQ(OwnMessageWindows(L"TSetup"), std::vector<HWND>{hwnd});
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  f.setup.reset();
  EXPECT_FALSE(IsWindow(hwnd));
}

// WM_COPYDATA is accepted only when wParam names the session's own window. A foreign window, a
// sender of 0, or a null lParam each return FALSE and reach no listener.
TEST(SessionWindow, CopyDataOnlyFromItself) {
  SessionFixture f(u"");
  RecordingListener listener;
  f.setup->AddListener(&listener);
  const HWND hwnd = Hwnd(f);
  const dux::win::UniqueHWnd other(
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(other);
  const HWND foreign = other.get();
  EXPECT_EQ(SendCopyData(hwnd, reinterpret_cast<WPARAM>(foreign), kNotifyStatusText, u"forged"), FALSE);
  EXPECT_EQ(SendCopyData(hwnd, 0, kNotifyStatusText, u"forged"), FALSE);
  EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd), 0), FALSE);
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(SendCopyData(hwnd, reinterpret_cast<WPARAM>(hwnd), kNotifyStatusText, u"Copying"), TRUE);
  EXPECT_EQ(listener.texts, (std::vector<dux::String>{u"Copying"}));
}

TEST(SessionWindow, UserMessageTakesTheLow32BitsOfTheCode) {
  SessionFixture f(u"");
  RecordingListener listener;
  f.setup->AddListener(&listener);
  const intptr_t wide = intptr_t(0x123456789A);
  // The bits above 32 in wParam are dropped, so the code received is kNotifyPageState; lParam
  // arrives whole as 0x123456789A.
  SendMessageW(Hwnd(f), WM_USER, WPARAM(0x700000000ull | kNotifyPageState), LPARAM(wide));
  EXPECT_EQ(listener.heard, (std::vector<std::pair<int32_t, intptr_t>>{{kNotifyPageState, wide}}));
}

// Both sends return normally although the listener throws on each. Both notifications are still
// recorded, the state still becomes finished, and Errors holds one entry.
TEST(SessionWindow, AListenerThatThrowsDoesNotReachTheSender) {
  SessionFixture f(u"");
  RecordingListener listener;
  listener.onNotify = [](int32_t, intptr_t) { throw dux::EInvalidOperation(u"listener failed"); };
  f.setup->AddListener(&listener);
  f.setup->SendNotify(kNotifyFinished, 1);
  f.setup->SendNotifyText(kNotifyStatusText, u"text");
  EXPECT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(f.setup->State(), kSetupStateFinished);
  EXPECT_EQ(f.setup->Errors().Count(), 1);
}

// Building the session on another thread throws EInvalidOperation with this message, and
// afterwards no setup instance is left.
TEST(SessionWindow, NotCreatedOutsideTheMainThread) {
  dux::String message;
  std::thread other([&] {
    try {
      SessionFixture f(u"");
    } catch (const dux::EInvalidOperation& e) {
      message = e.Message();
    }
  });
  other.join();
  EXPECT_EQ(message, u"Cannot create window in non-main thread");
  EXPECT_FALSE(HasSetupInstance());
}

// ".\VORN" resolves against the current folder, e.g. "C:\Work" gives "C:\Work\VORN\". A short name
// is expanded to its long form. A path with no long form keeps its text and only gains a trailing
// backslash.
TEST(SessionWindow, DestinationForms) {
  SessionFixture f(u"/AUTO=D:\\A");
  wchar_t current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  dux::String expected = dux::win::FromW(current);
  if (expected.back() != u'\\') expected += u'\\';
  f.setup->SetDestPath(u".\\VORN");
  EXPECT_EQ(f.setup->DestPath(), expected + u"VORN\\");

  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  // The process id keeps this folder apart from other test runs.
  const dux::String longDir = dux::win::FromW(temp) + u"Long Folder Name " + dux::IntToStr(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(dux::win::W(longDir), nullptr));
  wchar_t shortName[MAX_PATH] = {};
  const DWORD n = GetShortPathNameW(dux::win::W(longDir), shortName, MAX_PATH);
  const dux::String shortDir = dux::win::FromW(shortName, n);
  ASSERT_NE(shortDir.find(u'~'), dux::String::npos) << dux::ToUtf8(shortDir);
  f.setup->SetDestPath(shortDir);
  EXPECT_EQ(f.setup->DestPath(), longDir + u"\\");
  f.setup->SetDestPath(u"Z:\\No~Such\\Folder");  // no long form: kept as it is
  EXPECT_EQ(f.setup->DestPath(), u"Z:\\No~Such\\Folder\\");
  RemoveDirectoryW(dux::win::W(longDir));
}

// The destination is judged as given, before its full form hides a relative path, and as expanded, where a
// short name stands for a refused folder.
TEST(SessionWindow, DestinationJudgedAsGivenAndAsExpanded) {
  // The relative form is refused even though DestPath shows it full; setting that full form gives
  // no problem. The short name of Program Files expands to "C:\Program Files\" and is refused as a
  // system folder.
  SessionFixture f(u"/AUTO=D:\\A");
  f.setup->SetDestPath(u".\\VORN");
  EXPECT_EQ(f.setup->DestPathProblem(), kDestNotFullPath);
  const dux::String full = f.setup->DestPath();
  f.setup->SetDestPath(full);
  EXPECT_EQ(f.setup->DestPathProblem(), u"") << dux::ToUtf8(full);

  wchar_t shortName[MAX_PATH] = {};
  const DWORD n = GetShortPathNameW(L"C:\\Program Files", shortName, MAX_PATH);
  const dux::String shortDir = dux::win::FromW(shortName, n);
  ASSERT_NE(shortDir.find(u'~'), dux::String::npos) << dux::ToUtf8(shortDir);
  f.setup->SetDestPath(shortDir);
  EXPECT_EQ(f.setup->DestPath(), u"C:\\Program Files\\");
  EXPECT_EQ(f.setup->DestPathProblem(), kDestSystemFolder);
}

// While the main thread stops the worker, the running action still gets its question answered there,
// and every notification reaches the listeners on the main thread.
TEST(SessionWorker, QuestionOnTheMainThreadWhileStopping) {
  ActionScript script;
  // The fixture's test actions find their behaviour through this global, which is cleared only
  // after the session's scope has closed.
  ActionScript::Current() = &script;
  {
    SessionFixture f(u"/AUTO=D:\\A", [](testing::FakeResources&, testing::FakeProductInfo& product) {
      product.actionClasses = testing::TestActions(3);
    });
    RecordingListener listener;
    bool allOnMainThread = true;
    listener.onNotify = [&](int32_t, intptr_t) { allOnMainThread &= dux::win::IsMainThread(); };
    f.setup->AddListener(&listener);
    TestEvent started("the second action's start"), cancelled("the second action's cancel");
    bool askedOnMainThread = false;
    dux::String failure;
    // Action 2 blocks until StopWorker's cancel reaches it, then synchronises twice. The first
    // call records the thread; the second throws, and the exception comes back to the worker,
    // where it is caught.
    script.behaviour[2] = [&](TSetupAction& action) {
      started.Set();
      cancelled.Wait();
      action.Synchronize([&] { askedOnMainThread = dux::win::IsMainThread(); });
      try {
        action.Synchronize([] { throw EInstallerInstallError(u"declined"); });
      } catch (const EInstallerInstallError& e) {
        failure = e.Message();
      }
      action.Log(u"stopping");
    };
    script.onCancel[2] = [&] { cancelled.Set(); };
    f.setup->Run(false);
    ASSERT_TRUE(started.Wait());
    // After StopWorker returns, only actions 1 and 2 have run, and the last notification is
    // kNotifyFinished with 1.
    f.setup->StopWorker();
    EXPECT_TRUE(askedOnMainThread);
    EXPECT_EQ(failure, u"declined");
    EXPECT_TRUE(allOnMainThread);
    EXPECT_EQ(listener.texts, (std::vector<dux::String>{u"stopping"}));
    EXPECT_EQ(listener.heard.back(), (std::pair<int32_t, intptr_t>{kNotifyFinished, 1}));
    EXPECT_EQ(script.executed, (std::vector<int>{1, 2}));
    // The listener is declared after f and so is destroyed first; removing it keeps the session's
    // teardown from notifying a destroyed listener.
    f.setup->RemoveListener(&listener);
  }
  ActionScript::Current() = nullptr;
}

}  // namespace
}  // namespace setup
