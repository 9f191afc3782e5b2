#pragma once
// Animation clips: curves over time for the properties of an object and the
// objects below it, and events that call a function on the object's
// components at given times. BoundClip ties a clip to the objects it moves;
// AnimationEventQueue delivers the events a frame stepped over.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/Variant.h"

namespace engine {

class Component;
class GameObject;
struct PropertyInfo;

// How a clip goes on past its end.
enum class AnimationWrapMode : std::uint8_t {
  Default = 0,       // the clip's own mode (for a clip: Once)
  Once = 1,          // stops at the end (a state of the legacy Animation stops playing)
  Loop = 2,          // starts over
  PingPong = 4,      // plays backwards, then forwards again
  ClampForever = 8,  // stays on the last frame, still playing
};

// One animated value: `property` of the object at `path` below the
// animated one ("" for itself, "arm/hand" below it). The transform's values
// are "localPosition.x" (y, z), "localRotation.x" (y, z, w; a quaternion,
// normalised after sampling) and "localScale.x" (y, z); with `component`
// set (a registered class's full name, "Holmfast.Flash") `property` is a
// number property of the first component of that class on the object.
struct AnimationCurveBinding {
  std::string path;
  std::string component;
  std::string property;
  AnimationCurve curve;
};

// At `time` seconds into the clip, `functionName` is called on every
// component of the animated object whose class has a method of that name,
// with `parameter` (nil: no argument), or without it when the method takes none.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  Variant parameter;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  // A clip of that name lasting `length` seconds, curves to be added.
  AnimationClip(std::string name, float length) : name_(std::move(name)), length_(length) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Seconds: the last key of any curve, or more when set so.
  float length() const { return length_; }
  void SetLength(float length) { length_ = length; }
  float frameRate = 60;
  AnimationWrapMode wrapMode = AnimationWrapMode::Default;
  bool isLooping() const { return wrapMode == AnimationWrapMode::Loop || wrapMode == AnimationWrapMode::PingPong; }

  const std::vector<AnimationCurveBinding>& curves() const { return curves_; }
  // Lengthens the clip to the curve's last key.
  void AddCurve(AnimationCurveBinding binding);
  // In time order; events of one time in the order added.
  const std::vector<AnimationEvent>& events() const { return events_; }
  void AddEvent(AnimationEvent event);

 private:
  std::string name_;
  float length_ = 0;
  std::vector<AnimationCurveBinding> curves_;
  std::vector<AnimationEvent> events_;
};

// The time in the clip that `time` seconds of playing come to under `wrap`
// (not Default).
float ClipTime(float length, AnimationWrapMode wrap, double time);

// A clip bound to the objects below an animated root: which transform and
// component each curve writes. Bound once when a clip starts playing; an
// object destroyed since is passed over.
class BoundClip {
 public:
  void Bind(const AnimationClip& clip, GameObject& root);
  // Writes the values at `clipTime`, blended over what is there by `weight`
  // (1 replaces it).
  void Apply(float clipTime, float weight) const;

 private:
  struct TransformCurves {
    Ref<GameObject> target;
    const AnimationCurve* position[3] = {};
    const AnimationCurve* rotation[4] = {};
    const AnimationCurve* scale[3] = {};
  };
  struct NumberCurve {
    Ref<Component> component;
    void* self;  // the component as the property's class
    const PropertyInfo* property;
    const AnimationCurve* curve;
  };
  std::vector<TransformCurves> transforms_;
  std::vector<NumberCurve> numbers_;
};

// The events a playing clip passes, kept until the frame's pose is written
// and then delivered in order.
class AnimationEventQueue {
 public:
  // The events of `clip` from `from` to `to` seconds of playing under `wrap`
  // (not Default): those after `from`, or at it too with `includeFrom`
  // (a clip's first step), up to and including `to`.
  void Collect(const std::shared_ptr<const AnimationClip>& clip, AnimationWrapMode wrap, double from, double to,
               bool includeFrom);
  // Calls them on the components of `target`; events queued meanwhile wait for the next Deliver.
  void Deliver(GameObject& target);

 private:
  struct Pending {
    std::shared_ptr<const AnimationClip> clip;
    std::size_t index;
  };
  std::vector<Pending> pending_, delivering_;
};

// Calls `functionName` with `parameter` on every component of `target`
// whose registered class has such a method; false when none had.
bool SendToComponents(GameObject& target, std::string_view functionName, const Variant& parameter);

}  // namespace engine
