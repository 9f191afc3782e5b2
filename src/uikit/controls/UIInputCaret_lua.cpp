// Describes UIInputCaret to the class registry: a widget copies of a text
// field carry, so a copied field finds its caret.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/controls/UIInputCaret.h"

namespace uikit {

void RegisterUIInputCaret(engine::ClassRegistry& registry) { registry.Class<UIInputCaret, UIWidget>("UIInputCaret"); }

}  // namespace uikit
