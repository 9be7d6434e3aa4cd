// The session's notifications: what the worker and the pages tell the user interface, and how.
#pragma once

#include <cstdint>

#include "dux/text.h"

namespace setup {

// Codes of IInstallerNotify::Notify.
inline constexpr int32_t kNotifyFinished = 1;         // Data: 1 when the worker was stopped, else 0
inline constexpr int32_t kNotifyProgress = 2;         // Data: PackProgress(overall, action)
inline constexpr int32_t kNotifyStatusText = 4;       // Data: address of a dux::String (NotifyText)
inline constexpr int32_t kNotifyPageState = 5;        // Data: 0
inline constexpr int32_t kNotifyOverallProgress = 6;  // Data: 0

// A receiver of the session's notifications. Always called on the main thread, newest listener first,
// while the session's lock is held. Listeners are not owned by the session.
class IInstallerNotify {
 public:
  virtual void Notify(int32_t code, intptr_t data) = 0;

 protected:
  ~IInstallerNotify() = default;
};

// Overall progress in the high 16 bits, the current action's in the low 16 bits.
inline int32_t PackProgress(int32_t overall, int32_t action) {
  return int32_t((uint32_t(overall) << 16) | (uint32_t(action) & 0xFFFFu));
}
inline int32_t ActionPercentOf(intptr_t data) { return int32_t(uint32_t(data) & 0xFFFFu); }
inline int32_t OverallPercentOf(intptr_t data) { return int32_t((uint32_t(data) >> 16) & 0xFFFFu); }

// The text carried by a kNotifyStatusText notification; valid only during the call to Notify.
inline const dux::String& NotifyText(intptr_t data) { return *reinterpret_cast<const dux::String*>(data); }

}  // namespace setup
