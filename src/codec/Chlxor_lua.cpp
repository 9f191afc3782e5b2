// Describes Chlxor to the class registry, for scripts and content.
#include "codec/Chlxor.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterChlxor(engine::ClassRegistry& registry) {
  auto& c = registry.Class<Chlxor>("Chlxor", "Holmfast");
  c.Static("ReSet", &Chlxor::ReSet);
  c.Static("ChangeSbox", &Chlxor::ChangeSbox);
  c.Static("Init", &Chlxor::Init);
  // Scripts pass a byte array, changed in place.
  c.Static("Encode", [](const engine::ByteArrayPtr& bytes, std::uint32_t offset, std::uint32_t len) {
    if (bytes) Chlxor::Encode(*bytes, offset, len);
  });
  c.Static("Decode", [](const engine::ByteArrayPtr& bytes, std::uint32_t offset, std::uint32_t len) {
    if (bytes) Chlxor::Decode(*bytes, offset, len);
  });
  c.StaticProperty("SetValid", &Chlxor::valid, &Chlxor::SetValid);
  // Both names read and write one switch, so setting either changes the other.
  c.StaticProperty("mOpen", &Chlxor::valid, &Chlxor::SetValid);
  c.StaticProperty("xorsub", [] {
    auto table = Chlxor::xorsub();
    // Scripts get a fresh array; editing it leaves the cipher alone until it is assigned back.
    return std::make_shared<engine::ByteArray>(table.begin(), table.end());
  }, [](const engine::ByteArrayPtr& table) {
    if (table) Chlxor::SetXorsub(*table);
  });
}

}  // namespace Holmfast
