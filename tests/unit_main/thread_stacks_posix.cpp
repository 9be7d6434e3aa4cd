#include <unistd.h>

#include <cstdlib>

#include "tests/unit_main/watchdog.h"

namespace vorn::test {

// Native runs can be looked at with gdb; the name of the test is what the watchdog owes.
std::string OtherThreadsStacks() { return {}; }

void EndProcessNow(int code) { _exit(code); }

}  // namespace vorn::test
