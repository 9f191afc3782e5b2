#pragma once
// A flash of light driven by an animation: the clip aName animates
// `threshold`, which is written into the bloom effect found on the object or
// its parents every frame, so the bloom flares and fades with the clip.
#include <string>

#include "effects/ImageEffects.h"
#include "engine/anim/Animation.h"
#include "engine/core/Component.h"

namespace Holmfast {

class Flash final : public engine::Component {
 public:
  engine::Ref<engine::Animation> an;
  std::string aName;
  engine::Ref<Bloom> bloom;
  float threshold = 0;

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
};

}  // namespace Holmfast
