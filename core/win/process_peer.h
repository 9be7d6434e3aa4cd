// Tests that need another process start this test program again with switches of its own; it then
// plays that part (see process_peer_test.cpp) and ends before any test runs.
#pragma once

#include "dux/text.h"

namespace setup::test {

// The running test program's path.
dux::String TestProgram();
// The command line that starts the test program with `switches`.
dux::String PeerCommandLine(dux::StringView switches);
// Starts the test program with `switches` and returns its exit code (waiting on the main thread).
uint32_t RunPeer(dux::StringView switches);

// Texts the elevated peer asks its first instance to open.
inline constexpr char16_t kPeerUrl[] = u"https://vorn.example/welcome";
inline constexpr char16_t kPeerFile[] = u"C:\\VORN\\VORN.exe";

}  // namespace setup::test
