/*
 * Looks for the nearest Bloom at or above its own object, keeps one clip playing and copies
 * threshold into that bloom while the animation exists. The found bloom is remembered until the
 * component is enabled again; finding none switches the component off.
 */
#include "effects/Flash.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Holmfast {
namespace {

Bloom* FindBloomUpwards(engine::Transform* at) {
  for (; at; at = at->parent())
    if (auto* found = at->gameObject()->GetComponent<Bloom>()) return found;
  return nullptr;
}

}  // namespace

void Flash::Start() {
  an = GetComponent<engine::Animation>();
  if (!an || aName.empty()) {
    engine::Log::Error("闪烁效果初始化失败!");
    SetEnabled(false);
  }
}

// A flash re-enabled under another camera finds that camera's bloom.
void Flash::OnEnable() { bloom = nullptr; }

void Flash::Update() {
  if (!bloom) {
    Bloom* found = FindBloomUpwards(&transform());
    if (!found) {
      SetEnabled(false);
      return;
    }
    bloom = found;
    // Starts from the bloom's own value, so the glow does not jump before the clip has written a
    // new one.
    threshold = found->threshold;
  }
  engine::Animation* animation = an.get();
  if (!animation) return;
  // Restarts a clip that has ended, so a one-shot clip repeats too.
  if (!animation->IsPlaying(aName)) animation->Play(aName);
  bloom->threshold = threshold;
}

}  // namespace Holmfast
