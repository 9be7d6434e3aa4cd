/*
 * Creates the taskbar list once, on first use, and forgets it if its initialisation fails. The
 * cached value, maximum and error state let repeated calls with unchanged values skip the shell.
 */
#include "dux/win/taskbar.h"

namespace dux::win {

ITaskbarList3* TDUXAeroPeek::Taskbar() {
  if (!tried_) {
    tried_ = true;
    // tried_ is set before the attempt, so a failed creation or HrInit is never retried and
    // Taskbar returns null from then on.
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                   taskbar_.put_void())) &&
        FAILED(taskbar_->HrInit()))
      taskbar_.reset();
  }
  return taskbar_.get();
}

void TDUXAeroPeek::SetProgress(uint64_t value, uint64_t maximum) {
  if (value == value_ && maximum == maximum_) return;
  value_ = value, maximum_ = maximum;
  if (ITaskbarList3* taskbar = Taskbar()) {
    // While the error state is on, a new value leaves the error state in place.
    if (!error_) taskbar->SetProgressState(window_, maximum ? TBPF_NORMAL : TBPF_NOPROGRESS);
    if (maximum) taskbar->SetProgressValue(window_, value, maximum);
  }
}

void TDUXAeroPeek::SetError(bool error) {
  if (error == error_) return;
  error_ = error;
  if (ITaskbarList3* taskbar = Taskbar()) taskbar->SetProgressState(window_, error ? TBPF_ERROR : TBPF_NORMAL);
}

}  // namespace dux::win
