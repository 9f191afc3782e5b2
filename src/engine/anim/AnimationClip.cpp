/*
 * Stores clips, ties their curves to live objects and sends their events. Bind resolves paths and
 * property names once into pointers, which Apply then uses each frame to sample the curves and
 * blend the values in. ClipTime turns a running play time into a position in the clip, while
 * Collect works on the unwrapped time to find the events between two steps. Deliver passes those
 * to SendToComponents, which looks methods up through the class registry as Bind does for
 * properties.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {
namespace {

// The registered class of a live component, as the registry sees it; no
// handle for a class that is not registered.
ObjectHandle HandleOf(Component& component) {
  if (!ClassRegistry::Instance().Find(std::type_index(typeid(component)))) return {};
  return MakeHandle<Component>(&component);
}

// `member` of the handle's class or of a base, with the object as that class.
template <class Info, class List>
const Info* FindOwn(const ObjectHandle& h, List ClassInfo::*list, std::string_view name, void*& self) {
  // Searches from the most derived class upwards, so a redeclared member hides the base's. `self`
  // becomes the object as the declaring class, the form in which the member's accessors expect it.
  for (const ClassInfo* info = h.type; info; info = info->BaseClass())
    for (const Info& member : info->*list)
      if (member.name == name) {
        self = h.type->CastTo(h.ptr, info->type);
        return self ? &member : nullptr;
      }
  return nullptr;
}

}  // namespace

// BoundClip keeps pointers to the curves in this vector, and growing it can move them, so add
// curves before the clip is bound.
void AnimationClip::AddCurve(AnimationCurveBinding binding) {
  length_ = std::max(length_, binding.curve.lastTime());
  curves_.push_back(std::move(binding));
}

void AnimationClip::AddEvent(AnimationEvent event) {
  // upper_bound lands after events of equal time, which keeps those in the order added.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](float time, const AnimationEvent& e) { return time < e.time; });
  events_.insert(at, std::move(event));
}

// With length 2 and time 3.5, one cycle is complete and 1.5 is left: Loop gives 1.5, PingPong runs
// backwards and gives 0.5, and the other modes hold at 2.
float ClipTime(float length, AnimationWrapMode wrap, double time) {
  if (length <= 0 || time <= 0) return 0;
  const double cycles = std::floor(time / length);
  // Subtracted in double and narrowed afterwards, so long play times keep their precision.
  const auto within = static_cast<float>(time - cycles * length);
  switch (wrap) {
    case AnimationWrapMode::Loop: return within;
    case AnimationWrapMode::PingPong: return static_cast<std::int64_t>(cycles) % 2 ? length - within : within;
    default: return time < length ? static_cast<float>(time) : length;
  }
}

// ---- BoundClip ----

void BoundClip::Bind(const AnimationClip& clip, GameObject& root) {
  transforms_.clear();
  numbers_.clear();
  for (const AnimationCurveBinding& b : clip.curves()) {
    // A curve whose path finds no object is skipped; the rest of the clip still binds.
    Transform* at = root.transform().Find(b.path);
    if (!at) continue;
    GameObject& target = *at->gameObject();
    if (!b.component.empty()) {
      const ClassInfo* type = ClassRegistry::Instance().Find(b.component);
      for (const auto& component : target.components()) {
        ObjectHandle h = type && component->IsAlive() ? HandleOf(*component) : ObjectHandle{};
        if (!h.type || !h.type->IsA(type)) continue;
        void* self = nullptr;
        if (const auto* p = FindOwn<PropertyInfo>(h, &ClassInfo::properties, b.property, self); p && !p->readOnly())
          numbers_.push_back({Ref<Component>(component.get()), self, p, &b.curve});
        // The first live component of the class settles it: if its property is missing or
        // read-only, the curve is dropped and no later component is tried.
        break;
      }
      continue;
    }
    const auto dot = b.property.find('.');
    // Accepts just one character after the first dot, as in "localScale.x".
    if (dot == std::string::npos || dot + 2 != b.property.size()) continue;
    const std::string_view kind = std::string_view(b.property).substr(0, dot);
    const char axis = b.property.back();
    // 'w' comes before 'x' in the character set but is the fourth quaternion part, so it gets
    // index 3 by hand.
    const int index = axis == 'w' ? 3 : axis - 'x';
    if (index < 0 || index > 3) continue;
    // Curves for one object share an entry, because Apply must blend the parts of a rotation
    // together.
    auto entry = std::find_if(transforms_.begin(), transforms_.end(),
                              [&](const TransformCurves& t) { return t.target.get() == &target; });
    if (entry == transforms_.end()) {
      transforms_.push_back({Ref<GameObject>(&target)});
      // push_back may have moved the storage, so the iterator is taken again.
      entry = transforms_.end() - 1;
    }
    if (kind == "localPosition" && index < 3)
      entry->position[index] = &b.curve;
    else if (kind == "localRotation")
      entry->rotation[index] = &b.curve;
    else if (kind == "localScale" && index < 3)
      entry->scale[index] = &b.curve;
  }
}

void BoundClip::Apply(float clipTime, float weight) const {
  auto value = [&](float current, const AnimationCurve* curve) {
    return curve ? current + (curve->Evaluate(clipTime) - current) * weight : current;
  };
  auto blendVector = [&](Vector3& v, const AnimationCurve* const (&curves)[3]) {
    if (curves[0] || curves[1] || curves[2]) v = {value(v.x, curves[0]), value(v.y, curves[1]), value(v.z, curves[2])};
  };
  for (const TransformCurves& t : transforms_) {
    GameObject* target = t.target.get();
    if (!target) continue;
    Transform& transform = target->transform();
    blendVector(transform.localPosition, t.position);
    blendVector(transform.localScale, t.scale);
    if (t.rotation[0] || t.rotation[1] || t.rotation[2] || t.rotation[3]) {
      const Quaternion q = transform.localRotation;
      // Samples without the weight, since the rotation is blended as a whole once its sign is
      // chosen.
      auto sampled = [&](float current, const AnimationCurve* curve) {
        return curve ? curve->Evaluate(clipTime) : current;
      };
      Quaternion s{sampled(q.x, t.rotation[0]), sampled(q.y, t.rotation[1]), sampled(q.z, t.rotation[2]),
                   sampled(q.w, t.rotation[3])};
      // The nearer of the two quaternions of that rotation, so the blend takes the short way.
      if (q.x * s.x + q.y * s.y + q.z * s.z + q.w * s.w < 0) s = {-s.x, -s.y, -s.z, -s.w};
      Quaternion r{q.x + (s.x - q.x) * weight, q.y + (s.y - q.y) * weight, q.z + (s.z - q.z) * weight,
                   q.w + (s.w - q.w) * weight};
      const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
      // Blending part by part shortens the quaternion, so it is scaled back to length 1. If
      // nothing is left to scale, the old rotation stays.
      transform.localRotation = length > 0 ? Quaternion{r.x / length, r.y / length, r.z / length, r.w / length} : q;
    }
  }
  for (const NumberCurve& n : numbers_) {
    if (!n.component.get()) continue;
    // At full weight the old value cancels out, so the getter is not called and 0 stands in.
    const double current = weight < 1 ? n.property->get(n.self).AsNumber() : 0;
    n.property->set(n.self, Variant(current + (n.curve->Evaluate(clipTime) - current) * weight));
  }
}

// ---- events ----

void AnimationEventQueue::Collect(const std::shared_ptr<const AnimationClip>& clip, AnimationWrapMode wrap,
                                  double from, double to, bool includeFrom) {
  const auto& events = clip->events();
  // Playing backwards passes no events.
  if (events.empty() || to < from) return;
  // The start is excluded and the end included, so an event exactly on a step's boundary fires in
  // one step, not in both.
  auto passed = [&](double t) { return (t > from || (includeFrom && t == from)) && t <= to; };
  const double length = clip->length();
  const bool cycles = length > 0 && (wrap == AnimationWrapMode::Loop || wrap == AnimationWrapMode::PingPong);
  if (!cycles) {
    // Without cycles, events placed beyond the clip's length never fire.
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i].time <= length && passed(events[i].time)) pending_.push_back({clip, i});
    return;
  }
  // Goes through every pass the step touches. With length 2, looping from 3.5 to 4.5 covers passes
  // 1 and 2, starting at 2 and 4: an event at 1.75 fires at 3.75 and one at 0.25 fires at 4.25.
  const auto first = static_cast<std::int64_t>(std::floor(from / length));
  const auto last = static_cast<std::int64_t>(std::floor(to / length));
  for (std::int64_t k = first; k <= last; ++k) {
    const double start = static_cast<double>(k) * length;
    // Going back and forth, the ends are turned at once: an event there goes
    // with the pass that reaches it, not again with the one that leaves.
    if (wrap == AnimationWrapMode::PingPong && k % 2) {
      // A backward pass meets the events last to first. With length 2, pass 1 starts at 2 and
      // reaches an event at 0.5 at 2 + 2 - 0.5 = 3.5.
      for (std::size_t i = events.size(); i-- > 0;)
        if (events[i].time < length && passed(start + length - events[i].time)) pending_.push_back({clip, i});
    } else {
      // With length 2, an event at 0 fires at 4 as pass 1 ends, so pass 2, which starts at 4,
      // leaves it out.
      const bool turned = wrap == AnimationWrapMode::PingPong && k > 0;
      for (std::size_t i = 0; i < events.size(); ++i)
        if (!(turned && events[i].time <= 0) && passed(start + events[i].time)) pending_.push_back({clip, i});
    }
  }
}

void AnimationEventQueue::Deliver(GameObject& target) {
  if (pending_.empty()) return;
  // Swapped out first, so that events queued by a called function go into pending_ and do not
  // disturb this loop.
  delivering_.swap(pending_);
  for (const Pending& p : delivering_) {
    const AnimationEvent& event = p.clip->events()[p.index];
    SendToComponents(target, event.functionName, event.parameter);
  }
  delivering_.clear();
}

bool SendToComponents(GameObject& target, std::string_view functionName, const Variant& parameter) {
  bool found = false;
  // The count is taken up front, so components added by a called function are not called; the
  // second check in the loop covers removals.
  const std::size_t count = target.components().size();
  for (std::size_t i = 0; i < count && i < target.components().size(); ++i) {
    // A copy of the pointer keeps the component in memory while its own method runs, even if that
    // method removes it.
    const std::shared_ptr<Component> component = target.components()[i];
    if (!component->IsAlive()) continue;
    ObjectHandle h = HandleOf(*component);
    if (!h.type) continue;
    void* self = nullptr;
    const FunctionInfo* f = FindOwn<FunctionInfo>(h, &ClassInfo::methods, functionName, self);
    if (!f) continue;
    std::span<const Variant> args(&parameter, parameter.isNil() ? 0 : 1);
    const Overload* overload = f->Resolve(args);
    // When no overload takes the parameter, one without arguments is tried. The assignment also
    // empties `args` for the invoke below.
    if (!overload && !args.empty()) overload = f->Resolve(args = {});
    if (!overload) continue;
    // Set before the call, so the result says that a fitting method was found, not how it ended.
    found = true;
    std::vector<Variant> results;
    RunGuarded([&] { overload->invoke(self, args, results); });
  }
  return found;
}

}  // namespace engine
