// Util's operations for pictures inside text (expressions), which every
// label of the process shares.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "uikit/text/TextPrinter.h"

namespace Holmfast {

void RegisterUtilExpression(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.Static("SetExpressionPrefixAndSuffix", &uikit::TextPrinter::SetExpressionPrefixAndSuffix);
  c.Static("AddExpressionInfo", &uikit::TextPrinter::AddExpressionInfo);
}

}  // namespace Holmfast
