// Describes UITable to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/layout/UITable.h"

namespace uikit {

void RegisterUITable(engine::ClassRegistry& registry) {
  auto& table = registry.Class<UITable, engine::Component>("UITable");
  table.Enum("Direction", {{"Down", 0}, {"Up", 1}});
  // As with Direction, the numbers must match the declared order in the header.
  table.Enum("Sorting", {{"None", 0}, {"Alphabetic", 1}});
  table.Field("columns", &UITable::columns);
  table.Field("direction", &UITable::direction);
  table.Field("sorting", &UITable::sorting);
  // A plain field like the others: a new value shows only after Reposition, called directly or
  // through repositionNow.
  table.Field("padding", &UITable::padding);
  table.Field("hideInactive", &UITable::hideInactive);
  table.Field("repositionNow", &UITable::repositionNow);
  table.Method("Reposition", &UITable::Reposition);
}

}  // namespace uikit
