// The parts this test program plays when a test starts it as another process:
//   /SKIPUAC=<window> [/EXITCODE=<n>]   the elevated instance: asks the first instance to open kPeerUrl and
//                                       kPeerFile through the spawn service, then ends with <n>;
//   --peer-send=<window>;<sender>       sends a spawn request for kPeerFile to <window>, naming as sender
//                                       "own" (a window of its own), "none" (0), "target" (<window>
//                                       itself) or "badtoken" (own window, wrong tag); ends with the answer;
//   --peer-exit=<n>                     ends with <n>;
//   --peer-report                       ends with 1 for IsUninstallerExe plus 2 for IsRunningFromTempFolder;
//   --peer-load=<dll>[;restricted]      ends with 1 when a library of that bare name loads (after
//                                       RestrictLibraryLoading with "restricted"), else 0.
#include "core/win/process_peer.h"

#include <windows.h>

#include "core/setup_process.h"
#include "core/setup_spawn_service.h"
#include "dux/command_line.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace setup::test {
namespace {

using dux::win::W;

int Number(const String& text) { return dux::TryStrToInt(text).value_or(0); }

LRESULT SendRequest(HWND target, const String& sender_kind) {
  dux::win::UniqueHWnd own(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
  const String text = kPeerFile;
  COPYDATASTRUCT data{};
  data.dwData = RegisterWindowMessageW(L"SpawnToken") + (sender_kind == u"badtoken" ? 1 : 0);
  data.cbData = static_cast<DWORD>(text.size() * 2);
  data.lpData = const_cast<char16_t*>(text.data());
  HWND sender = sender_kind == u"none" ? nullptr : sender_kind == u"target" ? target : own.get();
  return SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
}

// Runs during static initialisation, before the test runner looks at the command line.
int PlayPeer() {
  const String args = dux::GetCommandLineArguments();
  String value;
  if (dux::GetSwitchValue(args, u"SKIPUAC", value)) {
    TSetupSpawnService::Initialize(Number(value));
    TSetupSpawnService::Spawn(kPeerUrl);
    TSetupSpawnService::Spawn(kPeerFile);
    ExitProcess(dux::GetSwitchValue(args, u"EXITCODE", value) ? Number(value) : 0);
  }
  const size_t send = args.find(u"--peer-send=");
  if (send != String::npos) {
    const String rest = args.substr(send + 12);
    const size_t semicolon = rest.find(u';');
    const auto target = reinterpret_cast<HWND>(static_cast<intptr_t>(Number(rest.substr(0, semicolon))));
    ExitProcess(static_cast<UINT>(SendRequest(target, rest.substr(semicolon + 1))));
  }
  const size_t exit_at = args.find(u"--peer-exit=");
  if (exit_at != String::npos) ExitProcess(Number(args.substr(exit_at + 12)));
  const size_t load = args.find(u"--peer-load=");
  if (load != String::npos) {
    const String rest = args.substr(load + 12);
    const size_t semicolon = rest.find(u';');
    if (semicolon != String::npos) RestrictLibraryLoading();
    ExitProcess(LoadLibraryW(W(rest.substr(0, semicolon))) ? 1 : 0);
  }
  if (args.find(u"--peer-report") != String::npos)
    ExitProcess((IsUninstallerExe() ? 1 : 0) + (IsRunningFromTempFolder() ? 2 : 0));
  return 0;
}

const int g_peer = PlayPeer();

}  // namespace

String TestProgram() { return ModuleFileName(); }

String PeerCommandLine(StringView switches) { return u"\"" + TestProgram() + u"\" " + String(switches); }

uint32_t RunPeer(StringView switches) {
  uint32_t code = 0xFFFFFFFF;
  if (!RunAndWait(PeerCommandLine(switches), &code)) return 0xFFFFFFFF;
  return code;
}

}  // namespace setup::test
