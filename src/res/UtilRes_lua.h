#pragma once
// The resource operations of the script class Util.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilRes(engine::ClassRegistry& registry);

}  // namespace Holmfast
