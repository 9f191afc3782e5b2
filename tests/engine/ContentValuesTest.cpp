// Colours, vectors, rotations, rectangles and bounds in content: written as
// arrays of their fields or objects of some of them, read into the fields of
// components, written back as arrays that read to the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Content.h"
#include "engine/core/Classes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"
#include "engine/reflect/ClassRegistry.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

struct ValueProbe : Component {
  Color tint{1, 1, 1, 1};
  Vector2 offset;
  Vector3 direction;
  Vector4 region;
  Quaternion turn;
  Rect frame;
  Bounds box;
};

// The names given here are the keys used in the JSON below, and they reappear in the paths of the
// error messages.
void RegisterValueProbe(ClassRegistry& registry) {
  auto& p = registry.Class<ValueProbe>("ValueProbe", "Test").Base<Component>();
  p.Field("tint", &ValueProbe::tint);
  p.Field("offset", &ValueProbe::offset);
  p.Field("direction", &ValueProbe::direction);
  p.Field("region", &ValueProbe::region);
  p.Field("turn", &ValueProbe::turn);
  p.Field("frame", &ValueProbe::frame);
  p.Field("box", &ValueProbe::box);
}

class ContentValuesTest : public testing_support::EngineFixture {
 protected:
  // Has to come before any read, because the reader finds "Test.ValueProbe" by its registered
  // name.
  ContentValuesTest() {
    ClassRegistry::Instance().AddRegistrar(&RegisterCoreClasses);
    ClassRegistry::Instance().AddRegistrar(&RegisterValueProbe);
  }

  // Pastes the text in unchanged, so it must be a complete JSON object with its own braces; the
  // closing characters end the component, the list and the root.
  static std::string Probe(const std::string& fields) {
    return R"({"name": "p", "components": [{"type": "Test.ValueProbe", "fields": )" + fields + "}]}";
  }
  // The reference returned points into the tree that keep owns, so it is valid only while keep
  // holds that tree. The empty resolver is enough because none of the probe's fields refers to an
  // asset.
  static ValueProbe& Read(const std::string& fields, std::shared_ptr<GameObject>& keep) {
    keep = ReadObjectTemplate(Probe(fields), {});
    return *keep->GetComponent<ValueProbe>();
  }
};

TEST_F(ContentValuesTest, ArraysAndObjectsReadIntoTheirFields) {
  std::shared_ptr<GameObject> root;
  ValueProbe& p = Read(R"({"tint": [0.1, 0.3, 0.15, 1], "offset": [2, -3], "direction": {"x": 1, "z": -1},
                           "region": [1, 2, 3, 4], "turn": [0, 0.7071068, 0, 0.7071068],
                           "frame": {"x": 5, "y": 6, "width": 70, "height": 80},
                           "box": [[0, 1, 2], {"x": 3, "y": 4, "z": 5}]})",
                       root);
  // Compared exactly: 0.1 in the text has to narrow to the same float as the literal 0.1f.
  EXPECT_EQ(p.tint, (Color{0.1f, 0.3f, 0.15f, 1}));
  EXPECT_EQ(p.offset, (Vector2{2, -3}));
  // The text names x and z only; y keeps the zero it started with.
  EXPECT_EQ(p.direction, (Vector3{1, 0, -1}));
  EXPECT_EQ(p.region, (Vector4{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(p.turn.y, 0.7071068f);
  EXPECT_FLOAT_EQ(p.turn.w, 0.7071068f);
  EXPECT_EQ(p.frame.width, 70);
  EXPECT_EQ(p.frame.height, 80);
  // The first element of the array is the center and the second the extents. One is written as an
  // array and the other as an object, so the two forms mix within one value.
  EXPECT_EQ(p.box.center, (Vector3{0, 1, 2}));
  EXPECT_EQ(p.box.extents, (Vector3{3, 4, 5}));
}

TEST_F(ContentValuesTest, AnObjectSetsOnlyTheFieldsItNames) {
  std::shared_ptr<GameObject> root;
  // The probe's tint starts white: only its alpha changes.
  ValueProbe& p = Read(R"({"tint": {"a": 0.5}, "box": {"extents": [1, 1, 1]}})", root);
  EXPECT_EQ(p.tint, (Color{1, 1, 1, 0.5f}));
  EXPECT_EQ(p.box.center, (Vector3{0, 0, 0}));
  EXPECT_EQ(p.box.extents, (Vector3{1, 1, 1}));

  // An object's pose is read the same way: a new object's scale is one.
  auto moved = ReadObjectTemplate(R"({"name": "m", "position": {"y": 120}, "scale": {"x": 2}})", {});
  EXPECT_EQ(moved->transform().localPosition, (Vector3{0, 120, 0}));
  EXPECT_EQ(moved->transform().localScale, (Vector3{2, 1, 1}));
}

TEST_F(ContentValuesTest, WrittenAsArraysThatReadBackToTheSameValues) {
  std::shared_ptr<GameObject> root;
  ValueProbe& p = Read(R"({"tint": [0.1, 0.3, 0.15, 1], "box": [[0, 1, 2], [3, 4, 5]], "turn": [0, 0, 0.5, 0.8660254]})",
                       root);
  // No namer is passed, as the probe has no asset to name.
  const std::string text = WriteObjectTemplate(*root);
  // The bracket right after the key shows the array form; an object would open with a brace.
  EXPECT_NE(text.find("\"tint\": [\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"box\": [\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"offset\""), std::string::npos) << text;  // as a new probe has it: left out
  auto again = ReadObjectTemplate(text, {});
  const ValueProbe& q = *again->GetComponent<ValueProbe>();
  EXPECT_EQ(q.tint, p.tint);
  EXPECT_EQ(q.box.center, p.box.center);
  EXPECT_EQ(q.box.extents, p.box.extents);
  // Exact equality again, since a rotation that lost digits in the text would drift with each
  // save.
  EXPECT_EQ(q.turn.z, p.turn.z);
  EXPECT_EQ(q.turn.w, p.turn.w);
  EXPECT_EQ(WriteObjectTemplate(*again), text);
}

TEST_F(ContentValuesTest, AValueOfTheWrongShapeIsAnErrorNamingWhere) {
  // Shared by the cases with too few and too many numbers, which get the same message.
  const std::string colour = "an array of 4 numbers (r, g, b, a) or an object of them expected";
  struct Case {
    const char* fields;
    std::string message;
  };
  // A wrong count is reported at the value itself, a bad element with its index. Six flat numbers
  // for "box" fail at "box" because two values are expected there, while [[0, 0, 0], 1] has the
  // right count and fails at "box[1]". The number 1e39 is valid JSON but above the largest float,
  // about 3.4e38.
  const std::vector<Case> cases{
      {R"({"tint": [0.1, 0.3, 0.15]})", "components[0].fields.tint: " + colour},
      {R"({"tint": [0, 0, 0, 1, 1]})", "components[0].fields.tint: " + colour},
      {R"({"tint": {"r": 1, "alpha": 0}})", "components[0].fields.tint.alpha: Engine.Color has no field \"alpha\""},
      {R"({"tint": [0, "1", 0, 1]})", "components[0].fields.tint[1]: a number expected"},
      {R"({"tint": "red"})", "components[0].fields.tint: Engine.Color expected, got string"},
      {R"({"offset": [1e39, 0]})", "components[0].fields.offset[0]: 1e+39 is out of range for float"},
      {R"({"box": [[0, 0, 0], 1]})",
       "components[0].fields.box[1]: an array of 3 numbers (x, y, z) or an object of them expected"},
      {R"({"box": [[0, 0], [0, 0, 0]]})",
       "components[0].fields.box[0]: an array of 3 numbers (x, y, z) or an object of them expected"},
      {R"({"box": [0, 0, 0, 1, 1, 1]})",
       "components[0].fields.box: an array of 2 values (center, extents) or an object of them expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    try {
      ReadObjectTemplate(Probe(c.fields), {});
      ADD_FAILURE() << "read";
    } catch (const ContentError& e) {
      // Compares the whole message, not just its start, so any change of wording shows up here.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
