// An environment variable set for one test's duration (the product's Windows tests point programs at
// their test doubles through it).
#pragma once

#include <windows.h>

#include "dux/text.h"
#include "dux/win/os_error.h"

namespace setup::vorn::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const dux::String& value) : name_(name) {
    SetEnvironmentVariableW(name, dux::win::W(value));
  }
  ~ScopedEnvironment() { SetEnvironmentVariableW(name_, nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const wchar_t* name_;
};

}  // namespace setup::vorn::testing
