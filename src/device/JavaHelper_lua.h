#pragma once
// Describes JavaHelper and the Java objects it hands out (Engine.AndroidJavaObject) to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterJavaHelper(engine::ClassRegistry& registry);

}  // namespace Holmfast
