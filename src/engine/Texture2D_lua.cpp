/*
 * Registers Texture2D for scripts: size as properties from the getters, name as a field, and raw
 * pixels or PNG data in a new ByteArray on every call.
 */
#include "engine/Texture2D_lua.h"

#include "engine/ClassRegistry.h"
#include "engine/Texture2D.h"

namespace engine {

void RegisterTexture2D(ClassRegistry& registry) {
  auto& t = registry.Class<Texture2D>("Texture2D", "Engine");
  t.Property("width", &Texture2D::width);
  t.Property("height", &Texture2D::height);
  t.Field("name", &Texture2D::name);
  t.Method("GetRawTextureData",
           [](const Texture2D& texture) { return std::make_shared<ByteArray>(texture.GetRawTextureData()); });
  t.Method("EncodeToPNG", [](const Texture2D& texture) { return std::make_shared<ByteArray>(texture.EncodeToPNG()); });
}

}  // namespace engine
