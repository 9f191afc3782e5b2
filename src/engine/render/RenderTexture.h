#pragma once
// A texture that cameras and blits draw into, and that materials sample
// like any other. Its device texture and target are made on first use.
#include <memory>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class RenderTexture : public Texture {
 public:
  // `depthBits` 0 gives no depth buffer; anything else a 24-bit one.
  RenderTexture(int width, int height, int depthBits = 24) : Texture(width, height), depth_(depthBits > 0) {}

  bool hasDepth() const { return depth_; }
  TextureId DeviceTexture(GraphicsDevice& device) override;
  RenderTargetId DeviceTarget(GraphicsDevice& device);
  // Frees the device's copy; the next use makes a new one.
  void Release();

  // A texture of that size from a pool, for one frame's intermediate images
  // (image effects); hand it back with ReleaseTemporary.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

 private:
  bool depth_;
  DeviceResource target_{ResourceKind::RenderTarget};
  DeviceResource texture_{ResourceKind::Texture};
};

}  // namespace engine
