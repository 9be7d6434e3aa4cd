// An object that restores itself from a stream (pictures, lists, settings blobs).
#pragma once

#include "dux/stream.h"

namespace dux {

class IDUXStreamLoadable {
 public:
  virtual ~IDUXStreamLoadable() = default;
  // Reads from the stream's position.
  virtual void LoadFromStream(TDUXStream& stream) = 0;
};

}  // namespace dux
