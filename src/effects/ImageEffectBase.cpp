/*
 * Runs a camera image through one material by way of an intermediate image. The material is made
 * lazily by material(), which Start and OnRenderImage both call, and OnDisable drops it together
 * with the image, so re-enabling builds both afresh.
 */
#include "effects/ImageEffectBase.h"

#include "effects/EffectShaders.h"
#include "engine/core/Engine.h"
#include "engine/render/Graphics.h"

namespace Holmfast {

engine::Material* ImageEffectBase::material() {
  if (!shader) {
    // The defaults have to be registered first, or the lookup by name could miss them.
    RegisterDefaultShaders();
    shader = engine::Shader::Find(defaultShaderName());
  }
  // An existing material is kept even if shader is assigned later; the new shader takes effect
  // once OnDisable has dropped the material.
  if (!material_ && shader) material_ = std::make_shared<engine::Material>(shader);
  return material_.get();
}

void ImageEffectBase::Start() {
  engine::Material* own = material();
  engine::GraphicsDevice* device = engine::Graphics::device();
  // Without a device there is nothing to compile with, so the effect stays on.
  if (!own || (device && own->shader()->Program(*device) == 0)) SetEnabled(false);
}

void ImageEffectBase::OnDisable() {
  material_.reset();
  rDestTex_.reset();
}

void ImageEffectBase::OnRenderImage(const std::shared_ptr<engine::RenderTexture>& source,
                                    const std::shared_ptr<engine::RenderTexture>& destination) {
  engine::Material* own = material();
  if (!own) {
    // Without a material the image still has to reach the destination, so it passes through
    // unchanged.
    engine::Graphics::Blit(source, destination);
    return;
  }
  if (!rDestTex_ || rDestTex_->width() != source->width() || rDestTex_->height() != source->height()) {
    rDestTex_ = std::make_shared<engine::RenderTexture>(source->width(), source->height(), 0);
    engine::Graphics::Blit(source, rDestTex_);
  }
  // The built-in shaders animate by it; the game's may ignore it.
  own->SetFloat("_EffectTime", static_cast<float>(engine::Time::time()));
  // Must precede the draw, which uses the values held by the material.
  WriteProperties(*own);
  engine::Graphics::Blit(source, rDestTex_, own);
  engine::Graphics::Blit(rDestTex_, destination);
}

}  // namespace Holmfast
