// Our stand-in for a crash reporter's call stack: every C++ exception's stack is recorded where it is
// thrown, so that an error report can show where a failure began rather than where it was caught.
// Recorded on Windows only; elsewhere the text is empty.
#pragma once

#include "dux/text.h"

namespace dux {

// Starts recording for the whole process; later calls do nothing. Call before anything can throw.
void InstallThrowTracer();

// The stack of the calling thread's latest throw, one "module+0xoffset" line per frame, innermost
// first, joined by CR LF; empty when nothing was recorded. A rethrow of the exception being handled
// keeps the stack of its first throw.
String LastThrowStackText();

}  // namespace dux
