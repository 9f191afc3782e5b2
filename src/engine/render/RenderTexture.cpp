/*
 * Creates a render texture's device objects on demand and recycles temporary ones through a pool
 * held by the current ClientContext. GetTemporary marks an entry as used, and ReleaseTemporary
 * makes it available again without freeing it.
 */
#include "engine/render/RenderTexture.h"
#include "engine/core/ClientContext.h"

#include <algorithm>

namespace engine {
namespace {

struct Pooled {
  std::shared_ptr<RenderTexture> texture;
  bool inUse;
};

struct TexturePool {
  std::vector<Pooled> value;
};

std::vector<Pooled>& Pool() { return ClientContext::Current().Get<TexturePool>().value; }

}  // namespace

TextureId RenderTexture::DeviceTexture(GraphicsDevice& device) {
  if (TextureId id = texture_.On(device)) return id;
  // The target is tied to the texture it was created with, so the old one goes before a new pair
  // is made.
  target_.Reset();
  texture_.Set(device, device.CreateTexture(width_, height_, {}, filterMode, wrapMode));
  target_.Set(device, device.CreateRenderTarget(texture_.On(device), width_, height_, depth_));
  return texture_.On(device);
}

RenderTargetId RenderTexture::DeviceTarget(GraphicsDevice& device) {
  // Called for its side effect: it creates the target along with the texture.
  DeviceTexture(device);
  return target_.On(device);
}

void RenderTexture::Release() {
  target_.Reset();
  texture_.Reset();
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
  // Size and the presence of depth must match exactly. A reused texture is not cleared here and
  // may still hold its earlier image.
  for (Pooled& p : Pool())
    if (!p.inUse && p.texture->width() == width && p.texture->height() == height &&
        p.texture->hasDepth() == (depthBits > 0)) {
      p.inUse = true;
      return p.texture;
    }
  Pool().push_back({std::make_shared<RenderTexture>(width, height, depthBits), true});
  return Pool().back().texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  // A texture that is not from the pool, or null, matches nothing and is ignored.
  for (Pooled& p : Pool())
    if (p.texture == texture) p.inUse = false;
}

}  // namespace engine
