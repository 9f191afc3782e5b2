#pragma once
// Describes ByteBuffer to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterByteBuffer(engine::ClassRegistry& registry);

}  // namespace Holmfast
