#pragma once
// What the value types' descriptions share (Math_lua.cpp, RenderMath_lua.cpp):
// their text for tostring, and the members every vector has alike.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/reflect/ClassRegistry.h"

namespace engine::value_class {

// "(1.00, 2.00)": the components with `decimals` places, after `prefix`.
inline std::string Text(std::initializer_list<float> components, int decimals = 2, const char* prefix = "") {
  std::string out = std::string(prefix) + "(";
  const char* separator = "";
  for (float c : components) {
    char number[48];
    std::snprintf(number, sizeof number, "%.*f", decimals, static_cast<double>(c));
    // A zero is a zero, whichever its sign.
    const bool negativeZero =
        number[0] == '-' && std::string_view(number).find_first_not_of("-0.") == std::string_view::npos;
    out += separator;
    out += negativeZero ? number + 1 : number;
    separator = ", ";
  }
  return out + ")";
}

// A copy that the script does not share: values are tables, and two names
// for one table see each other's changes.
template <class T>
void Clone(ClassDef<T>& c) {
  c.Method("Clone", [](const T& value) { return value; });
}

// Vector2, Vector3 and Vector4: arithmetic, lengths, interpolation. `==`
// holds within float error.
template <class V>
void Vector(ClassDef<V>& c) {
  c.Operator(Operator::Add, [](V a, V b) { return a + b; });
  c.Operator(Operator::Subtract, [](V a, V b) { return a - b; });
  c.Operator(Operator::Multiply, [](V a, double s) { return a * static_cast<float>(s); });
  c.Operator(Operator::Multiply, [](double s, V a) { return a * static_cast<float>(s); });
  c.Operator(Operator::Divide, [](V a, double s) { return a / static_cast<float>(s); });
  c.Operator(Operator::Negate, [](V a) { return -a; });
  c.Operator(Operator::Equal, [](V a, V b) { return V::Near(a, b); });
  c.Componentwise();

  c.Static("Dot", [](V a, V b) { return V::Dot(a, b); });
  c.Static("Distance", [](V a, V b) { return V::Distance(a, b); });
  c.Static("Lerp", [](V a, V b, float t) { return V::Lerp(a, b, t); });
  c.Static("LerpUnclamped", [](V a, V b, float t) { return V::LerpUnclamped(a, b, t); });
  c.Static("MoveTowards", [](V a, V b, float maxDelta) { return V::MoveTowards(a, b, maxDelta); });
  c.Static("Scale", [](V a, V b) { return V::Scale(a, b); });
  c.Static("Normalize", [](V a) { return a.normalized(); });
  c.Static("SqrMagnitude", [](V a) { return a.sqrMagnitude(); });
  c.Static("Magnitude", [](V a) { return a.magnitude(); });

  c.Property("magnitude", &V::magnitude);
  c.Property("sqrMagnitude", &V::sqrMagnitude);
  c.Property("normalized", &V::normalized);
  // In place, as the engine's methods of the same names are.
  c.Method("Normalize", [](V& a) { a = a.normalized(); });
  c.Method("Scale", [](V& a, V b) { a = V::Scale(a, b); });
  Clone(c);
}

}  // namespace engine::value_class
