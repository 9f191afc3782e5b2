#pragma once
// Util's operations for pictures inside text (expressions), which every
// label of the process shares.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilExpression(engine::ClassRegistry& registry);

}  // namespace Holmfast
