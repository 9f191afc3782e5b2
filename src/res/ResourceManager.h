#pragma once
// The script-facing resource manager of the host object.
#include "host/Base.h"

namespace Holmfast {

class ResourceManager final : public Manager {};

}  // namespace Holmfast
