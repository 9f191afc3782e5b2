// Describes Vector3, Quaternion, Bounds and Mathf to the class registry, for
// scripts and content. The three are value types: scripts get tables of
// their fields, copied whenever they cross to the host.
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/ValueClass_lua.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {
namespace {

// What a smoothing step takes when the script leaves it out: the frame's time.
float FrameTime(std::optional<float> given) {
  // A script's explicit 0 counts as given. Time is read only while an Engine exists; without one
  // the step is 0, which leaves a Vector3 where it was.
  if (given) return *given;
  return Engine::Exists() ? Time::deltaTime() : 0;
}

// Functions bound by address take their script signature from Math.h, so changing a parameter
// there changes what scripts must pass. Lambdas wrap the ones with optional arguments.
void RegisterVector3(ClassRegistry& registry) {
  auto& v = registry.Class<Vector3>("Vector3", "Engine");
  v.Constructor([] { return Vector3{}; });
  // Two numbers are enough: 1 and 2 give (1, 2, 0).
  v.Constructor([](float x, float y, std::optional<float> z) { return Vector3{x, y, z.value_or(0)}; });
  v.Field("x", &Vector3::x);
  v.Field("y", &Vector3::y);
  v.Field("z", &Vector3::z);
  value_class::Vector(v);
  v.Operator(Operator::ToString, [](Vector3 a) { return value_class::Text({a.x, a.y, a.z}); });

  v.StaticProperty("zero", [] { return Vector3{}; });
  v.StaticProperty("one", [] { return Vector3::One(); });
  v.StaticProperty("up", [] { return Vector3::Up(); });
  v.StaticProperty("down", [] { return -Vector3::Up(); });
  v.StaticProperty("right", [] { return Vector3::Right(); });
  v.StaticProperty("left", [] { return -Vector3::Right(); });
  v.StaticProperty("forward", [] { return Vector3::Forward(); });
  v.StaticProperty("back", [] { return -Vector3::Forward(); });

  v.Static("Cross", &Vector3::Cross);
  v.Static("Angle", &Vector3::Angle);
  // The sign follows the turn about `axis`: forward to right about up is +90, right to forward is
  // -90.
  v.Static("SignedAngle", &Vector3::SignedAngle);
  v.Static("Slerp", &Vector3::Slerp);
  v.Static("SlerpUnclamped", &Vector3::SlerpUnclamped);
  // The turn limit is in radians, though Angle answers in degrees; a script that thinks in degrees
  // multiplies by Mathf's Deg2Rad.
  v.Static("RotateTowards", &Vector3::RotateTowards);
  v.Static("ClampMagnitude", &Vector3::ClampMagnitude);
  v.Static("Project", &Vector3::Project);
  v.Static("ProjectOnPlane", &Vector3::ProjectOnPlane);
  v.Static("Reflect", &Vector3::Reflect);
  v.Static("Min", &Vector3::Min);
  v.Static("Max", &Vector3::Max);
  // The new value and the new velocity, which the script keeps for the next call.
  v.Static("SmoothDamp", [](Vector3 current, Vector3 target, Vector3 velocity, float smoothTime,
                            std::optional<float> maxSpeed, std::optional<float> deltaTime) {
    // Left out, the speed limit is infinite: smoothTime is held above zero, so their product stays
    // infinite and ClampMagnitude never shortens the gap.
    return Vector3::SmoothDamp(current, target, velocity, smoothTime,
                               maxSpeed.value_or(static_cast<float>(Mathf::Infinity)), FrameTime(deltaTime));
  });
  v.Method("Set", [](Vector3& a, float x, float y, float z) { a = {x, y, z}; });
}

// Offers two styles: the statics return a new quaternion, while Normalize, the Set methods and the
// eulerAngles setter take a reference and overwrite the quaternion they are called on.
void RegisterQuaternion(ClassRegistry& registry) {
  auto& q = registry.Class<Quaternion>("Quaternion", "Engine");
  q.Constructor([] { return Quaternion{}; });
  q.Constructor([](float x, float y, float z, float w) { return Quaternion{x, y, z, w}; });
  q.Field("x", &Quaternion::x);
  q.Field("y", &Quaternion::y);
  q.Field("z", &Quaternion::z);
  q.Field("w", &Quaternion::w);
  // The right operand's type picks the overload: a vector is rotated, a quaternion is composed so
  // that b turns first and a second.
  q.Operator(Operator::Multiply, [](Quaternion a, Quaternion b) { return a * b; });
  q.Operator(Operator::Multiply, [](Quaternion a, Vector3 v) { return a * v; });
  // Tolerant of rounding: the dot must exceed 1 - 1e-6. The C++ == on this type compares
  // components exactly.
  q.Operator(Operator::Equal, &Quaternion::Near);
  q.Operator(Operator::ToString, [](Quaternion a) { return value_class::Text({a.x, a.y, a.z, a.w}, 5); });

  q.StaticProperty("identity", [] { return Quaternion::Identity(); });
  // Euler is overloaded, so its address alone would be ambiguous; a lambda names each form.
  q.Static("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); });
  q.Static("Euler", [](Vector3 degrees) { return Quaternion::Euler(degrees); });
  q.Static("AngleAxis", &Quaternion::AngleAxis);
  // A default argument is not part of a function pointer's type, so `up` is made optional here.
  q.Static("LookRotation", [](Vector3 forward, std::optional<Vector3> up) {
    return Quaternion::LookRotation(forward, up.value_or(Vector3::Up()));
  });
  q.Static("FromToRotation", &Quaternion::FromToRotation);
  q.Static("Inverse", &Quaternion::Inverse);
  q.Static("Dot", &Quaternion::Dot);
  q.Static("Angle", &Quaternion::Angle);
  q.Static("Slerp", &Quaternion::Slerp);
  q.Static("SlerpUnclamped", &Quaternion::SlerpUnclamped);
  q.Static("Lerp", &Quaternion::Lerp);
  q.Static("LerpUnclamped", &Quaternion::LerpUnclamped);
  q.Static("RotateTowards", &Quaternion::RotateTowards);
  q.Static("Normalize", &Quaternion::Normalize);

  // What is read back can differ from what was set and still be the same rotation: (100, 0, 0)
  // returns as about (80, 180, 180).
  q.Property("eulerAngles", &Quaternion::eulerAngles, [](Quaternion& a, Vector3 e) { a = Quaternion::Euler(e); });
  q.Property("normalized", [](const Quaternion& a) { return Quaternion::Normalize(a); });
  q.Method("Normalize", [](Quaternion& a) { a = Quaternion::Normalize(a); });
  q.Method("Set", [](Quaternion& a, float x, float y, float z, float w) { a = {x, y, z, w}; });
  q.Method("SetFromToRotation",
           [](Quaternion& a, Vector3 from, Vector3 to) { a = Quaternion::FromToRotation(from, to); });
  q.Method("SetLookRotation", [](Quaternion& a, Vector3 forward, std::optional<Vector3> up) {
    a = Quaternion::LookRotation(forward, up.value_or(Vector3::Up()));
  });
  // The angle and the axis, as two results.
  q.Method("ToAngleAxis", &Quaternion::ToAngleAxis);
  value_class::Clone(q);
}

// Only center and extents are stored; size, min and max are computed on reading, and setting them
// rewrites those two.
void RegisterBounds(ClassRegistry& registry) {
  auto& b = registry.Class<Bounds>("Bounds", "Engine");
  b.Constructor([] { return Bounds{}; });
  // Takes the full size and halves it: size (2, 2, 2) gives extents (1, 1, 1).
  b.Constructor(&Bounds::FromCenterSize);
  b.Field("center", &Bounds::center);
  b.Field("extents", &Bounds::extents);
  b.Property("size", &Bounds::size, &Bounds::SetSize);
  // Setting one corner holds the other still, so the centre moves: on an axis running from -1 to
  // 1, a min of -3 gives centre -1 and extent 2.
  b.Property("min", &Bounds::min, &Bounds::SetMin);
  b.Property("max", &Bounds::max, &Bounds::SetMax);
  b.Operator(Operator::Equal, [](const Bounds& x, const Bounds& y) { return x == y; });
  b.Operator(Operator::ToString, [](const Bounds& x) {
    return "Center: " + value_class::Text({x.center.x, x.center.y, x.center.z}) +
           ", Extents: " + value_class::Text({x.extents.x, x.extents.y, x.extents.z});
  });
  // Points on a face count as inside, and boxes that only touch intersect.
  b.Method("Contains", &Bounds::Contains);
  b.Method("Intersects", &Bounds::Intersects);
  b.Method("ClosestPoint", &Bounds::ClosestPoint);
  b.Method("SqrDistance", &Bounds::SqrDistance);
  b.Method("SetMinMax", &Bounds::SetMinMax);
  // A default box is a point at the origin and keeps the origin inside as it grows: adding (4, 0,
  // 0) gives centre and extents of (2, 0, 0).
  b.Method("Encapsulate", [](Bounds& x, Vector3 point) { x.Encapsulate(point); });
  b.Method("Encapsulate", [](Bounds& x, const Bounds& other) { x.Encapsulate(other); });
  // The amount is added to the size, so 2 moves each face out by 1.
  b.Method("Expand", &Bounds::Expand);
  value_class::Clone(b);
}

void RegisterMathf(ClassRegistry& registry) {
  // Numbers in and out: Lua's own doubles, not rounded to floats.
  auto& m = registry.Class<Mathf>("Mathf", "Engine");
  m.StaticProperty("PI", [] { return Mathf::PI; });
  m.StaticProperty("Deg2Rad", [] { return Mathf::Deg2Rad; });
  m.StaticProperty("Rad2Deg", [] { return Mathf::Rad2Deg; });
  m.StaticProperty("Infinity", [] { return Mathf::Infinity; });
  m.StaticProperty("NegativeInfinity", [] { return -Mathf::Infinity; });
  m.StaticProperty("Epsilon", [] { return Mathf::Epsilon; });

  m.Static("Clamp", &Mathf::Clamp);
  m.Static("Clamp01", &Mathf::Clamp01);
  m.Static("Lerp", &Mathf::Lerp);
  m.Static("LerpUnclamped", &Mathf::LerpUnclamped);
  m.Static("LerpAngle", &Mathf::LerpAngle);
  m.Static("InverseLerp", &Mathf::InverseLerp);
  m.Static("MoveTowards", &Mathf::MoveTowards);
  m.Static("MoveTowardsAngle", &Mathf::MoveTowardsAngle);
  m.Static("DeltaAngle", &Mathf::DeltaAngle);
  m.Static("SmoothStep", &Mathf::SmoothStep);
  m.Static("SmoothDamp", [](double current, double target, double velocity, double smoothTime,
                            std::optional<double> maxSpeed, std::optional<float> deltaTime) {
    return Mathf::SmoothDamp(current, target, velocity, smoothTime, maxSpeed.value_or(Mathf::Infinity),
                             FrameTime(deltaTime));
  });
  m.Static("Approximately", &Mathf::Approximately);
  m.Static("Sign", &Mathf::Sign);
  m.Static("Repeat", &Mathf::Repeat);
  m.Static("PingPong", &Mathf::PingPong);
  m.Static("IsPowerOfTwo", &Mathf::IsPowerOfTwo);
  m.Static("NextPowerOfTwo", &Mathf::NextPowerOfTwo);

  // The standard functions are overloaded for float and double; a lambda settles on the double
  // one.
  m.Static("Abs", [](double v) { return std::fabs(v); });
  m.Static("Sqrt", [](double v) { return std::sqrt(v); });
  m.Static("Pow", [](double v, double p) { return std::pow(v, p); });
  m.Static("Exp", [](double v) { return std::exp(v); });
  m.Static("Log", [](double v) { return std::log(v); });
  // By change of base: 8 to base 2 is 2.079 / 0.693, about 3. Rounding may leave the result just
  // off a whole number.
  m.Static("Log", [](double v, double base) { return std::log(v) / std::log(base); });
  m.Static("Log10", [](double v) { return std::log10(v); });
  m.Static("Sin", [](double v) { return std::sin(v); });
  m.Static("Cos", [](double v) { return std::cos(v); });
  m.Static("Tan", [](double v) { return std::tan(v); });
  m.Static("Asin", [](double v) { return std::asin(v); });
  m.Static("Acos", [](double v) { return std::acos(v); });
  m.Static("Atan", [](double v) { return std::atan(v); });
  m.Static("Atan2", [](double y, double x) { return std::atan2(y, x); });
  m.Static("Floor", [](double v) { return std::floor(v); });
  m.Static("Ceil", [](double v) { return std::ceil(v); });
  m.Static("Round", &Mathf::Round);
  // Floor comes before the cast because a cast drops the fraction toward zero: -1.5 gives -2 here,
  // where the cast alone would give -1.
  m.Static("FloorToInt", [](double v) { return static_cast<int>(std::floor(v)); });
  m.Static("CeilToInt", [](double v) { return static_cast<int>(std::ceil(v)); });
  m.Static("RoundToInt", [](double v) { return static_cast<int>(Mathf::Round(v)); });
  m.Static("Min", [](double a, double b) { return std::min(a, b); });
  // An empty list gives 0, since min_element would then return end(), which must not be read.
  m.Static("Min", [](const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
  });
  m.Static("Max", [](double a, double b) { return std::max(a, b); });
  m.Static("Max", [](const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  });
}

}  // namespace

// The one function visible outside this file. Vector3 is described first, as Quaternion and Bounds
// use it in their own signatures.
void RegisterMath(ClassRegistry& registry) {
  RegisterVector3(registry);
  RegisterQuaternion(registry);
  RegisterBounds(registry);
  RegisterMathf(registry);
}

}  // namespace engine
