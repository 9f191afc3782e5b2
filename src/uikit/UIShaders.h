#pragma once
// The toolkit's clipping shaders: "Unlit/Transparent Colored (SoftClip)"
// fades the alpha towards the edges of a panel's clip region,
// "Unlit/Transparent Colored (TextureClip)" multiplies it by a mask's.
#include <memory>

#include "engine/Shader.h"

namespace uikit {

// Adds them to the shader registry, once.
void RegisterUIShaders();
// The clipping form of `base`: "<name> (SoftClip)" or "<name> (TextureClip)"
// when the registry has it, else the toolkit's own.
std::shared_ptr<engine::Shader> ClippingShader(const std::shared_ptr<engine::Shader>& base, bool textureMask);

}  // namespace uikit
