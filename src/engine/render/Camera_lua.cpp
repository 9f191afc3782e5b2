// Describes Camera and CameraClearFlags to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Camera.h"

namespace engine {

// The quoted names are free text the compiler doesn't check against the members; the member
// pointers are checked, so renaming a Camera member stops the build here.
void RegisterCamera(ClassRegistry& registry) {
  // The numbers are literals, not taken from the enumerators, so a change to CameraClearFlags
  // needs the same change here.
  registry.Enum<CameraClearFlags>("CameraClearFlags", "Engine",
                                  {{"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}});

  auto& c = registry.Class<Camera, Component>("Camera", "Engine");
  // These two belong to the class rather than to one camera.
  c.StaticProperty("main", &Camera::main);
  c.StaticProperty("allCameras", &Camera::allCameras);
  c.Field("orthographic", &Camera::orthographic);
  c.Field("orthographicSize", &Camera::orthographicSize);
  c.Field("fieldOfView", &Camera::fieldOfView);
  c.Field("nearClipPlane", &Camera::nearClipPlane);
  c.Field("farClipPlane", &Camera::farClipPlane);
  c.Field("cullingMask", &Camera::cullingMask);
  c.Field("depth", &Camera::depth);
  c.Field("clearFlags", &Camera::clearFlags);
  c.Field("backgroundColor", &Camera::backgroundColor);
  c.Field("targetTexture", &Camera::targetTexture);
}

}  // namespace engine
