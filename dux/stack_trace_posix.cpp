#include "dux/stack_trace.h"

namespace dux {

// Native builds serve the tests only: their failures are read in the debugger, not in a report.
void InstallThrowTracer() {}

String LastThrowStackText() { return {}; }

}  // namespace dux
