#pragma once
// Describes LuaHelper to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterLuaHelper(engine::ClassRegistry& registry);

}  // namespace Holmfast
