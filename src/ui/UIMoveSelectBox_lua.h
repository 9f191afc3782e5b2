#pragma once
// Describes UIMoveSelectBox to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUIMoveSelectBox(engine::ClassRegistry& registry);

}  // namespace Holmfast
