// Walking an x64 stack with the frames' unwind tables: the throw tracer walks the thrower's stack, the
// test programs' watchdog the stacks of suspended threads.
#pragma once

#include <windows.h>

#include "dux/text.h"

namespace dux::win {

// The return addresses of the stack that `context` stands on, innermost first, up to `max`; stays within
// the stack region of the context's stack pointer. Allocates nothing (safe in an exception handler).
int WalkStack(CONTEXT context, DWORD64* frames, int max);

// "module+0xOFFSET" of a code address, or its bare address outside every module.
String FrameText(DWORD64 address);

}  // namespace dux::win
