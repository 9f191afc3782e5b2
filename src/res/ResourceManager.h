#pragma once
// The script-facing resource manager of the host object.
#include "startup/Base.h"

namespace Holmfast {

class ResourceManager final : public Manager {};

}  // namespace Holmfast
