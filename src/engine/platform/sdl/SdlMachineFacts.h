#pragma once
// The desktop's machine facts (MachineInfo's source): the DPI of the first
// display from SDL, once its video has started (a window is open), and the
// machine's model and id from the system's files.
#include "engine/platform/MachineInfo.h"

namespace engine {

MachineFacts ReadSdlMachineFacts();

}  // namespace engine
