#pragma once
// What every camera image effect shares: its shader (from the content, else
// the built-in default of its name), the material made from it on first use,
// and the intermediate image rDestTex of the camera image's size. Each frame
// the effect writes its shader properties, draws the camera image through
// the material into rDestTex and copies that to the destination.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace Holmfast {

class ImageEffectBase : public engine::Component, public engine::CameraImageEffect {
 public:
  std::shared_ptr<engine::Shader> shader;

  // Made from the shader on first use; nullptr without a shader.
  engine::Material* material();
  const std::shared_ptr<engine::RenderTexture>& rDestTex() const { return rDestTex_; }

  void OnRenderImage(const std::shared_ptr<engine::RenderTexture>& source,
                     const std::shared_ptr<engine::RenderTexture>& destination) override;

 protected:
  // The built-in shader the effect uses when the content gives none.
  virtual const char* defaultShaderName() const = 0;
  // Sets the effect's properties on its material; called every frame.
  virtual void WriteProperties(engine::Material& material) = 0;

  // Off when there is no shader, or the device cannot compile it.
  void Start() override;
  void OnDisable() override;

 private:
  std::shared_ptr<engine::Material> material_;
  std::shared_ptr<engine::RenderTexture> rDestTex_;
};

}  // namespace Holmfast
