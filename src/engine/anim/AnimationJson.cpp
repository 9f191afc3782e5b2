/*
 * Builds clips and controllers from a parsed JSON tree. Each reader takes a node and its path in
 * the text, and reports a bad value by throwing a Refusal that carries the path. The two public
 * functions run the readers inside Refusing, which turns the exception into nullptr and a message,
 * so a half-built object is dropped. A controller is read in a fixed order: parameters, clips,
 * state names, then the states and transitions that are checked against them.
 */
#include "engine/anim/AnimationJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/reflect/CheckedNumber.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Where in the text, and what is wrong there.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Does not return, so NumberAt, Choice and Read can end in a call to it without a return value. An
// empty `where` is the top of the text and gives the message without a leading ": ".
[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw Refusal(where.empty() ? what : where + ": " + what);
}

// Paths grow from the root as the readers go down: At("", "curves", 2) gives "curves[2]", and
// At("curves[2]", "keys", 1) gives "curves[2].keys[1]".
std::string At(const std::string& where, std::string_view member) {
  return where.empty() ? std::string(member) : where + "." + std::string(member);
}
std::string At(const std::string& where, std::string_view member, std::size_t index) {
  return At(where, member) + "[" + std::to_string(index) + "]";
}

// A number of the text as the type that holds it.
template <class T>
T NumberAt(const Json& j, const std::string& where) {
  try {
    return JsonNumber<T>(j);
  } catch (const NumberError& e) {
    // NumberError knows nothing of the place in the text, so it is changed here into a Refusal
    // that does and that Refusing catches.
    Refuse(where, e.what());
  }
}

// Must come before members are read: find() on a value that is not an object gives end(), so an
// array or a number here would pass for an object with its members left out.
const Json& Object(const Json& j, const std::string& where) {
  if (!j.is_object()) Refuse(where, "an object is expected");
  return j;
}

// A member that must be there, or may be left out (nullptr).
const Json* Member(const Json& j, std::string_view name, const std::string& where, bool required) {
  auto it = j.find(name);
  if (it == j.end()) {
    if (required) Refuse(where, "\"" + std::string(name) + "\" is missing");
    return nullptr;
  }
  // Points into the parsed tree, so it is good only while that tree lives. A member that is null
  // in the text is found too; it does not count as left out, and the type checks of the readers
  // refuse it.
  return &*it;
}

// `otherwise` stands in only for a member that is left out; one of the wrong type is refused, not
// replaced. With `required` set it goes unused, because Member throws first.
float Number(const Json& j, std::string_view name, const std::string& where, float otherwise, bool required = false) {
  const Json* m = Member(j, name, where, required);
  if (!m) return otherwise;
  if (!m->is_number()) Refuse(At(where, name), "a number is expected");
  return NumberAt<float>(*m, At(where, name));
}

std::string Text(const Json& j, std::string_view name, const std::string& where, bool required,
                 std::string otherwise = "") {
  const Json* m = Member(j, name, where, required);
  if (!m) return otherwise;
  if (!m->is_string()) Refuse(At(where, name), "a string is expected");
  return m->get<std::string>();
}

bool Flag(const Json& j, std::string_view name, const std::string& where, bool otherwise) {
  const Json* m = Member(j, name, where, false);
  if (!m) return otherwise;
  if (!m->is_boolean()) Refuse(At(where, name), "true or false is expected");
  return m->get<bool>();
}

const Json& Array(const Json& j, std::string_view name, const std::string& where) {
  // The function returns a reference, so the empty list for a left-out member has to outlive the
  // call. Callers then loop zero times; those that need an entry ("keys", "states") test for empty
  // themselves.
  static const Json empty = Json::array();
  const Json* m = Member(j, name, where, false);
  if (!m) return empty;
  if (!m->is_array()) Refuse(At(where, name), "an array is expected");
  return *m;
}

// One of `names` (with their values), named in the refusal.
template <class E>
E Choice(const Json& j, std::string_view name, const std::string& where,
         std::initializer_list<std::pair<std::string_view, E>> names, E otherwise, bool required = false) {
  const Json* m = Member(j, name, where, required);
  if (!m) return otherwise;
  std::string list;
  // A value that is not a string falls through to the same refusal as an unknown word. The match
  // is exact: "loop" for a wrap mode is refused with "one of Default, Once, Loop, PingPong,
  // ClampForever is expected".
  if (m->is_string())
    for (const auto& [text, value] : names)
      if (m->get<std::string>() == text) return value;
  for (const auto& [text, value] : names) list += (list.empty() ? "" : ", ") + std::string(text);
  Refuse(At(where, name), "one of " + list + " is expected");
}

Json Read(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // Caught here rather than left to Refusing, so that the message says the text is not JSON at
    // all.
    Refuse("", std::string("not JSON: ") + e.what());
  }
}

// True for exactly one axis letter after a known prefix. "localPosition." has 14 characters, so
// "localPosition.x" passes with 15, while "localPosition." and "localPosition.xy" fail on size
// before the last letter is looked at.
bool TransformProperty(std::string_view property) {
  for (std::string_view kind : {"localPosition.", "localScale."})
    if (property.size() == kind.size() + 1 && property.starts_with(kind) && property.back() >= 'x' &&
        property.back() <= 'z')
      return true;
  constexpr std::string_view rotation = "localRotation.";
  // A rotation has four parts, so "localRotation.w" is accepted where "localScale.w" is not.
  return property.size() == rotation.size() + 1 && property.starts_with(rotation) &&
         std::string_view("xyzw").find(property.back()) != std::string_view::npos;
}

AnimationCurveBinding Curve(const Json& j, const std::string& where) {
  Object(j, where);
  AnimationCurveBinding b;
  b.path = Text(j, "path", where, false);
  b.component = Text(j, "component", where, false);
  b.property = Text(j, "property", where, true);
  // The property is checked only when no component is named, as it must then be one of the
  // transform values. With a component any property name is taken here.
  if (b.component.empty() && !TransformProperty(b.property))
    Refuse(At(where, "property"), "'" + b.property +
                                      "' is no transform value (localPosition.x, localRotation.w, localScale.z, ...)"
                                      " and no component is named");
  // One interpolation for the whole curve, copied into each of its keys below.
  const auto interpolation = Choice<Interpolation>(
      j, "interpolation", where,
      {{"constant", Interpolation::Constant}, {"linear", Interpolation::Linear}, {"hermite", Interpolation::Hermite}},
      Interpolation::Linear);
  const Json& keys = Array(j, "keys", where);
  if (keys.empty()) Refuse(At(where, "keys"), "a curve has at least one key");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Json& k = keys[i];
    // Settles the size and the element types before k[0] to k[3] are read. A key of three numbers
    // is refused, since tangents come as a pair; a key of two keeps both tangents at 0.
    const bool shaped = k.is_array() && (k.size() == 2 || k.size() == 4) &&
                        std::all_of(k.begin(), k.end(), [](const Json& n) { return n.is_number(); });
    if (!shaped) Refuse(At(where, "keys", i), "a key is [time, value] or [time, value, inTangent, outTangent]");
    const std::string at = At(where, "keys", i);
    Keyframe key{NumberAt<float>(k[0], at), NumberAt<float>(k[1], at), 0, 0, interpolation};
    if (k.size() == 4) {
      key.inTangent = NumberAt<float>(k[2], at);
      key.outTangent = NumberAt<float>(k[3], at);
    }
    b.curve.AddKey(key);
  }
  return b;
}

AnimationEvent Event(const Json& j, const std::string& where) {
  Object(j, where);
  AnimationEvent e;
  e.time = Number(j, "time", where, 0, true);
  e.functionName = Text(j, "function", where, true);
  int parameters = 0;
  if (const Json* v = Member(j, "int", where, false)) {
    // Stricter than the check in Number: 3 passes, but 3.0 is refused because the parser stores it
    // as a floating-point value.
    if (!v->is_number_integer()) Refuse(At(where, "int"), "a whole number is expected");
    e.parameter = Variant(NumberAt<std::int64_t>(*v, At(where, "int")));
    ++parameters;
  }
  // Member only tells whether the value is there; Number finds it again and checks its type, so
  // the fallback 0 is never used. The same goes for "string" below.
  if (Member(j, "float", where, false)) {
    e.parameter = Variant(static_cast<double>(Number(j, "float", where, 0)));
    ++parameters;
  }
  if (Member(j, "string", where, false)) {
    e.parameter = Variant(Text(j, "string", where, false));
    ++parameters;
  }
  // Counted after reading, so a wrong type is reported before a surplus. With "int" and "string"
  // both given the count is 2 and the event is refused; with neither, the parameter stays as
  // AnimationEvent sets it up.
  if (parameters > 1) Refuse(where, "an event has one parameter at most (\"int\", \"float\" or \"string\")");
  return e;
}

std::shared_ptr<AnimationClip> Clip(const Json& j, const std::string& where) {
  Object(j, where);
  auto clip = std::make_shared<AnimationClip>(Text(j, "name", where, true), Number(j, "length", where, 0));
  // The fallback is the value the new clip already has, so the default rate is kept in
  // AnimationClip alone.
  clip->frameRate = Number(j, "frameRate", where, clip->frameRate);
  clip->wrapMode = Choice<AnimationWrapMode>(j, "wrapMode", where,
                                             {{"Default", AnimationWrapMode::Default},
                                              {"Once", AnimationWrapMode::Once},
                                              {"Loop", AnimationWrapMode::Loop},
                                              {"PingPong", AnimationWrapMode::PingPong},
                                              {"ClampForever", AnimationWrapMode::ClampForever}},
                                             AnimationWrapMode::Default);
  const Json& curves = Array(j, "curves", where);
  // `where` is empty for a clip on its own but "clips[0]" inside a controller, so the same fault
  // reads "curves[2]..." or "clips[0].curves[2]...".
  for (std::size_t i = 0; i < curves.size(); ++i) clip->AddCurve(Curve(curves[i], At(where, "curves", i)));
  const Json& events = Array(j, "events", where);
  for (std::size_t i = 0; i < events.size(); ++i) clip->AddEvent(Event(events[i], At(where, "events", i)));
  return clip;
}

// `states` holds the names of all states in the text, not just those already added, so a
// transition may lead to a later state or back to its own. `controller` must have its parameters
// by now, as conditions are looked up in it.
AnimatorStateTransition Transition(const Json& j, const std::string& where, const std::vector<std::string>& states,
                                   const AnimatorController& controller) {
  Object(j, where);
  AnimatorStateTransition t;
  t.destination = Text(j, "to", where, true);
  if (std::find(states.begin(), states.end(), t.destination) == states.end())
    Refuse(At(where, "to"), "no state is named '" + t.destination + "'");
  t.hasExitTime = Flag(j, "hasExitTime", where, false);
  t.exitTime = Number(j, "exitTime", where, t.exitTime);
  t.duration = Number(j, "duration", where, t.duration);
  const Json& conditions = Array(j, "conditions", where);
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    const std::string at = At(where, "conditions", i);
    Object(conditions[i], at);
    AnimatorCondition c;
    c.parameter = Text(conditions[i], "parameter", at, true);
    if (controller.FindParameter(c.parameter) < 0) Refuse(At(at, "parameter"), "no parameter is named '" + c.parameter + "'");
    c.mode = Choice<AnimatorConditionMode>(conditions[i], "mode", at,
                                           {{"If", AnimatorConditionMode::If},
                                            {"IfNot", AnimatorConditionMode::IfNot},
                                            {"Greater", AnimatorConditionMode::Greater},
                                            {"Less", AnimatorConditionMode::Less},
                                            {"Equals", AnimatorConditionMode::Equals},
                                            {"NotEqual", AnimatorConditionMode::NotEqual}},
                                           AnimatorConditionMode::If);
    // Left out it is 0; the modes If and IfNot do not look at it.
    c.threshold = Number(conditions[i], "threshold", at, 0);
    t.conditions.push_back(std::move(c));
  }
  return t;
}

std::shared_ptr<AnimatorController> Controller(const Json& j, const AnimationClipResolver& resolve) {
  Object(j, "");
  auto controller = std::make_shared<AnimatorController>(Text(j, "name", "", true));
  const Json& parameters = Array(j, "parameters", "");
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string at = At("", "parameters", i);
    Object(parameters[i], at);
    AnimatorControllerParameter p;
    p.name = Text(parameters[i], "name", at, true);
    // The type is required, so `p.type` only fills the place of the fallback.
    p.type = Choice<AnimatorControllerParameterType>(parameters[i], "type", at,
                                                     {{"Float", AnimatorControllerParameterType::Float},
                                                      {"Int", AnimatorControllerParameterType::Int},
                                                      {"Bool", AnimatorControllerParameterType::Bool},
                                                      {"Trigger", AnimatorControllerParameterType::Trigger}},
                                                     p.type, true);
    // Booleans are stored as numbers, true as 1 and false as 0. Anything else goes through Number,
    // which refuses a string; without a "default" the parameter keeps its initial value.
    if (const Json* d = Member(parameters[i], "default", at, false))
      p.defaultValue = d->is_boolean() ? (d->get<bool>() ? 1.0f : 0.0f) : Number(parameters[i], "default", at, 0);
    controller->AddParameter(std::move(p));
  }

  std::vector<std::shared_ptr<const AnimationClip>> clips;
  const Json& clipList = Array(j, "clips", "");
  for (std::size_t i = 0; i < clipList.size(); ++i) clips.push_back(Clip(clipList[i], At("", "clips", i)));

  const Json& states = Array(j, "states", "");
  if (states.empty()) Refuse("states", "a controller has at least one state");
  // A first pass that only gathers names, so that the transitions of state 0 can be checked
  // against state 3 before either is added.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < states.size(); ++i) {
    Object(states[i], At("", "states", i));
    names.push_back(Text(states[i], "name", At("", "states", i), true));
  }
  for (std::size_t i = 0; i < states.size(); ++i) {
    const std::string at = At("", "states", i);
    std::shared_ptr<const AnimationClip> motion;
    // An empty clip name is the same as none: the state is added without a motion.
    if (const std::string clipName = Text(states[i], "clip", at, false); !clipName.empty()) {
      for (const auto& clip : clips)
        if (clip->name() == clipName) motion = clip;
      // Asked only when the controller's own clips have no match. The default `resolve` is an
      // empty function, which tests false and is not called.
      if (!motion && resolve) motion = resolve(clipName);
      if (!motion) Refuse(At(at, "clip"), "no clip is named '" + clipName + "'");
    }
    std::vector<AnimatorStateTransition> transitions;
    const Json& list = Array(states[i], "transitions", at);
    for (std::size_t t = 0; t < list.size(); ++t)
      transitions.push_back(Transition(list[t], At(at, "transitions", t), names, *controller));
    AnimatorState& state = controller->AddState(names[i], std::move(motion), Number(states[i], "speed", at, 1));
    state.transitions = std::move(transitions);
  }
  // Read last, but checked against the same names and parameters as the transitions of the states.
  const Json& anyState = Array(j, "anyState", "");
  for (std::size_t t = 0; t < anyState.size(); ++t)
    controller->AddAnyStateTransition(Transition(anyState[t], At("", "anyState", t), names, *controller));
  return controller;
}

// `parse` must return something nullptr converts to, as that is the result on failure. Exceptions
// other than Refusal and those of the JSON library pass through to the caller.
template <class F>
auto Refusing(std::string& error, F&& parse) -> decltype(parse()) {
  try {
    // Cleared first, so an old message in the caller's string does not look like a failure after a
    // success.
    error.clear();
    return parse();
  } catch (const Refusal& e) {
    error = e.what();
  } catch (const Json::exception& e) {
    error = e.what();
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<AnimationClip> ParseAnimationClip(std::string_view text, std::string& error) {
  // The tree from Read is a temporary that lives until Clip has returned, which covers the
  // references and pointers the readers hold into it.
  return Refusing(error, [&] { return Clip(Read(text), ""); });
}

std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, std::string& error,
                                                            const AnimationClipResolver& resolve) {
  // `resolve` is captured by reference and called only during this call; it is not kept in the
  // controller.
  return Refusing(error, [&] { return Controller(Read(text), resolve); });
}

}  // namespace engine
