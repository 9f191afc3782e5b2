#pragma once
// The toolkit's clipping shaders: "Unlit/Transparent Colored (SoftClip)"
// fades the alpha towards the edges of a panel's clip region,
// "Unlit/Transparent Colored (TextureClip)" multiplies it by a mask's; the
// same two of "Unlit/Transparent Gray" draw in shades of gray.
#include <memory>

#include "engine/render/Shader.h"

namespace uikit {

// The shader a sprite or texture picks by its shader type: 0 the normal
// "Unlit/Transparent Colored", 1 "Unlit/Transparent Gray" (the game's
// asset, drawing the texture in shades of gray), any other none (the
// material's). Each is looked up by name the first time it is wanted.
class UIShaderChoice {
 public:
  int type() const { return type_; }
  // False when the type is the one it had.
  bool SetType(int type);
  std::shared_ptr<engine::Shader> current() const;
  // Into the current type's slot; false when it holds that shader already
  // or the type has no slot.
  bool Assign(std::shared_ptr<engine::Shader> shader);

 private:
  void LookUp() const;
  mutable std::shared_ptr<engine::Shader> normal_, gray_;
  int type_ = 0;
};

// The label's shader: texture times vertex colour, except for the vertices
// of an expression's picture, which show the font texture's own colours.
inline constexpr const char* kTextShaderName = "Unlit/Transparent Text";

// Adds them to the shader registry, once.
void RegisterUIShaders();
// The clipping form of `base`: "<name> (SoftClip)" or "<name> (TextureClip)"
// when the registry has it, else the toolkit's own.
std::shared_ptr<engine::Shader> ClippingShader(const std::shared_ptr<engine::Shader>& base, bool textureMask);

}  // namespace uikit
