#pragma once
// The connection manager of the host object.
#include "startup/Base.h"

namespace Holmfast {

class NetworkManager final : public Manager {
 public:
  // Set by scripts to keep the manager from reconnecting; every focus change clears it.
  static inline bool dontReconnect = false;
};

}  // namespace Holmfast
