// Our stand-in for a crash reporter's call stack: every C++ exception's stack is recorded where it is
// thrown (a vectored handler sees the throw before any frame unwinds), so that the error box can show
// where a failure began rather than where it was caught.
#pragma once

#include "dux/text.h"

namespace setup::app {

// Starts recording; once per process, before anything can throw.
void InstallThrowTracer();

// The stack of the calling thread's latest throw, one "module+0xoffset" line per frame, innermost
// first; empty when nothing was recorded. A rethrow of the exception being handled keeps the stack of
// its first throw.
dux::String LastThrowStackText();

}  // namespace setup::app
