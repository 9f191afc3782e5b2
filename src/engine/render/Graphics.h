#pragma once
// Drawing outside the cameras' frame: the device the engine draws with,
// draws of buffers with a material, blits between textures (what image
// effects are made of) and read-back of pixels into a Texture2D.
#include <cstdint>
#include <memory>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Graphics {
 public:
  // The device of this process's context; nullptr while there is none.
  static void SetDevice(std::shared_ptr<GraphicsDevice> device);
  static GraphicsDevice* device();

  // Draws `count` indices from `first` with the material's shader and
  // values; u_MatrixMVP is `mvp`, and `mainTexture`, when given, stands in
  // for the material's "_MainTex"; with `ignoreDepth` the depth buffer is
  // neither tested nor written, whatever the shader says. False when the
  // shader cannot draw here.
  static bool DrawBuffers(GraphicsDevice& device, const Material& material, BufferId vertices, BufferId indices,
                          std::uint32_t first, std::uint32_t count, const Matrix4x4& mvp,
                          Texture* mainTexture = nullptr, bool ignoreDepth = false);

  // Draws `source` over all of `destination` (nullptr: the screen) through
  // the material, `source` its main texture; without a material, a copy.
  // Depth plays no part: a blit covers the whole image.
  static void Blit(GraphicsDevice& device, const std::shared_ptr<Texture>& source,
                   const std::shared_ptr<RenderTexture>& destination, Material* material = nullptr);
  // The same on the engine's device; nothing without one.
  static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
                   Material* material = nullptr);

  // The pixels of a render texture (nullptr: the screen) as a new image,
  // rows from the top as images keep them.
  static std::shared_ptr<Texture2D> ReadPixels(GraphicsDevice& device, const std::shared_ptr<RenderTexture>& source);
};

}  // namespace engine
