// Describes RenderTexture to the class registry, for scripts and content.
#include <memory>

#include "engine/reflect/ClassRegistry.h"
#include "engine/render/RenderTexture.h"

namespace engine {

// Each argument count gets an entry of its own under the same name, so scripts can leave out the
// depth. The constructors are lambdas because a constructor has no address to hand over; the two
// release functions go in directly by pointer.
void RegisterRenderTexture(ClassRegistry& registry) {
  auto& rt = registry.Class<RenderTexture, Texture>("RenderTexture", "Engine");
  rt.Constructor([](int width, int height) { return std::make_shared<RenderTexture>(width, height); });
  rt.Constructor([](int width, int height, int depth) { return std::make_shared<RenderTexture>(width, height, depth); });
  rt.Static("GetTemporary", [](int width, int height) { return RenderTexture::GetTemporary(width, height); });
  rt.Static("GetTemporary",
            [](int width, int height, int depth) { return RenderTexture::GetTemporary(width, height, depth); });
  rt.Static("ReleaseTemporary", &RenderTexture::ReleaseTemporary);
  rt.Method("Release", &RenderTexture::Release);
}

}  // namespace engine
