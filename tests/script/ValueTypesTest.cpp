// The value types scripts compute with (Vector2, Vector3, Vector4,
// Quaternion, Color, Rect, Bounds), Mathf, Random and Time, in a real state:
// tables of Lua expressions and the text they give.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ClientContext.h"
#include "script/ScriptStateFixture.h"
#include "support/AllocationCount.h"

namespace {

using testing_support::ScriptStateFixture;

// Each row pairs a Lua expression with the exact text it must give, and a raised error becomes
// text starting with "error: ". Vectors print two decimals, colors three and quaternions five.
// Rows wrap a number in f(), or a vector in v(), to get three decimals where rounding noise would
// otherwise show; a bare number such as 5 must come out exactly.
class ValueTypesTest : public ScriptStateFixture {
 protected:
  void SetUp() override {
    // These must be Lua globals: each Run and each evaluated row is a chunk of its own, and a
    // local would end with this one.
    Run("V, V2, V4, Q = Engine.Vector3, Engine.Vector2, Engine.Vector4, Engine.Quaternion\n"
        "C, R, B, M = Engine.Color, Engine.Rect, Engine.Bounds, Engine.Mathf");
  }
};

// Equality is not a bitwise compare of Lua's doubles: 0.1 + 0.2 differs from 0.3 there, yet the
// two vectors are equal, while 0.001 in z makes them differ. Values of different types compare as
// unequal without an error. Components left out are 0, except a color's alpha, which is 1 once the
// other three are given; that is why the first color sum ends in alpha 2. C.New() with no
// arguments has alpha 0.
TEST_F(ValueTypesTest, Operators) {
  // Color arithmetic includes alpha, so C.red * 0.5 is half transparent as well. A positive turn
  // about y takes forward to right. Bounds are made from a full size but print half of it: (2, 4,
  // 6) shows as (1, 2, 3). The last rows fix two kinds of error: an operator the type has, given
  // wrong operands, names what it takes and what it got, while one it lacks gives Lua's own
  // message about a table value.
  Expect({
      {"V.New(1, 2, 3) + V.New(4, 5, 6)", "(5.00, 7.00, 9.00)"},
      {"V.New(1, 2, 3) - V.New(4, 5, 6)", "(-3.00, -3.00, -3.00)"},
      {"V.New(1, 2, 3) * 2", "(2.00, 4.00, 6.00)"},
      {"2 * V.New(1, 2, 3)", "(2.00, 4.00, 6.00)"},
      {"V.New(2, 4, 6) / 4", "(0.50, 1.00, 1.50)"},
      {"-V.New(1, -2, 3)", "(-1.00, 2.00, -3.00)"},
      {"V.New(1, 2, 3) == V.New(1, 2, 3)", "true"},
      {"V.New(0.1 + 0.2, 0, 0) == V.New(0.3, 0, 0)", "true"},
      {"V.New(1, 2, 3) == V.New(1, 2, 3.001)", "false"},
      {"V.New(1, 2, 3) ~= V.New(3, 2, 1)", "true"},
      {"V.New(1, 2, 0) == V2.New(1, 2)", "false"},
      {"V.New(1, 2)", "(1.00, 2.00, 0.00)"},
      {"V.New()", "(0.00, 0.00, 0.00)"},
      {"V2.New(1, 2) + V2.New(3, 4)", "(4.00, 6.00)"},
      {"V2.New(1, 2) - V2.one", "(0.00, 1.00)"},
      {"V2.New(1, 2) * 3", "(3.00, 6.00)"},
      {"0.5 * V2.New(1, 2)", "(0.50, 1.00)"},
      {"V2.New(1, 2) / 2", "(0.50, 1.00)"},
      {"-V2.New(1, 2)", "(-1.00, -2.00)"},
      {"V2.New(1, 2) == V2.New(1, 2)", "true"},
      {"V4.New(1, 2, 3, 4) + V4.one", "(2.00, 3.00, 4.00, 5.00)"},
      {"V4.New(1, 2, 3, 4) - V4.one", "(0.00, 1.00, 2.00, 3.00)"},
      {"V4.New(1, 2, 3, 4) * 2", "(2.00, 4.00, 6.00, 8.00)"},
      {"V4.New(1, 2, 3, 4) / 2", "(0.50, 1.00, 1.50, 2.00)"},
      {"-V4.New(1, 2, 3)", "(-1.00, -2.00, -3.00, 0.00)"},
      {"V4.New(1, 2, 3, 4) == V4.New(1, 2, 3, 4)", "true"},
      {"Q.identity", "(0.00000, 0.00000, 0.00000, 1.00000)"},
      {"Q.Euler(0, 90, 0) * V.forward", "(1.00, 0.00, 0.00)"},
      {"Q.Euler(0, 90, 0) * Q.Euler(0, 90, 0) == Q.Euler(0, 180, 0)", "true"},
      {"Q.Euler(0, 90, 0) == Q.Euler(0, 91, 0)", "false"},
      {"C.New(1, 0.5, 0) + C.New(0, 0.5, 1)", "RGBA(1.000, 1.000, 1.000, 2.000)"},
      {"C.white - C.red", "RGBA(0.000, 1.000, 1.000, 0.000)"},
      {"C.white * C.New(0.5, 0.25, 1, 1)", "RGBA(0.500, 0.250, 1.000, 1.000)"},
      {"C.red * 0.5", "RGBA(0.500, 0.000, 0.000, 0.500)"},
      {"2 * C.gray", "RGBA(1.000, 1.000, 1.000, 2.000)"},
      {"C.white / 4", "RGBA(0.250, 0.250, 0.250, 0.250)"},
      {"C.red == C.New(1, 0, 0)", "true"},
      {"C.New()", "RGBA(0.000, 0.000, 0.000, 0.000)"},
      {"R.New(1, 2, 3, 4)", "(x:1.00, y:2.00, width:3.00, height:4.00)"},
      {"R.New(1, 2, 3, 4) == R.New(1, 2, 3, 4)", "true"},
      {"R.New(1, 2, 3, 4) == R.zero", "false"},
      {"B.New(V.zero, V.New(2, 4, 6))", "Center: (0.00, 0.00, 0.00), Extents: (1.00, 2.00, 3.00)"},
      {"B.New(V.one, V.one) == B.New(V.one, V.one)", "true"},
      {"V.New(1, 2, 3) + 1",
       "error: eval:1: Engine.Vector3.operator +: takes (Engine.Vector3, Engine.Vector3), got (Engine.Vector3, number)"},
      {"V.New(1, 2, 3) * V.one",
       "error: eval:1: Engine.Vector3.operator *: takes (Engine.Vector3, number) or (number, Engine.Vector3), got "
       "(Engine.Vector3, Engine.Vector3)"},
      {"Q.identity + Q.identity", "error: eval:1: attempt to perform arithmetic on field 'identity' (a table value)"},
  });
}

// Constants such as V.zero and V.one are a new table at each read, so a script that changes its
// copy cannot spoil the next reader's; the plain V.one row comes after one that set x to 5 and
// still reads ones. Assigning a vector only shares the table, and Clone is what separates them.
// Called with ':' on a vector, Normalize, Set and Scale change it in place, while V.Normalize and
// V.Scale return their result.
TEST_F(ValueTypesTest, VectorMembers) {
  // Degenerate input has a fixed answer: the zero vector normalizes to zero and its angle to
  // anything is 0. Lerp holds its fraction to 1, so 2 gives 10 where LerpUnclamped gives 20.
  // V.Slerp blends length as well as direction: halfway from length 1 to 3 is 2, which at 45
  // degrees gives 1.41 on each axis. V.RotateTowards takes radians. Clearing x with nil must leave
  // it writable, although the unknown w is refused, and a plain table with x, y and z does not
  // pass for a vector.
  Expect({
      {"V.New(3, 4, 0).magnitude", "5"},
      {"V.New(3, 4, 0).sqrMagnitude", "25"},
      {"V.New(3, 4, 0).normalized", "(0.60, 0.80, 0.00)"},
      {"V.zero.normalized", "(0.00, 0.00, 0.00)"},
      {"(function() local a = V.New(3, 4, 0); a:Normalize(); return a end)()", "(0.60, 0.80, 0.00)"},
      {"(function() local a = V.New(1, 2, 3); a:Set(4, 5, 6); return a end)()", "(4.00, 5.00, 6.00)"},
      {"(function() local a = V.New(1, 2, 3); a:Scale(V.New(2, 0, 1)); return a end)()", "(2.00, 0.00, 3.00)"},
      {"(function() local a = V.one; local b = a:Clone(); b.x = 5; return a.x end)()", "1"},
      {"(function() local a = V.one; local b = a; b.x = 5; return a.x end)()", "5"},
      {"rawequal(V.zero, V.zero)", "false"},
      {"V.one", "(1.00, 1.00, 1.00)"},
      {"V.up", "(0.00, 1.00, 0.00)"},
      {"V.down", "(0.00, -1.00, 0.00)"},
      {"V.right", "(1.00, 0.00, 0.00)"},
      {"V.left", "(-1.00, 0.00, 0.00)"},
      {"V.forward", "(0.00, 0.00, 1.00)"},
      {"V.back", "(0.00, 0.00, -1.00)"},
      {"f(V.Dot(V.New(1, 2, 3), V.New(4, 5, 6)))", "32.000"},
      {"V.Cross(V.right, V.up)", "(0.00, 0.00, 1.00)"},
      {"f(V.Distance(V.zero, V.New(3, 4, 0)))", "5.000"},
      {"V.Lerp(V.zero, V.New(10, 0, 0), 0.25)", "(2.50, 0.00, 0.00)"},
      {"V.Lerp(V.zero, V.New(10, 0, 0), 2)", "(10.00, 0.00, 0.00)"},
      {"V.LerpUnclamped(V.zero, V.New(10, 0, 0), 2)", "(20.00, 0.00, 0.00)"},
      {"f(V.Angle(V.right, V.up))", "90.000"},
      {"f(V.Angle(V.zero, V.up))", "0.000"},
      {"f(V.SignedAngle(V.forward, V.right, V.up))", "90.000"},
      {"f(V.SignedAngle(V.right, V.forward, V.up))", "-90.000"},
      {"V.Normalize(V.New(0, 0, 5))", "(0.00, 0.00, 1.00)"},
      {"V.MoveTowards(V.zero, V.New(10, 0, 0), 3)", "(3.00, 0.00, 0.00)"},
      {"V.MoveTowards(V.zero, V.New(1, 0, 0), 3)", "(1.00, 0.00, 0.00)"},
      {"V.ClampMagnitude(V.New(10, 0, 0), 2)", "(2.00, 0.00, 0.00)"},
      {"V.Project(V.New(1, 1, 0), V.right)", "(1.00, 0.00, 0.00)"},
      {"V.ProjectOnPlane(V.New(1, 1, 0), V.up)", "(1.00, 0.00, 0.00)"},
      {"V.Reflect(V.New(1, -1, 0), V.up)", "(1.00, 1.00, 0.00)"},
      {"V.Slerp(V.right, V.forward, 0.5)", "(0.71, 0.00, 0.71)"},
      {"V.Slerp(V.right, V.New(0, 0, 3), 0.5)", "(1.41, 0.00, 1.41)"},
      {"V.RotateTowards(V.right, V.forward, math.pi / 4, 0)", "(0.71, 0.00, 0.71)"},
      {"V.Scale(V.New(1, 2, 3), V.New(2, 2, 2))", "(2.00, 4.00, 6.00)"},
      {"V.Min(V.New(1, 5, 3), V.New(4, 2, 6))", "(1.00, 2.00, 3.00)"},
      {"V.Max(V.New(1, 5, 3), V.New(4, 2, 6))", "(4.00, 5.00, 6.00)"},
      {"f(V.Magnitude(V.New(0, 3, 4)))", "5.000"},
      {"f(V.SqrMagnitude(V.New(0, 3, 4)))", "25.000"},
      {"(function() local p, vel = V.SmoothDamp(V.zero, V.New(10, 0, 0), V.zero, 0.5, nil, 0.1) "
       "return f(p.x) .. ' ' .. f(vel.x) end)()",
       "0.616 10.725"},
      {"V2.New(3, 4).magnitude", "5"},
      {"V2.New(3, 4).normalized", "(0.60, 0.80)"},
      {"f(V2.Angle(V2.right, V2.up))", "90.000"},
      {"f(V2.SignedAngle(V2.right, V2.up))", "90.000"},
      {"V2.Perpendicular(V2.right)", "(0.00, 1.00)"},
      {"V2.Lerp(V2.zero, V2.one, 0.5)", "(0.50, 0.50)"},
      {"f(V2.Distance(V2.zero, V2.New(3, 4)))", "5.000"},
      {"f(V2.Dot(V2.New(1, 2), V2.New(3, 4)))", "11.000"},
      {"(function() local a = V2.zero; a:Set(1, 2); return a end)()", "(1.00, 2.00)"},
      {"V4.New(1, 2, 2, 4).magnitude", "5"},
      {"f(V4.Dot(V4.one, V4.New(1, 2, 3, 4)))", "10.000"},
      {"V4.Lerp(V4.zero, V4.one, 0.5)", "(0.50, 0.50, 0.50, 0.50)"},
      {"(function() local a = V.zero; a.w = 1 end)()", "error: eval:1: Engine.Vector3 has no field or property 'w'"},
      {"(function() local a = V.zero; a.magnitude = 1 end)()", "error: eval:1: Engine.Vector3.magnitude is read-only"},
      {"(function() local a = V.zero; a.x = nil; a.x = 4; return a end)()", "(4.00, 0.00, 0.00)"},
      {"V.Dot(V.zero, V2.zero)",
       "error: Engine.Vector3.Dot: takes (Engine.Vector3, Engine.Vector3), got (Engine.Vector3, Engine.Vector2)"},
      {"V.zero.Normalize(V2.zero)",
       "error: Engine.Vector3.Normalize: call it with ':' on a Engine.Vector3 (got Engine.Vector2)"},
      {"V.Dot({x = 1, y = 0, z = 0}, V.right)",
       "error: Engine.Vector3.Dot: takes (Engine.Vector3, Engine.Vector3), got (table, Engine.Vector3)"},
  });
}

// Angles read back lie from 0 up to 360, so -30 returns as 330. At a pitch of 90 degrees yaw and
// roll turn about the same line and cannot be told apart; the row expects the whole turn in y and
// 0 in z. Looking straight up, and turning up into down, are the cases where a cross product with
// the up axis vanishes, so another axis has to be found; these rows check only where the vector
// lands.
TEST_F(ValueTypesTest, RotationMembers) {
  // Slerp holds its fraction to 1, so 3 stops at 90 degrees, while SlerpUnclamped with 2 goes on
  // to 180. Lerp is compared with 45 degrees at the halfway point, where a normalized straight
  // blend meets the arc; elsewhere the two differ. Unlike V.RotateTowards, Q.RotateTowards takes
  // degrees. The components (0, 1, 0, 0) are a half turn about y, since they hold the sine and
  // cosine of half the angle.
  Expect({
      {"v(Q.Euler(0, 90, 0).eulerAngles)", "0.000 90.000 0.000"},
      {"v(Q.Euler(30, 60, 45).eulerAngles)", "30.000 60.000 45.000"},
      {"v(Q.Euler(-30, 0, 0).eulerAngles)", "330.000 0.000 0.000"},
      {"v(Q.Euler(90, 30, 0).eulerAngles)", "90.000 30.000 0.000"},
      {"Q.Euler(V.New(0, 90, 0)) == Q.Euler(0, 90, 0)", "true"},
      {"f(Q.Angle(Q.identity, Q.Euler(0, 90, 0)))", "90.000"},
      {"f(Q.Dot(Q.identity, Q.identity))", "1.000"},
      {"Q.AngleAxis(90, V.up) == Q.Euler(0, 90, 0)", "true"},
      {"Q.LookRotation(V.right) == Q.Euler(0, 90, 0)", "true"},
      {"Q.LookRotation(V.forward, V.right) * V.up", "(1.00, 0.00, 0.00)"},
      {"Q.LookRotation(V.up) * V.forward", "(0.00, 1.00, 0.00)"},
      {"Q.FromToRotation(V.up, V.right) * V.up", "(1.00, 0.00, 0.00)"},
      {"Q.FromToRotation(V.up, V.down) * V.up", "(0.00, -1.00, 0.00)"},
      {"Q.Inverse(Q.Euler(0, 90, 0)) * V.right", "(0.00, 0.00, 1.00)"},
      {"Q.Slerp(Q.identity, Q.Euler(0, 90, 0), 0.5) == Q.Euler(0, 45, 0)", "true"},
      {"Q.Slerp(Q.identity, Q.Euler(0, 90, 0), 3) == Q.Euler(0, 90, 0)", "true"},
      {"Q.SlerpUnclamped(Q.identity, Q.Euler(0, 90, 0), 2) == Q.Euler(0, 180, 0)", "true"},
      {"Q.Lerp(Q.identity, Q.Euler(0, 90, 0), 0.5) == Q.Euler(0, 45, 0)", "true"},
      {"Q.RotateTowards(Q.identity, Q.Euler(0, 90, 0), 30) == Q.Euler(0, 30, 0)", "true"},
      {"Q.Normalize(Q.New(0, 0, 0, 2))", "(0.00000, 0.00000, 0.00000, 1.00000)"},
      {"Q.New(0, 0, 0, 2).normalized", "(0.00000, 0.00000, 0.00000, 1.00000)"},
      {"(function() local q = Q.New(0, 0, 0, 2); q:Normalize(); return q end)()", "(0.00000, 0.00000, 0.00000, 1.00000)"},
      {"(function() local q = Q.identity; q.eulerAngles = V.New(0, 90, 0); return q == Q.Euler(0, 90, 0) end)()", "true"},
      {"(function() local q = Q.identity; q:SetFromToRotation(V.up, V.right); return q * V.up end)()",
       "(1.00, 0.00, 0.00)"},
      {"(function() local q = Q.identity; q:SetLookRotation(V.left); return q * V.forward end)()", "(-1.00, 0.00, 0.00)"},
      {"(function() local q = Q.New(); q:Set(0, 1, 0, 0); return q == Q.Euler(0, 180, 0) end)()", "true"},
      {"(function() local angle, axis = Q.Euler(0, 90, 0):ToAngleAxis() return f(angle) .. ' ' .. v(axis) end)()",
       "90.000 0.000 1.000 0.000"},
  });
}

// A Rect includes its low edges and leaves out its high ones: in a width of 10, x = 0 is inside
// and x = 10 is not, and rectangles that only touch do not overlap. Bounds include their faces, so
// (1, 1, 1) is inside a box of size 2 about the origin. Setting xMin keeps the right edge, 10 - 2
// = 8 wide; setting center moves the rectangle without resizing it; setting max keeps the low
// corner.
TEST_F(ValueTypesTest, ColorsRectanglesAndBoxes) {
  // Encapsulating x = 3 in a box from -1 to 1 gives -1 to 3, so center 1 and extent 2. B.New() is
  // a point at the origin and counts as such: joined with a box from 1 to 3 it spans 0 to 3.
  // Expand(2) adds 2 to the whole size, so 1 to each extent. A box's center is a live part of it,
  // not a copy: writing b.center.x moves the box, and a center read earlier follows a later change
  // of min.
  Expect({
      {"C.Lerp(C.black, C.white, 0.5)", "RGBA(0.500, 0.500, 0.500, 1.000)"},
      {"C.LerpUnclamped(C.black, C.white, 2)", "RGBA(2.000, 2.000, 2.000, 1.000)"},
      {"f(C.New(1, 1, 1).grayscale)", "1.000"},
      {"f(C.New(0.2, 0.7, 0.1).maxColorComponent)", "0.700"},
      {"C.HSVToRGB(0, 1, 1)", "RGBA(1.000, 0.000, 0.000, 1.000)"},
      {"C.HSVToRGB(2 / 3, 1, 0.5)", "RGBA(0.000, 0.000, 0.500, 1.000)"},
      {"(function() local h, s, b = C.RGBToHSV(C.New(0, 1, 0)) return f(h) .. ' ' .. f(s) .. ' ' .. f(b) end)()",
       "0.333 1.000 1.000"},
      {"C.clear", "RGBA(0.000, 0.000, 0.000, 0.000)"},
      {"C.New(0.1, 0.2, 0.3).a", "1"},
      {"R.New(0, 0, 10, 20).center", "(5.00, 10.00)"},
      {"R.New(0, 0, 10, 20).size", "(10.00, 20.00)"},
      {"R.New(1, 2, 10, 20).position", "(1.00, 2.00)"},
      {"R.New(1, 2, 3, 4).max", "(4.00, 6.00)"},
      {"R.New(1, 2, 3, 4).min", "(1.00, 2.00)"},
      {"R.New(1, 2, 3, 4).xMax", "4"},
      {"R.New(V2.New(1, 2), V2.New(3, 4))", "(x:1.00, y:2.00, width:3.00, height:4.00)"},
      {"R.MinMaxRect(1, 2, 4, 6)", "(x:1.00, y:2.00, width:3.00, height:4.00)"},
      {"R.New(0, 0, 10, 20):Contains(V2.New(5, 5))", "true"},
      {"R.New(0, 0, 10, 20):Contains(V2.New(10, 5))", "false"},
      {"R.New(0, 0, 10, 20):Contains(V.New(0, 0, 7))", "true"},
      {"R.New(0, 0, 10, 10):Overlaps(R.New(5, 5, 10, 10))", "true"},
      {"R.New(0, 0, 10, 10):Overlaps(R.New(10, 0, 10, 10))", "false"},
      {"(function() local r = R.New(0, 0, 10, 10); r.xMin = 2; return r end)()",
       "(x:2.00, y:0.00, width:8.00, height:10.00)"},
      {"(function() local r = R.New(0, 0, 10, 10); r.center = V2.zero; return r end)()",
       "(x:-5.00, y:-5.00, width:10.00, height:10.00)"},
      {"(function() local r = R.New(0, 0, 10, 10); r.max = V2.New(4, 5); return r end)()",
       "(x:0.00, y:0.00, width:4.00, height:5.00)"},
      {"(function() local r = R.zero; r:Set(1, 2, 3, 4); return r end)()", "(x:1.00, y:2.00, width:3.00, height:4.00)"},
      {"B.New(V.zero, V.New(2, 2, 2)):Contains(V.New(1, 1, 1))", "true"},
      {"B.New(V.zero, V.New(2, 2, 2)):Contains(V.New(1.5, 0, 0))", "false"},
      {"B.New(V.zero, V.New(2, 2, 2)).max", "(1.00, 1.00, 1.00)"},
      {"B.New(V.zero, V.New(2, 2, 2)).size", "(2.00, 2.00, 2.00)"},
      {"B.New(V.zero, V.New(2, 2, 2)):ClosestPoint(V.New(5, 0, 0))", "(1.00, 0.00, 0.00)"},
      {"f(B.New(V.zero, V.New(2, 2, 2)):SqrDistance(V.New(5, 0, 0)))", "16.000"},
      {"B.New(V.zero, V.one):Intersects(B.New(V.New(0.9, 0, 0), V.one))", "true"},
      {"B.New(V.zero, V.one):Intersects(B.New(V.New(2, 0, 0), V.one))", "false"},
      {"(function() local b = B.New(V.zero, V.New(2, 2, 2)); b:Encapsulate(V.New(3, 0, 0)); return b end)()",
       "Center: (1.00, 0.00, 0.00), Extents: (2.00, 1.00, 1.00)"},
      {"(function() local b = B.New(); b:Encapsulate(B.New(V.New(2, 0, 0), V.New(2, 2, 2))); return b end)()",
       "Center: (1.50, 0.00, 0.00), Extents: (1.50, 1.00, 1.00)"},
      {"(function() local b = B.New(V.zero, V.New(2, 2, 2)); b:Expand(2); return b.extents end)()",
       "(2.00, 2.00, 2.00)"},
      {"(function() local b = B.New(V.zero, V.New(2, 2, 2)); b.size = V.New(4, 6, 8); return b.extents end)()",
       "(2.00, 3.00, 4.00)"},
      {"(function() local b = B.New(); b:SetMinMax(V.zero, V.New(2, 4, 6)); return b end)()",
       "Center: (1.00, 2.00, 3.00), Extents: (1.00, 2.00, 3.00)"},
      {"(function() local b = B.New(); local c = b.center; b.min = V.New(-2, -2, -2); return c end)()",
       "(-1.00, -1.00, -1.00)"},
      {"(function() local b = B.New(); b.center.x = 5; return b:Contains(V.New(5, 0, 0)) end)()", "true"},
  });
}

// Numbers stay doubles: 0.1 passed through single precision would print with a tail of extra
// digits. Halves round to the even neighbor, so 2.5 gives 2 and 3.5 gives 4. An empty range in
// InverseLerp gives 0 instead of dividing by zero, and Sign(0) is 1. Repeat stays in range for
// negatives, so -1 over 3 is 2. PingPong(7, 3) has done one full trip of 6 and stands at 1.
TEST_F(ValueTypesTest, Mathf) {
  // Angles go the short way: from 350 to 10 is +20, and LerpAngle adds half of it without
  // wrapping, giving 360. SmoothDamp returns the new value and the new velocity, and nil for the
  // maximum speed means no limit. A limit of 1 over a smoothing time of 0.5 cuts the distance
  // counted from 10 to 0.5, a twentieth, and 0.616 shrinks to 0.031 with it.
  Expect({
      {"M.Clamp(5, 0, 3)", "3"},
      {"M.Clamp(-1, 0, 3)", "0"},
      {"M.Clamp(0.1, 0, 1)", "0.1"},
      {"M.Clamp01(1.5)", "1"},
      {"M.Lerp(0, 10, 0.3)", "3"},
      {"M.Lerp(0, 10, 2)", "10"},
      {"M.LerpUnclamped(0, 10, 2)", "20"},
      {"M.InverseLerp(10, 20, 15)", "0.5"},
      {"M.InverseLerp(10, 10, 15)", "0"},
      {"M.MoveTowards(0, 10, 3)", "3"},
      {"M.MoveTowards(9, 10, 3)", "10"},
      {"M.MoveTowards(10, 0, 3)", "7"},
      {"M.Approximately(0.1 + 0.2, 0.3)", "true"},
      {"M.Approximately(1, 1.001)", "false"},
      {"M.Sign(-3)", "-1"},
      {"M.Sign(0)", "1"},
      {"M.PI == math.pi", "true"},
      {"f(M.Deg2Rad * 180)", "3.142"},
      {"f(M.Rad2Deg * math.pi)", "180.000"},
      {"M.Infinity > 1e308 and M.NegativeInfinity < -1e308", "true"},
      {"M.Epsilon > 0 and M.Epsilon < 1e-44", "true"},
      {"M.Repeat(7, 3)", "1"},
      {"M.Repeat(-1, 3)", "2"},
      {"M.PingPong(4, 3)", "2"},
      {"M.PingPong(7, 3)", "1"},
      {"M.DeltaAngle(350, 10)", "20"},
      {"M.DeltaAngle(10, 350)", "-20"},
      {"M.LerpAngle(350, 10, 0.5)", "360"},
      {"M.MoveTowardsAngle(350, 10, 5)", "355"},
      {"M.SmoothStep(0, 10, 0.5)", "5"},
      {"M.Round(2.5)", "2"},
      {"M.Round(3.5)", "4"},
      {"M.RoundToInt(-2.5)", "-2"},
      {"M.FloorToInt(-1.5)", "-2"},
      {"M.CeilToInt(1.2)", "2"},
      {"M.Floor(1.7)", "1"},
      {"M.Ceil(1.2)", "2"},
      {"M.Min(3, 1)", "1"},
      {"M.Max(3, 1)", "3"},
      {"M.Min({3, 9, 4})", "3"},
      {"M.Max({3, 9, 4})", "9"},
      {"M.Abs(-2)", "2"},
      {"M.Sqrt(16)", "4"},
      {"M.Pow(2, 10)", "1024"},
      {"M.Exp(0)", "1"},
      {"M.Log(8, 2)", "3"},
      {"f(M.Log(math.exp(2)))", "2.000"},
      {"M.Log10(1000)", "3"},
      {"f(M.Sin(math.pi / 2))", "1.000"},
      {"f(M.Cos(0))", "1.000"},
      {"f(M.Tan(math.pi / 4))", "1.000"},
      {"f(M.Asin(1))", "1.571"},
      {"f(M.Acos(1))", "0.000"},
      {"f(M.Atan(1))", "0.785"},
      {"M.Atan2(1, 1) == math.pi / 4", "true"},
      {"M.IsPowerOfTwo(64)", "true"},
      {"M.IsPowerOfTwo(65)", "false"},
      {"M.NextPowerOfTwo(65)", "128"},
      {"(function() local x, vel = M.SmoothDamp(0, 10, 0, 0.5, nil, 0.1) return f(x) .. ' ' .. f(vel) end)()",
       "0.616 10.725"},
      {"(function() local x = M.SmoothDamp(0, 10, 0, 0.5, 1, 0.1) return f(x) end)()", "0.031"},
  });
}

TEST_F(ValueTypesTest, SmoothingStepsTakeTheFrameTimeWhenNoneIsGiven) {
  // Sets the frame time to the 0.1 that the earlier SmoothDamp rows pass by hand, so leaving the
  // argument out must give the same 0.616 and 10.725.
  Frame(0.1);
  Expect({
      {"(function() local x, vel = M.SmoothDamp(0, 10, 0, 0.5) return f(x) .. ' ' .. f(vel) end)()", "0.616 10.725"},
      {"(function() local p = V.SmoothDamp(V.zero, V.New(10, 0, 0), V.zero, 0.5) return f(p.x) end)()", "0.616"},
  });
}

TEST_F(ValueTypesTest, ValuesCrossToTheHostAsCopies) {
  // Both directions are tried: p changes after it was assigned and q after it was read. If either
  // shared its table with the transform, the first row below would show the 9 or the 7.
  Run("obj = Engine.GameObject.New('holder').transform\n"
      "p = V.New(1, 2, 3); obj.position = p; p.x = 9\n"
      "q = obj.position; q.y = 7");
  Expect({
      {"obj.position", "(1.00, 2.00, 3.00)"},
      {"obj.position == obj.position", "true"},
      {"rawequal(obj.position, obj.position)", "false"},
      {"getmetatable(obj.position) == getmetatable(V.zero)", "true"},
      {"(function() obj.position = V2.one end)()",
       "error: eval:1: Engine.Transform.position: Engine.Vector3 expected, got Engine.Vector2"},
      {"(function() obj.position = {1, 2, 3} end)()",
       "error: eval:1: Engine.Transform.position: Engine.Vector3 expected, got table"},
      {"#{V.one, V.zero}", "2"},
  });
}

// Values a script holds reach the host with no allocation at all: none on
// the C++ heap, none on the Lua heap.
TEST_F(ValueTypesTest, ValuesCrossingToTheHostAllocateNothing) {
  if (!testing_support::CanCountAllocations()) GTEST_SKIP() << "the sanitizers' allocators cannot be counted";
  // The parent makes writes of world position and rotation take the path of a child transform. All
  // of these are globals because the generated functions below are separate chunks.
  Run("t = Engine.GameObject.New('mover').transform; t:SetParent(Engine.GameObject.New('base').transform)\n"
      "p, q, c = V.New(1, 2, 3), Q.Euler(0, 30, 0), C.New(0.5, 0.5, 0.5)\n"
      "camera = Engine.GameObject.New('eye'):AddComponent('Engine.Camera')");
  const char* statements[] = {
      "t.position = p",
      "t.localPosition = p",
      "t.localScale = p",
      "t.rotation = q",
      "t.localRotation = q",
      "t.eulerAngles = p",
      "t:Translate(p)",
      "t:Rotate(p, 10)",
      "t:SetPositionAndRotation(p, q)",
      "camera.backgroundColor = c",
  };
  lua_State* L = state->L();
  for (const char* statement : statements) {
    Run(std::string("function hot(n) for i = 1, n do ") + statement + " end end\nhot(200)");  // warmed up, traces made
    // Only the call itself is counted. It goes through the Lua C API because building and loading
    // a chunk here could add allocations of its own.
    const long allocations = testing_support::AllocationsOf([&] {
      lua_getglobal(L, "hot");
      lua_pushnumber(L, 1000);
      // A failed call leaves its error message on the stack; popping it keeps the stack level for
      // the next statement.
      if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    });
    EXPECT_EQ(allocations, 0) << statement;
    // The least of three runs: the compiler may still make a trace in one
    // (its retries after an abort wait a random count), which the heap
    // counts; a statement that allocates grows it in all three.
    Run("collectgarbage('stop'); heapGrowth = math.huge\n"
        "for run = 1, 3 do local before = collectgarbage('count'); hot(1000)\n"
        "  heapGrowth = math.min(heapGrowth, collectgarbage('count') - before) end\n"
        "collectgarbage('restart')");
    // The collector was stopped during the runs, so memory given back could not hide memory taken.
    EXPECT_EQ(Eval("heapGrowth"), "0") << statement;
  }
  // Translate had been shifting t by p over and over; p itself stands here because
  // SetPositionAndRotation came later.
  EXPECT_EQ(Eval("v(t.position)"), "1.000 2.000 3.000") << "and the last statement did its work";

  // What makes a new value makes its table on the Lua heap, and nothing on the C++ one.
  const char* making[] = {"local r = p + p", "local r = p * 2", "local r = -p", "local r = q * p",
                          "local r = V.Lerp(p, p, 0.5)", "local r = t.position", "local r = p.normalized",
                          "local r = p == p"};
  for (const char* statement : making) {
    // Replaces `hot` from the previous statement and warms it up before the count begins.
    Run(std::string("function hot(n) for i = 1, n do ") + statement + " end end\nhot(200)");
    const long allocations = testing_support::AllocationsOf([&] {
      lua_getglobal(L, "hot");
      lua_pushnumber(L, 1000);
      if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    });
    EXPECT_EQ(allocations, 0) << statement;
  }
}

TEST_F(ValueTypesTest, RandomIsSeededPerClient) {
  // Mixes fractions, whole numbers and one fractional range in a single string, so a seed must
  // repeat the sequence across all three kinds of draw.
  Run(R"lua(
    Rn = Engine.Random
    function draws()
      local out = {}
      for i = 1, 5 do out[#out + 1] = f(Rn.value) end
      for i = 1, 5 do out[#out + 1] = tostring(Rn.Range(1, 7)) end
      out[#out + 1] = f(Rn.Range(0.5, 1.5))
      return table.concat(out, ' ')
    end
    Rn.InitState(42); first = draws()
    Rn.InitState(42); again = draws()
    Rn.InitState(43); other = draws()
  )lua");
  Expect({{"first == again", "true"}, {"first ~= other", "true"}});
  // Whole bounds give whole numbers with the second bound left out: Range(1, 7) is a die from 1 to
  // 6, and the reversed Range(5, 1) gives 2 to 5. Fractional bounds give fractions. The 1e-5
  // allows for rounding in unit lengths. With the seed fixed, whether all six faces turn up is the
  // same at each run.
  Run(R"lua(
    Rn.InitState(7)
    ok = true
    for i = 1, 2000 do
      local x = Rn.value
      local d = Rn.Range(1, 7)
      local r = Rn.Range(-2.5, 2.5)
      local back = Rn.Range(5, 1)
      local c = Rn.insideUnitCircle
      local s = Rn.onUnitSphere
      local b = Rn.insideUnitSphere
      local q = Rn.rotation
      ok = ok and x >= 0 and x <= 1 and d >= 1 and d <= 6 and d == math.floor(d) and r >= -2.5 and r <= 2.5
        and back > 1 and back <= 5 and c.magnitude <= 1 and math.abs(s.magnitude - 1) < 1e-5
        and b.magnitude <= 1 and math.abs(Q.Dot(q, q) - 1) < 1e-5
      seen = seen or {}
      seen[d] = true
    end
    allFaces = seen[1] and seen[2] and seen[3] and seen[4] and seen[5] and seen[6]
  )lua");
  // Equal bounds give that bound, although the second one is normally left out.
  Expect({{"ok", "true"}, {"allFaces", "true"}, {"Rn.Range(3, 3)", "3"}});

  // A second client seeded alike draws alike, and leaves the first one's sequence alone.
  Run("Rn.InitState(42); firstHalf = f(Rn.value)");
  {
    engine::ClientContext other;
    // Makes `other` the current client until the block ends. The Lua state stays the same, so its
    // globals can be compared afterwards.
    engine::ClientContext::Scope in(other);
    Run("Rn.InitState(42); otherFirst = f(Rn.value); for i = 1, 10 do local _ = Rn.value end");
  }
  // This must be the first client's second number. With a shared generator it would be the
  // twelfth, after the eleven drawn in the block.
  Run("secondDraw = f(Rn.value); Rn.InitState(42); local _ = Rn.value; expectedSecond = f(Rn.value)");
  Expect({{"firstHalf == otherFirst", "true"}, {"secondDraw == expectedSecond", "true"}});
}

TEST_F(ValueTypesTest, TimeFollowsTheManualClock) {
  Frames(3, 0.1);
  Expect({
      {"Engine.Time.frameCount", "3"},
      {"f(Engine.Time.deltaTime)", "0.100"},
      {"f(Engine.Time.unscaledDeltaTime)", "0.100"},
      {"f(Engine.Time.time)", "0.300"},
      {"f(Engine.Time.realtimeSinceStartup)", "0.300"},
      {"Engine.Time.timeScale", "1"},
  });
  Run("Engine.Time.timeScale = 0.5");
  Frame(0.1);
  // Only scaled time is halved: 0.3 + 0.05 = 0.35, against 0.3 + 0.1 = 0.4 unscaled.
  Expect({
      {"f(Engine.Time.deltaTime)", "0.050"},
      {"f(Engine.Time.unscaledDeltaTime)", "0.100"},
      {"f(Engine.Time.time)", "0.350"},
      {"f(Engine.Time.unscaledTime)", "0.400"},
  });
  // The scale returns to 1 so that the cap shows undiminished: a frame of 1 s counts as 0.2.
  Run("Engine.Time.timeScale = 1; Engine.Time.maximumDeltaTime = 0.2");
  Frame(1);
  Expect({{"f(Engine.Time.deltaTime)", "0.200"}, {"f(Engine.Time.maximumDeltaTime)", "0.200"}});
}

}  // namespace
