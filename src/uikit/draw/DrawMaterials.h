#pragma once
// The materials a drawing canvas draws with, one per blend mode, over
// shaders of the canvas's own: the texture (white for plain shapes) times
// the vertex colour, depth tested, not written. One set per client, shared
// by its canvases.
#include <array>
#include <memory>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"

namespace uikit {

class DrawMaterials {
 public:
  DrawMaterials();
  // The current client's.
  static DrawMaterials& Current();

  const engine::Material& For(engine::BlendMode mode) const { return *materials_[static_cast<int>(mode)]; }

 private:
  std::array<std::shared_ptr<engine::Material>, 4> materials_;
};

}  // namespace uikit
