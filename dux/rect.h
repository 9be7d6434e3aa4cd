// A rectangle of four signed 32-bit coordinates, as window positions are stored in settings.
#pragma once

#include <cstdint>

namespace dux {

struct TDUXRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  friend bool operator==(const TDUXRect&, const TDUXRect&) = default;
};

}  // namespace dux
