/*
 * Tests the spawn service: the elevated relaunch and its peer, which spawn requests are honoured,
 * the route through Explorer when there is no first instance, a first instance that is gone, and
 * initialising only once. The fixture replaces the shell open with a recorder in opened_. It
 * finalises the service before and after each test, because a second Initialize in the process
 * throws.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <utility>
#include <vector>

#include "core/exit_codes.h"
#include "core/setup_errors.h"
#include "core/setup_process.h"
#include "core/setup_spawn_service.h"
#include "core/win/process_peer.h"
#include "dux/win/handle.h"
#include "dux/win/main_thread_wait.h"

namespace setup {
namespace {

using Opened = std::vector<std::pair<String, String>>;

// Records what would reach the shell and leaves the service and the seams as it found them.
class SpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Finalize comes first so that a service left initialised by an earlier test cannot make this
    // test's Initialize throw.
    TSetupSpawnService::Finalize();
    SetShellOpenHandler([this](const String& file, const String& parameters) {
      opened_.emplace_back(file, parameters);
      return true;
    });
  }
  void TearDown() override {
    TSetupSpawnService::Finalize();
    // An empty handler puts the shell opening back as it was.
    SetShellOpenHandler({});
  }
  Opened opened_;
};

// What the first instance opens for the elevated peer's two requests.
const Opened kPeerRequests = {{u"winebrowser", test::kPeerUrl}, {test::kPeerFile, u""}};

TEST_F(SpawnTest, RelaunchServesTheElevatedInstanceAndReturnsItsExitCode) {
  // The call returns the exit code the elevated peer was told to end with. Afterwards this
  // instance owns the spawn window and has opened the peer's two requests, in order.
  EXPECT_EQ(RelaunchElevated(u"/AUTO /EXITCODE=4"), kExitFailed);
  EXPECT_TRUE(TSetupSpawnService::SpawnOwner());
  EXPECT_EQ(opened_, kPeerRequests);
}

// In each case a peer sends a request naming the spawn window and a kind of sender, and its exit
// code reports the answer it got. Only a trusted peer naming its own window gets kPeerFile opened;
// trust_peer false trusts this process's id instead.
TEST_F(SpawnTest, HonoursOnlyTheProcessItStartedNamingItsOwnWindow) {
  const struct {
    const char* sender;
    bool trust_peer;
    uint32_t answer;
  } cases[] = {
      {"own", true, TRUE},        // the started instance
      {"own", false, FALSE},      // any other process
      {"none", true, FALSE},      // no sender named
      {"target", true, FALSE},    // a window that is not the sender's
      {"badtoken", true, FALSE},  // not a spawn request at all
  };
  // 0 names no first-instance window, so this process serves the requests itself.
  TSetupSpawnService::Initialize(0);
  const String window = dux::IntToStr(TSetupSpawnService::SpawnWindow());
  for (const auto& c : cases) {
    opened_.clear();
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION info{};
    String command = test::PeerCommandLine(u"--peer-send=" + window + u";" + dux::FromUtf8(c.sender));
    ASSERT_TRUE(CreateProcessW(nullptr, const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(command.c_str())),
                               nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    dux::win::UniqueHandle process(info.hProcess), thread(info.hThread);
    TSetupSpawnService::TrustProcess(c.trust_peer ? info.dwProcessId : GetCurrentProcessId());
    // Each peer must finish within 20000 ms.
    ASSERT_EQ(dux::win::MainThreadWait(process.get(), 20000), dux::win::WaitResult::Signaled);
    // 99 is left if GetExitCodeProcess fails, and it matches no expected answer.
    DWORD answer = 99;
    GetExitCodeProcess(process.get(), &answer);
    EXPECT_EQ(answer, c.answer) << c.sender << " trusted " << c.trust_peer;
    EXPECT_EQ(opened_, (c.answer ? Opened{{test::kPeerFile, u""}} : Opened{})) << c.sender;
  }
}

TEST_F(SpawnTest, WithoutAFirstInstanceProgramsGoThroughExplorer) {
  // Both before Initialize and after Initialize(0), the target is handed to "Explorer" as its
  // parameters.
  TSetupSpawnService::Spawn(u"C:\\VORN\\VORN.exe");  // never initialised
  TSetupSpawnService::Initialize(0);                 // an elevated instance given SKIPUAC=0
  TSetupSpawnService::Spawn(u"https://vorn.example/");
  EXPECT_EQ(opened_, (Opened{{u"Explorer", u"C:\\VORN\\VORN.exe"}, {u"Explorer", u"https://vorn.example/"}}));
}

TEST_F(SpawnTest, AFirstInstanceThatIsGoneMakesSpawnANoOp) {
  // The window is destroyed before it is passed in, so the service gets a handle to no window: it
  // owns nothing and Spawn opens nothing.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  TSetupSpawnService::Initialize(reinterpret_cast<intptr_t>(gone));
  EXPECT_FALSE(TSetupSpawnService::SpawnOwner());
  TSetupSpawnService::Spawn(u"C:\\VORN\\VORN.exe");
  EXPECT_TRUE(opened_.empty());
}

TEST_F(SpawnTest, InitialisesOncePerProcess) {
  TSetupSpawnService::Initialize(0);
  EXPECT_NE(TSetupSpawnService::SpawnTokenMessage(), 0u);
  // The token message is the one registered under "SpawnToken", so it is never 0.
  EXPECT_EQ(TSetupSpawnService::SpawnTokenMessage(), RegisterWindowMessageW(L"SpawnToken"));
  try {
    TSetupSpawnService::Initialize(0);
    FAIL();
  } catch (const dux::Exception& e) {
    EXPECT_EQ(e.Message(), u"SpawnService is already initialized");
  }
}

}  // namespace
}  // namespace setup
