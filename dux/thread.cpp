/*
 * Shared thread logic: Terminate also starts a thread that was never started, and ThreadMain
 * stores any exception that escapes Execute.
 */
#include "dux/thread.h"

namespace dux {

void TDUXThread::Terminate() {
  if (terminated_.exchange(true)) return;
  Start();
}

void TDUXThread::TerminateAndWait() {
  Terminate();
  WaitFor();
}

void TDUXThread::ThreadMain() {
  try {
    Execute();
  } catch (...) {
    fatal_ = std::current_exception();
  }
}

}  // namespace dux
