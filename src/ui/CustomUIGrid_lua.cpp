// Describes CustomUIGrid to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "ui/CustomUIGrid.h"

namespace Holmfast {

void RegisterCustomUIGrid(engine::ClassRegistry& registry) {
  auto& grid = registry.Class<CustomUIGrid, engine::Component>("CustomUIGrid");
  grid.Field("cellWidth", &CustomUIGrid::cellWidth);
  grid.Field("cellHeight", &CustomUIGrid::cellHeight);
  grid.Field("maxPerLine", &CustomUIGrid::maxPerLine);
  grid.Method("Reposition", &CustomUIGrid::Reposition);
}

}  // namespace Holmfast
