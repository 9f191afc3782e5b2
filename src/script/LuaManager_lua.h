#pragma once
// Describes LuaManager to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterLuaManager(engine::ClassRegistry& registry);

}  // namespace Holmfast
