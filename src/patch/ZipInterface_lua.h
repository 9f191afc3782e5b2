#pragma once
// Describes ZipInterface's unpacking to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterZipInterface(engine::ClassRegistry& registry);

}  // namespace Holmfast
