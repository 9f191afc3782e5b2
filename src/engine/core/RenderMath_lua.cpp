// Describes Vector2, Vector4, Color and Rect to the class registry, for
// scripts and content: value types, tables of their fields to scripts,
// copied whenever they cross to the host.
#include <optional>

#include "engine/core/RenderMath.h"
#include "engine/core/ValueClass_lua.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {
namespace {

void RegisterVector2(ClassRegistry& registry) {
  auto& v = registry.Class<Vector2>("Vector2", "Engine");
  // Overloads are told apart by their arguments: none gives zero, two numbers give the components.
  v.Constructor([] { return Vector2{}; });
  v.Constructor([](float x, float y) { return Vector2{x, y}; });
  v.Field("x", &Vector2::x);
  v.Field("y", &Vector2::y);
  // The same helper serves RegisterVector4, so a change to it reaches both classes; what is
  // registered around it belongs to Vector2 alone.
  value_class::Vector(v);
  v.Operator(Operator::ToString, [](Vector2 a) { return value_class::Text({a.x, a.y}); });

  // These build a new value at each read, so a script that changes the one it got does not alter
  // what the next read returns.
  v.StaticProperty("zero", [] { return Vector2{}; });
  v.StaticProperty("one", [] { return Vector2{1, 1}; });
  v.StaticProperty("up", [] { return Vector2{0, 1}; });
  v.StaticProperty("down", [] { return Vector2{0, -1}; });
  v.StaticProperty("right", [] { return Vector2{1, 0}; });
  v.StaticProperty("left", [] { return Vector2{-1, 0}; });

  v.Static("Angle", &Vector2::Angle);
  v.Static("SignedAngle", &Vector2::SignedAngle);
  v.Static("ClampMagnitude", &Vector2::ClampMagnitude);
  v.Static("Perpendicular", &Vector2::Perpendicular);
  v.Static("Reflect", &Vector2::Reflect);
  v.Static("Min", &Vector2::Min);
  v.Static("Max", &Vector2::Max);
  // Takes the vector by reference and overwrites it in place, where the statics above return a new
  // value.
  v.Method("Set", [](Vector2& a, float x, float y) { a = {x, y}; });
}

void RegisterVector4(ClassRegistry& registry) {
  auto& v = registry.Class<Vector4>("Vector4", "Engine");
  v.Constructor([] { return Vector4{}; });
  // w may be left out and is then 0, so three numbers are enough.
  v.Constructor([](float x, float y, float z, std::optional<float> w) { return Vector4{x, y, z, w.value_or(0)}; });
  v.Field("x", &Vector4::x);
  v.Field("y", &Vector4::y);
  v.Field("z", &Vector4::z);
  v.Field("w", &Vector4::w);
  value_class::Vector(v);
  v.Operator(Operator::ToString, [](Vector4 a) { return value_class::Text({a.x, a.y, a.z, a.w}); });

  v.StaticProperty("zero", [] { return Vector4{}; });
  v.StaticProperty("one", [] { return Vector4{1, 1, 1, 1}; });
  v.Method("Set", [](Vector4& a, float x, float y, float z, float w) { a = {x, y, z, w}; });
}

void RegisterColor(ClassRegistry& registry) {
  auto& color = registry.Class<Color>("Color", "Engine");
  // Differs from the C++ default: Color{} is opaque black, while a script's empty constructor
  // gives transparent black, the same as clear.
  color.Constructor([] { return Color{0, 0, 0, 0}; });
  // A missing alpha means opaque, so Color(1, 0, 0) equals red.
  color.Constructor([](float r, float g, float b, std::optional<float> a) { return Color{r, g, b, a.value_or(1)}; });
  color.Field("r", &Color::r);
  color.Field("g", &Color::g);
  color.Field("b", &Color::b);
  color.Field("a", &Color::a);
  color.Operator(Operator::Add, [](Color x, Color y) { return x + y; });
  color.Operator(Operator::Subtract, [](Color x, Color y) { return x - y; });
  color.Operator(Operator::Multiply, [](Color x, Color y) { return x * y; });
  // Multiply is registered three times: colour by colour works component by component, and a
  // number may stand on either side. Divide takes the number on the right only.
  color.Operator(Operator::Multiply, [](Color x, double s) { return x * static_cast<float>(s); });
  color.Operator(Operator::Multiply, [](double s, Color x) { return x * static_cast<float>(s); });
  color.Operator(Operator::Divide, [](Color x, double s) { return x / static_cast<float>(s); });
  // Exact equality of all four components, so colours that went through arithmetic may compare
  // unequal by a rounding error.
  color.Operator(Operator::Equal, [](Color x, Color y) { return x == y; });
  color.Componentwise();
  color.Operator(Operator::ToString, [](Color x) { return value_class::Text({x.r, x.g, x.b, x.a}, 3, "RGBA"); });

  color.StaticProperty("red", [] { return Color{1, 0, 0, 1}; });
  color.StaticProperty("green", [] { return Color{0, 1, 0, 1}; });
  color.StaticProperty("blue", [] { return Color{0, 0, 1, 1}; });
  color.StaticProperty("white", [] { return Color::White(); });
  color.StaticProperty("black", [] { return Color{0, 0, 0, 1}; });
  // Not pure yellow: the parts are 235/255 and 4/255, so Color32::From gives 255, 235, 4. Scripts
  // that expect (1, 1, 0) have to build it themselves.
  color.StaticProperty("yellow", [] { return Color{1, 0.92156863f, 0.015686275f, 1}; });
  color.StaticProperty("cyan", [] { return Color{0, 1, 1, 1}; });
  color.StaticProperty("magenta", [] { return Color{1, 0, 1, 1}; });
  color.StaticProperty("gray", [] { return Color{0.5f, 0.5f, 0.5f, 1}; });
  // The same colour under the second spelling; keep the two alike.
  color.StaticProperty("grey", [] { return Color{0.5f, 0.5f, 0.5f, 1}; });
  color.StaticProperty("clear", [] { return Color{0, 0, 0, 0}; });

  color.Static("Lerp", &Color::Lerp);
  color.Static("LerpUnclamped", &Color::LerpUnclamped);
  color.Static("HSVToRGB", &Color::HSVToRGB);
  // Hue, saturation and value as three results.
  color.Static("RGBToHSV", &Color::RGBToHSV);
  // No setter is passed here or on the next line, as both values are computed from the components.
  color.Property("grayscale", &Color::grayscale);
  color.Property("maxColorComponent", &Color::maxColorComponent);
  value_class::Clone(color);
}

void RegisterRect(ClassRegistry& registry) {
  auto& rect = registry.Class<Rect>("Rect", "Engine");
  rect.Constructor([] { return Rect{}; });
  rect.Constructor([](float x, float y, float width, float height) { return Rect{x, y, width, height}; });
  // Also two arguments wide in meaning, corner then size; the second vector is not the opposite
  // corner, for which MinMaxRect is there.
  rect.Constructor([](Vector2 position, Vector2 size) { return Rect{position.x, position.y, size.x, size.y}; });
  rect.Field("x", &Rect::x);
  rect.Field("y", &Rect::y);
  rect.Field("width", &Rect::width);
  rect.Field("height", &Rect::height);
  rect.Operator(Operator::Equal, [](const Rect& a, const Rect& b) { return a == b; });
  rect.Operator(Operator::ToString, [](const Rect& r) {
    // A float near its maximum prints about 40 digits, so four of them can outgrow the buffer;
    // snprintf then cuts the text at 159 characters and still ends it properly.
    char text[160];
    std::snprintf(text, sizeof text, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height);
    return std::string(text);
  });

  rect.StaticProperty("zero", [] { return Rect{}; });
  rect.Static("MinMaxRect", &Rect::MinMaxRect);
  // The getters return sorted edges while the setters work on the stored corner and size, so the
  // two agree directly for rectangles of non-negative size.
  rect.Property("xMin", &Rect::xMin, &Rect::SetXMin);
  rect.Property("yMin", &Rect::yMin, &Rect::SetYMin);
  rect.Property("xMax", &Rect::xMax, &Rect::SetXMax);
  rect.Property("yMax", &Rect::yMax, &Rect::SetYMax);
  // Setting position or center moves the rectangle at its present size; setting size keeps the
  // corner (x, y).
  rect.Property("position", &Rect::position, &Rect::SetPosition);
  rect.Property("size", &Rect::size, &Rect::SetSize);
  rect.Property("center", &Rect::center, &Rect::SetCenter);
  // Moves two edges and leaves the opposite corner: setting min to (2, 3) on a rectangle at (0, 0)
  // sized 10 by 10 gives (2, 3) sized 8 by 7.
  rect.Property("min", &Rect::min, [](Rect& r, Vector2 lo) {
    r.SetXMin(lo.x);
    r.SetYMin(lo.y);
  });
  // Changes only width and height. On (2, 3) sized 8 by 7, max = (5, 5) leaves the corner and
  // gives a size of 3 by 2.
  rect.Property("max", &Rect::max, [](Rect& r, Vector2 hi) {
    r.SetXMax(hi.x);
    r.SetYMax(hi.y);
  });
  rect.Method("Contains", &Rect::Contains);
  // Lets a script pass a 3D point directly; z is ignored.
  rect.Method("Contains", [](const Rect& r, Vector3 point) { return r.Contains({point.x, point.y}); });
  rect.Method("Overlaps", &Rect::Overlaps);
  rect.Method("Set", [](Rect& r, float x, float y, float width, float height) { r = {x, y, width, height}; });
  value_class::Clone(rect);
}

}  // namespace

// The functions above are local to this translation unit, so a class described by a new one stays
// unknown to the registry until it is called from here.
void RegisterRenderMath(ClassRegistry& registry) {
  RegisterVector2(registry);
  RegisterVector4(registry);
  RegisterColor(registry);
  RegisterRect(registry);
}

}  // namespace engine
