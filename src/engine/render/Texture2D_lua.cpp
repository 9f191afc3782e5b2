// Describes Texture2D to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Names Texture as the base; width and height are described there, not here.
void RegisterTexture2D(ClassRegistry& registry) {
  auto& t = registry.Class<Texture2D, Texture>("Texture2D", "Engine");
  t.Field("name", &Texture2D::name);
  t.Method("GetRawTextureData",
           [](const Texture2D& texture) { return std::make_shared<ByteArray>(texture.GetRawTextureData()); });
  t.Method("EncodeToPNG", [](const Texture2D& texture) { return std::make_shared<ByteArray>(texture.EncodeToPNG()); });
  // A default argument does not survive in a function object, so the form without a quality is
  // described separately and takes the default from the header.
  t.Method("EncodeToJPG", [](const Texture2D& texture) { return std::make_shared<ByteArray>(texture.EncodeToJPG()); });
  t.Method("EncodeToJPG",
           [](const Texture2D& texture, int quality) { return std::make_shared<ByteArray>(texture.EncodeToJPG(quality)); });
}

}  // namespace engine
