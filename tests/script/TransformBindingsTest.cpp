// Scripts move, turn and read back scene objects through Engine.Transform,
// and find objects and components through Engine.GameObject.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "script/ScriptStateFixture.h"

namespace {

using engine::GameObject;
using testing_support::ScriptStateFixture;

// As the state's v() gives a vector or a rotation.
std::string v(std::initializer_list<float> components) {
  // Components are joined with single spaces at three decimals, so poses compare as plain strings
  // and float noise below half a thousandth disappears: {1, -0.0002f, 2.5f} gives "1.000 0.000
  // 2.500".
  std::string out;
  for (float c : components) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", c);
    // A tiny negative rounds to "-0.000", which is rewritten so that the sign of a zero can't fail
    // a comparison. The string_view is needed because text == "-0.000" would compare addresses,
    // not characters.
    out += (out.empty() ? "" : " ") + std::string(std::string_view(text) == "-0.000" ? "0.000" : text);
  }
  return out;
}
// The braced floats match the initializer_list overload better than Vector3, so this does not call
// itself.
std::string v(engine::Vector3 a) { return v({a.x, a.y, a.z}); }
// The order is x, y, z, w, so the identity rotation reads "0.000 0.000 0.000 1.000".
std::string v(engine::Quaternion q) { return v({q.x, q.y, q.z, q.w}); }

// The fixture leaves its scene in Lua globals: V, Q and Space are shorthands, P and C are the
// parent's and the child's transforms. The parent's turn, scale and offset all differ from the
// identity, so a binding that mixes up world and local values gives a different string.
class TransformBindingsTest : public ScriptStateFixture {
 protected:
  // The child is attached while both objects still have their initial pose; P is posed after that
  // and carries C along. C.localPosition is written last, in P's space, so the world pose of C
  // follows from P alone.
  void SetUp() override {
    // A parent at (1, 2, 3), turned a quarter about y and scaled by 2; a
    // child one unit along the parent's own x.
    Run(R"lua(
      V, Q, Space = Engine.Vector3, Engine.Quaternion, Engine.Space
      parent = Engine.GameObject.New('parent')
      child = Engine.GameObject.New('child')
      child.transform:SetParent(parent.transform)
      P, C = parent.transform, child.transform
      P.position = V.New(1, 2, 3)
      P.localRotation = Q.Euler(0, 90, 0)
      P.localScale = V.New(2, 2, 2)
      C.localPosition = V.New(1, 0, 0)
    )lua");
  }
};

TEST_F(TransformBindingsTest, WorldAndLocalFormsReadBack) {
  // C's local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned to (0, 0, -2) and moved by (1, 2, 3),
  // which gives (1, 2, 1). The quarter turn takes z to x and x to -z. The last rows differ in what
  // they apply: a point takes scale, turn and offset, (0, 0, 1) to (3, 2, 1); a direction takes
  // the turn only, (1, 0, 0); a vector takes turn and scale, (2, 0, 0).
  Expect({
      {"v(C.position)", "1.000 2.000 1.000"},
      {"v(C.localPosition)", "1.000 0.000 0.000"},
      {"v(C.lossyScale)", "2.000 2.000 2.000"},
      {"v(C.localScale)", "1.000 1.000 1.000"},
      {"v(P.eulerAngles)", "0.000 90.000 0.000"},
      {"v(C.eulerAngles)", "0.000 90.000 0.000"},
      {"v(C.localEulerAngles)", "0.000 0.000 0.000"},
      {"v(C.rotation)", v(engine::Quaternion::Euler(0, 90, 0))},
      {"v(C.localRotation)", "0.000 0.000 0.000 1.000"},
      {"v(C.forward)", "1.000 0.000 0.000"},
      {"v(C.right)", "0.000 0.000 -1.000"},
      {"v(C.up)", "0.000 1.000 0.000"},
      {"v(C:TransformPoint(V.New(0, 0, 1)))", "3.000 2.000 1.000"},
      {"v(C:TransformPoint(0, 0, 1))", "3.000 2.000 1.000"},
      {"v(C:InverseTransformPoint(V.New(3, 2, 1)))", "0.000 0.000 1.000"},
      {"v(C:TransformDirection(V.New(0, 0, 1)))", "1.000 0.000 0.000"},
      {"v(C:InverseTransformDirection(V.New(1, 0, 0)))", "0.000 0.000 1.000"},
      {"v(C:TransformVector(V.New(0, 0, 1)))", "2.000 0.000 0.000"},
      {"v(C:InverseTransformVector(V.New(2, 0, 0)))", "0.000 0.000 1.000"},
  });
}

TEST_F(TransformBindingsTest, WritingWorldFormsSetsTheLocalOnes) {
  // The offset from P is (5, 2, 3) - (1, 2, 3) = (4, 0, 0). Undoing the quarter turn gives (0, 0,
  // 4), and dividing by the scale gives (0, 0, 2).
  Run("C.position = V.New(5, 2, 3)");
  EXPECT_EQ(Eval("v(C.localPosition)"), "0.000 0.000 2.000") << "4 along world x is 2 along the parent's -z";
  // A world yaw of 180 under a parent yaw of 90 leaves 90 as the local yaw.
  Run("C.eulerAngles = V.New(0, 180, 0)");
  EXPECT_EQ(Eval("v(C.localEulerAngles)"), "0.000 90.000 0.000");
  Run("C.localEulerAngles = V.New(30, 0, 0)");
  EXPECT_EQ(Eval("v(C.localEulerAngles)"), "30.000 0.000 0.000");
  // The world identity needs a local yaw of -90 to cancel the parent's, and it reads back as 270
  // because the angle comes out in the 0 to 360 range.
  Run("C.rotation = Q.Euler(0, 0, 0)");
  EXPECT_EQ(Eval("v(C.localEulerAngles)"), "0.000 270.000 0.000");
  // This is P's own world position and rotation, so both local forms become zero.
  Run("C:SetPositionAndRotation(V.New(1, 2, 3), Q.Euler(0, 90, 0))");
  Expect({{"v(C.localPosition)", "0.000 0.000 0.000"}, {"v(C.localEulerAngles)", "0.000 0.000 0.000"}});
  // The previous step left C unturned relative to P, so the scales multiply per axis: (1, 3, 1) by
  // (2, 1, 1) gives (2, 3, 1).
  Run("P.localScale = V.New(1, 3, 1); C.localScale = V.New(2, 1, 1)");
  EXPECT_EQ(Eval("v(C.lossyScale)"), "2.000 3.000 1.000");
  // An assignment is a statement in Lua, so it is wrapped in a function that is called at once to
  // make it an expression Eval can take.
  EXPECT_EQ(Eval("(function() C.lossyScale = V.New(1, 1, 1) end)()"),
            "error: eval:1: Engine.Transform.lossyScale is read-only");
}

// Translate and Rotate accept a vector or three numbers. Without a space argument they follow the
// object's own axes; Space.World or another transform selects other axes.
TEST_F(TransformBindingsTest, TranslateAndRotateGoAlongTheChosenAxes) {
  // The rows share M and build on each other, so their order matters and a new row changes the
  // start of those after it. The position goes (1, 0, 0), then (2, 0, 0) along own z, which now
  // points to world x, then (2, 0, 1) along world z, then back to (2, 0, 0) along own x. Moving by
  // P's z adds 1 and not 2: P gives its axes but not its scale. The rows from Rotate on read
  // angles or the forward axis instead.
  Run("M = Engine.GameObject.New('mover').transform");
  Expect({
      {"(function() M:Translate(V.New(1, 0, 0)) return v(M.position) end)()", "1.000 0.000 0.000"},
      {"(function() M.localRotation = Q.Euler(0, 90, 0); M:Translate(V.New(0, 0, 1)) return v(M.position) end)()",
       "2.000 0.000 0.000"},
      {"(function() M:Translate(V.New(0, 0, 1), Space.World) return v(M.position) end)()", "2.000 0.000 1.000"},
      {"(function() M:Translate(1, 0, 0) return v(M.position) end)()", "2.000 0.000 0.000"},
      {"(function() M:Translate(0, 0, 1, P) return v(M.position) end)()", "3.000 0.000 0.000"},
      {"(function() M:Rotate(0, 90, 0) return v(M.eulerAngles) end)()", "0.000 180.000 0.000"},
      {"(function() M:Rotate(V.New(0, 1, 0), -90) return v(M.eulerAngles) end)()", "0.000 90.000 0.000"},
      // About its own x (pointing at world -z) against about the world's x.
      {"(function() M:Rotate(V.New(90, 0, 0)) return v(M.forward) end)()", "0.000 -1.000 0.000"},
      {"(function() M.rotation = Q.Euler(0, 90, 0); M:Rotate(0, 0, 90, Space.World) return v(M.forward) end)()",
       "0.000 1.000 0.000"},
      {"(function() M:Rotate(0, 0, -90, Space.Self) return v(M.forward) end)()", "0.000 1.000 0.000"},
      {"(function() M:Rotate(V.New(0, 0, 1), -90, Space.World) return v(M.forward) end)()", "1.000 0.000 0.000"},
  });
}

TEST_F(TransformBindingsTest, RotateAroundLookAtAndTheSettableAxesTurnTheObject) {
  // RotateAround moves and turns: a quarter about y through the origin takes (1, 0, 0) to (0, 0,
  // -1) and adds the same 90 degrees to the object's own yaw.
  Run("A = Engine.GameObject.New('around').transform; A.position = V.New(1, 0, 0)\n"
      "A:RotateAround(V.New(0, 0, 0), V.New(0, 1, 0), 90)");
  Expect({{"v(A.position)", "0.000 0.000 -1.000"}, {"v(A.eulerAngles)", "0.000 90.000 0.000"}});
  // L stays at the origin throughout, so the direction to a target equals the target's position;
  // (0, 0, -5) lies behind it, a yaw of 180.
  Run("L = Engine.GameObject.New('looker').transform; L:LookAt(V.New(0, 0, -5))");
  EXPECT_EQ(Eval("v(L.eulerAngles)"), "0.000 180.000 0.000");
  // LookAt also takes a transform and aims at its world position, here (1, 2, 3), so forward must
  // be that vector at unit length.
  Run("L:LookAt(P)");
  EXPECT_EQ(Eval("v(L.forward)"), v(engine::Vector3{1, 2, 3}.normalized()));
  // The given up is perpendicular to the view direction z, so the object's up can match it
  // exactly.
  Run("L:LookAt(V.New(0, 0, 5), V.New(1, 0, 0))");
  EXPECT_EQ(Eval("v(L.up)"), "1.000 0.000 0.000") << "the top leans toward the world-up given";
  // Writing forward, up or right turns the object until that axis points the given way. For up and
  // right only the written axis is checked, since one axis leaves the roll about it open.
  Run("L.forward = V.New(1, 0, 0)");
  EXPECT_EQ(Eval("v(L.eulerAngles)"), "0.000 90.000 0.000");
  Run("L.up = V.New(0, 0, 1)");
  EXPECT_EQ(Eval("v(L.up)"), "0.000 0.000 1.000");
  Run("L.right = V.New(0, 1, 0)");
  EXPECT_EQ(Eval("v(L.right)"), "0.000 1.000 0.000");
}

TEST_F(TransformBindingsTest, TheHierarchyChangesKeepTheWorldPose) {
  // This makes a chain of three, P over C over grand, so root and IsChildOf have to look past the
  // direct parent.
  Run("grand = Engine.GameObject.New('grand').transform; grand:SetParent(C)");
  Expect({
      {"C.parent == P", "true"},
      {"grand.root == P", "true"},
      {"grand:IsChildOf(P)", "true"},
      {"P:IsChildOf(grand)", "false"},
      {"C.name", "child"},
      {"P:Find('child/grand') == grand", "true"},
  });
  // Assigning parent keeps the world pose, so the values inherited from P now have to come from
  // C's own local ones: position (1, 2, 1) and scale 2.
  Run("C.parent = nil");
  Expect({{"C.parent", "nil"}, {"v(C.position)", "1.000 2.000 1.000"}, {"v(C.lossyScale)", "2.000 2.000 2.000"},
          {"P.childCount", "0"}});
  // Going back under P restores the local (1, 0, 0), the inverse of the step above.
  Run("C.parent = P");
  Expect({{"C.parent == P", "true"}, {"v(C.localPosition)", "1.000 0.000 0.000"}});
  // Passing false keeps the local pose instead, so the new object's zero position lands on P's (1,
  // 2, 3). DetachChildren then frees the direct children where they stand, while grand stays under
  // C.
  Run("other = Engine.GameObject.New('other').transform; other:SetParent(P, false)\n"
      "P:DetachChildren()");
  Expect({{"P.childCount", "0"}, {"C.parent", "nil"}, {"v(C.position)", "1.000 2.000 1.000"},
          {"v(other.position)", "1.000 2.000 3.000"}, {"grand.parent == C", "true"}});
  // A transform's name is its object's name, so a write from the script shows up in the C++
  // lookup.
  Run("C.name = 'renamed'");
  EXPECT_NE(GameObject::Find("renamed"), nullptr);
}

// The pose's writes in loops hot enough for the JIT, which takes them
// through the FFI, and in the interpreter: the same results, the same errors.
TEST_F(TransformBindingsTest, HotLoopsWriteThePoseAndFailAsSingleWritesDo) {
  // The same chunk runs with the JIT on and then off, and builds a fresh M in each pass because
  // the end of the pass destroys it.
  for (const char* mode : {"on", "off"}) {
    SCOPED_TRACE(mode);
    // M sits under P with its local pose kept, so world writes must pass through P's turn and
    // scale. The final position (1, 2, 2000) is (0, 0, 1997) from P, which is -1997 along P's x
    // and halves to -998.5. The last angle is 2000 % 90 = 20. The loops that read follow those
    // that write, so they see these final values.
    Run(std::string("jit.") + mode + "()\n" + R"lua(
      V2 = Engine.Vector2
      M = Engine.GameObject.New('hot').transform
      M:SetParent(P, false)
      for i = 1, 2000 do
        M.localPosition = V.New(i, 0, 0)
        M.localScale = V.New(1, i, 1)
        M.localRotation = Q.Euler(0, i % 360, 0)
      end
      for i = 1, 2000 do M.position = V.New(1, 2, i) end
      for i = 1, 2000 do M.localEulerAngles = V.New(0, 0, i % 90) end
      sums = {0, 0, 0, 0}
      for i = 1, 2000 do
        sums[1] = sums[1] + M.position.z
        sums[2] = sums[2] + M.lossyScale.y
        sums[3] = sums[3] + M.forward.x
        local r = M.localRotation
        sums[4] = sums[4] + r.w * r.w + r.z * r.z
      end
    )lua");
    // The two loops with a changing operand write valid values for i up to 1499 and the wrong type
    // from 1500 on. The type thus changes once the loop is hot, and the message must still be that
    // of a single write. The lossyScale loop fails on its first pass.
    Expect({
        {"v(M.localPosition)", "-998.500 0.000 0.000"},
        {"v(M.position)", "1.000 2.000 2000.000"},
        {"v(M.localScale)", "1.000 2000.000 1.000"},
        {"v(M.localEulerAngles)", "0.000 0.000 20.000"},
        // Each read in the loop: position.z 2000, lossyScale.y 2 * 2000, forward.x 1, a unit rotation.
        {"math.abs(sums[1] / 2000 - 2000) < 1e-3 and math.abs(sums[2] / 2000 - 4000) < 1e-3 and "
         "math.abs(sums[3] / 2000 - 1) < 1e-5 and math.abs(sums[4] / 2000 - 1) < 1e-5",
         "true"},
        {"getmetatable(M.position) == getmetatable(V.zero) and getmetatable(M.rotation) == getmetatable(Q.identity)",
         "true"},
        {"(function() for i = 1, 2000 do M.position = i < 1500 and V.one or V2.one end end)()",
         "error: eval:1: Engine.Transform.position: Engine.Vector3 expected, got Engine.Vector2"},
        {"(function() for i = 1, 2000 do M.localRotation = i < 1500 and Q.identity or V.one end end)()",
         "error: eval:1: Engine.Transform.localRotation: Engine.Quaternion expected, got Engine.Vector3"},
        {"(function() for i = 1, 2000 do M.lossyScale = V.one end end)()",
         "error: eval:1: Engine.Transform.lossyScale is read-only"},
    });
    // Destruction takes effect with the frame, so Frame() has to run before the reads and writes
    // below can meet a destroyed transform.
    Run("Engine.GameObject.Destroy(M.gameObject)");
    Frame();
    EXPECT_EQ(Eval("(function() for i = 1, 2000 do M.position = V.one end end)()"),
              "error: eval:1: Engine.Transform.position: the Engine.Transform has been destroyed");
    EXPECT_EQ(Eval("(function() local s = 0 for i = 1, 2000 do s = s + M.position.x end end)()"),
              "error: eval:1: Engine.Transform.position: the Engine.Transform has been destroyed");
  }
  // The second pass left the JIT off. In the rows below newproxy(false) is a bare userdata without
  // a metatable. The __index row returns its call directly, a tail call, so no line of the chunk
  // is left to name and the message lacks "eval:1:".
  Run("jit.on()");
  // The metamethods called by hand on something else: the usual errors.
  Expect({
      {"(function() getmetatable(P).__newindex(newproxy(false), 'position', V.one) end)()",
       "error: eval:1: Engine.Transform.position: call it with ':' on a Engine.Transform (got userdata)"},
      {"(function() return getmetatable(P).__index(newproxy(false), 'position') end)()",
       "error: Engine.Transform.position: call it with ':' on a Engine.Transform (got userdata)"},
      {"(function() getmetatable(P).__newindex(V.one, 'position', V.one) end)()",
       "error: eval:1: Engine.Transform.position: call it with ':' on a Engine.Transform (got Engine.Vector3)"},
  });
}

// Nothing is added to the fixture: these tests build their own objects and don't depend on P and
// C.
class GameObjectQueriesTest : public ScriptStateFixture {};

// Three objects carry the tag but c is inactive, so the count is 2, in the order a, b. A tag no
// object has gives nil or an empty table, not an error, and the comparison is case sensitive.
TEST_F(GameObjectQueriesTest, TagsFindActiveObjects) {
  Run(R"lua(
    G = Engine.GameObject
    a = G.New('a'); b = G.New('b'); c = G.New('c')
    a.tag = 'Player'; b.tag = 'Player'; c.tag = 'Player'; c:SetActive(false)
  )lua");
  Expect({
      {"G.New('plain').tag", "Untagged"},
      {"a.tag", "Player"},
      {"a:CompareTag('Player')", "true"},
      {"a:CompareTag('player')", "false"},
      {"G.FindWithTag('Player') == a", "true"},
      {"G.FindGameObjectWithTag('Player') == a", "true"},
      {"#G.FindGameObjectsWithTag('Player')", "2"},
      {"G.FindGameObjectsWithTag('Player')[2] == b", "true"},
      {"G.FindWithTag('Enemy')", "nil"},
      {"#G.FindGameObjectsWithTag('Enemy')", "0"},
  });
  // A clone takes the tag over from its original.
  Run("copy = G.Instantiate(a)");
  EXPECT_EQ(Eval("copy.tag"), "Player");
}

// A search can name the class by its full name or by the type from GetType. It starts at the
// object itself, so low finds its own component in both directions, and top finds mid's first one
// before low's.
TEST_F(GameObjectQueriesTest, ComponentsAreFoundOnTheObjectBelowAndAbove) {
  Run(R"lua(
    G = Engine.GameObject
    top = G.New('top'); mid = G.New('mid'); low = G.New('low')
    mid.transform:SetParent(top.transform); low.transform:SetParent(mid.transform)
    first = mid:AddComponent('Engine.Animator'); second = mid:AddComponent('Engine.Animator')
    deep = low:AddComponent('Engine.Animator')
    type = Holmfast.Util.GetType('Engine', 'Animator')
  )lua");
  Expect({
      {"#mid:GetComponents('Engine.Animator')", "2"},
      {"mid:GetComponents(type)[2] == second", "true"},
      {"#top:GetComponents('Engine.Animator')", "0"},
      {"top:GetComponentInChildren('Engine.Animator') == first", "true"},
      {"low:GetComponentInChildren(type) == deep", "true"},
      {"#top:GetComponentsInChildren('Engine.Animator')", "3"},
      {"top:GetComponentsInChildren(type)[3] == deep", "true"},
      {"low:GetComponentInParent('Engine.Animator') == deep", "true"},
      {"top:GetComponentInParent('Engine.Animator')", "nil"},
      {"select(2, pcall(top.GetComponentInChildren, top, 'Holmfast.Nothing'))",
       "Engine.GameObject.GetComponentInChildren: no class 'Holmfast.Nothing'"},
  });
  // This makes low inactive too, through its parent. Searches then skip both objects, even when
  // low asks about itself, unless the extra argument true includes inactive ones.
  Run("mid:SetActive(false)");
  Expect({
      {"top:GetComponentInChildren('Engine.Animator')", "nil"},
      {"top:GetComponentInChildren('Engine.Animator', true) == first", "true"},
      {"#top:GetComponentsInChildren(type)", "0"},
      {"#top:GetComponentsInChildren(type, true)", "3"},
      {"low:GetComponentInParent(type)", "nil"},
      {"low:GetComponentInParent(type, true) == deep", "true"},
  });
}

// In scaled time the frames add up to 0.1, then 0.3, stand still for five frames at time scale 0,
// and reach 0.5. So now goes in the first frame, animator (0.2) by 0.3 and later (0.5) at the end.
// Lua variables outlive their objects and then print as destroyed.
TEST_F(GameObjectQueriesTest, DestroyWithADelayWaitsForScaledTime) {
  Run(R"lua(
    G = Engine.GameObject
    later = G.New('later'); G.Destroy(later, 0.5)
    holder = G.New('holder'); animator = holder:AddComponent('Engine.Animator'); G.Destroy(animator, 0.2)
    now = G.New('now'); G.Destroy(now, 0)
  )lua");
  Frame(0.1);
  Expect({{"now", "Engine.GameObject (destroyed)"}, {"later.name", "later"}, {"animator.enabled", "true"}});
  // The copy is made while later is already due to be destroyed, and it has to outlive that
  // moment, which the last check confirms.
  Run("copy = G.Instantiate(later)");
  EXPECT_TRUE(Messages(engine::LogType::Warning).empty()) << "the pending destruction stays the original's";
  Frames(2, 0.1);
  Expect({{"animator", "Engine.Animator (destroyed)"}, {"holder.name", "holder"}, {"later.name", "later"}});
  Run("Engine.Time.timeScale = 0");
  Frames(5, 0.1);
  EXPECT_EQ(Eval("later.name"), "later") << "time scale 0 holds it";
  Run("Engine.Time.timeScale = 1");
  Frames(2, 0.1);
  EXPECT_EQ(Eval("later"), "Engine.GameObject (destroyed)");
  // The copy is still there, but the lookup wants the whole name, so "later(Clone)" does not count
  // as "later".
  EXPECT_EQ(GameObject::Find("later"), nullptr);
  EXPECT_EQ(Eval("copy.name"), "later(Clone)");
}

}  // namespace
