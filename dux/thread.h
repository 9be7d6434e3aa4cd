// TDUXThread: a thread object that is created suspended and runs Execute once started.
//
// Contract:
// - Start() begins Execute on a new thread; it does nothing the second time.
// - Terminate() sets the Terminated flag (which Execute polls) and starts a thread that was never started,
//   so that its Execute still runs, sees the flag and ends.
// - WaitFor() returns when Execute has returned. On Windows' main thread it keeps dispatching messages sent
//   to the thread's windows and calls handed over by Synchronize, so a worker that sends or synchronises
//   while it ends never deadlocks with its waiter.
// - An exception that leaves Execute is kept as FatalException() rather than ending the process.
// - A derived class's destructor must call TerminateAndWait() first: Execute may still be using the
//   derived members. The base destructor does it again as a last resort.
#pragma once

#include <atomic>
#include <exception>
#include <memory>

namespace dux {

class TDUXThread {
 public:
  TDUXThread();
  virtual ~TDUXThread();
  TDUXThread(const TDUXThread&) = delete;
  TDUXThread& operator=(const TDUXThread&) = delete;

  void Start();
  virtual void Terminate();
  bool Terminated() const { return terminated_.load(); }
  // Raises EInvalidOperation when called on the thread itself.
  void WaitFor();
  std::exception_ptr FatalException() const { return fatal_; }

 protected:
  virtual void Execute() = 0;
  void TerminateAndWait();

 private:
  struct Platform;
  void ThreadMain();

  std::unique_ptr<Platform> platform_;
  std::atomic<bool> terminated_{false};
  std::exception_ptr fatal_;
};

}  // namespace dux
