// Describes the camera image effects to the class registry, for scripts and
// content: each effect with a field for every row of its parameter table.
#include <string>
#include <tuple>

#include "effects/ImageEffects.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {
namespace {

template <class E>
engine::ClassDef<E>& RegisterEffect(engine::ClassRegistry& registry) {
  using Table = EffectTable<typename E::Parameters>;
  auto& c = registry.Class<E, ImageEffectBase>(Table::name, "Holmfast");
  std::apply([&](const auto&... p) { (c.Field(std::string(p.name), p.member), ...); }, Table::parameters);
  return c;
}

}  // namespace

void RegisterImageEffects(engine::ClassRegistry& registry) {
  RegisterEffect<DirectionalBlur>(registry).Enum("BlurQuality",
                                                {{"Low", 2}, {"Medium", 4}, {"High", 6}, {"Custom", 7}});
  RegisterEffect<OldMovie>(registry);
  RegisterEffect<OldMovieS>(registry);
  RegisterEffect<Rain>(registry);
  RegisterEffect<Mosaic>(registry);
  RegisterEffect<SimpleNoise>(registry);
  RegisterEffect<ScreenDistortionCos>(registry);
  RegisterEffect<WhiteBlack>(registry);
  RegisterEffect<Bloom>(registry);
}

}  // namespace Holmfast
