// Describes Util's effect, material and panel operations to the class registry.
#include "engine/core/Component.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "host/UtilPlatform.h"
#include "ui/UtilEffects.h"

namespace Holmfast {

// Scripts call by the quoted names, so a C++ function can be renamed freely as long as its string
// stays.
void RegisterUtilEffects(engine::ClassRegistry& registry) {
  auto& util = registry.Class<UtilClass>("Util", "Holmfast");
  util.Static("BindEffectToWidget", &UtilEffects::BindEffectToWidget);
  util.Static("HandleEffectAnimator", &UtilEffects::HandleEffectAnimator);
  // This and the next entry lead to functions with empty bodies; registering them lets scripts
  // make the calls without a missing-name error.
  util.Static("BindLive2DToWidget", &UtilEffects::BindLive2DToWidget);
  util.Static("SetLive2DMaterialTexture2D", &UtilEffects::SetLive2DMaterialTexture2D);
  util.Static("SetMaterialsShaderColorA", &UtilEffects::SetMaterialsShaderColorA);
  // The three list operations act on the client that is current when the script calls, not at
  // registration.
  util.Static("CleanMaterialList", &UtilEffects::CleanMaterialList);
  util.Static("AddMaterial", &UtilEffects::AddMaterial);
  util.Static("GetMaterialSet", &UtilEffects::GetMaterialSet);
  util.Static("ResetPanelDepth", &UtilEffects::ResetPanelDepth);
  util.Static("RestTpPanelForParent", &UtilEffects::RestTpPanelForParent);
  util.Static("ResetPanelAnchor", &UtilEffects::ResetPanelAnchor);
}

}  // namespace Holmfast
