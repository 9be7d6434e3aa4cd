// Natively there are no windows: notifications are dispatched on the sending
// thread, which lets the portable tests drive the session and the worker.
#include "core/setup.h"

namespace setup {

class TSessionWindow {};
void TSessionWindowDeleter::operator()(TSessionWindow* window) const { delete window; }

std::unique_ptr<TSessionWindow, TSessionWindowDeleter> TSetup::CreateWindowFor(TSetup&) { return nullptr; }
void* TSetup::Handle() const { return nullptr; }

void TSetup::SendNotify(int32_t code, int32_t param) {
  try {
    DispatchNotify(code, intptr_t(param));
  } catch (...) {
    // As on Windows, a listener's failure does not travel back to the sender.
  }
}

void TSetup::SendNotifyText(int32_t code, dux::StringView text) {
  const dux::String copy(text);
  try {
    DispatchNotify(code, reinterpret_cast<intptr_t>(&copy));
  } catch (...) {
  }
}

void TSetup::Synchronize(const std::function<void()>& call) { call(); }

dux::String TSetup::ExpandPathForm(dux::StringView path) { return dux::String(path); }

}  // namespace setup
