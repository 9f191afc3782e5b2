/*
 * Turns the object's activity and the component's own enabled flag into Awake, OnEnable and
 * OnDisable calls. RefreshActive compares the wanted state with active_, so a hook runs only on a
 * change.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  RefreshActive();
}

void Component::RefreshActive() {
  // A template's components never run: they only hold the values copies start with.
  if (!IsAlive() || gameObject_->isTemplate()) return;
  bool objectActive = gameObject_->activeInHierarchy();
  if (objectActive && !awoken_) {
    // Marked first, so a RefreshActive from inside Awake does not run it twice.
    awoken_ = true;
    RunGuarded([&] { Awake(); });
    // Awake may have destroyed this component.
    if (!IsAlive()) return;
  }
  bool active = objectActive && enabled_;
  if (active == active_) return;
  // Stored before the hook, so a SetEnabled(false) inside OnEnable still leads to OnDisable.
  active_ = active;
  RunGuarded([&] { active ? OnEnable() : OnDisable(); });
}

RoutineId Component::StartRoutine(Routine routine) { return Engine::Current().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { Engine::Current().StopRoutine(id); }
void Component::StopAllRoutines() { Engine::Current().StopAllRoutines(this); }

}  // namespace engine
