// Describes TextAsset to the class registry, for scripts.
#include "engine/assets/TextAsset.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterTextAsset(ClassRegistry& registry) {
  auto& t = registry.Class<TextAsset>("TextAsset", "Engine");
  t.Field("name", &TextAsset::name);
  t.Property("text", &TextAsset::text);
  t.Property("bytes", [](const TextAsset& asset) { return std::make_shared<ByteArray>(asset.bytes()); });
}

}  // namespace engine
