// Numbers in the text forms of clips, controllers and models against the
// types that hold them: one beyond its type's range (which a cast would turn
// into an infinity, or into undefined behaviour for an integer) refuses the
// text, naming where.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimationJson.h"
#include "engine/anim/Model.h"

namespace {

// Selects which of the three parsers ErrorOf calls.
enum class Reader { Clip, Controller, Model };

// One text that must be refused. The error is compared whole, path included; the name only labels
// a failure.
struct NumberCase {
  const char* name;
  Reader reader;
  std::string text;
  std::string error;
};

// Gives back the parser's message, or "(read)" when the parser returned an object. That word
// matches no expected message, so a number wrongly accepted shows up as a mismatch.
std::string ErrorOf(const NumberCase& c) {
  std::string error;
  bool read = false;
  switch (c.reader) {
    case Reader::Clip: read = engine::ParseAnimationClip(c.text, error) != nullptr; break;
    case Reader::Controller: read = engine::ParseAnimatorController(c.text, error) != nullptr; break;
    case Reader::Model: read = engine::Model::Parse(c.text, error) != nullptr; break;
  }
  return read ? "(read)" : error;
}

// A model of one node, `node` added to it, and one mesh of one triangle with `mesh` added.
std::string ModelText(const std::string& node, const std::string& mesh) {
  // Both fragments are pasted in unchanged, so node has to begin with a comma and mesh has to end
  // with one; an empty fragment still leaves valid JSON. The nine positions are three vertices.
  return R"({"model": 1, "nodes": [{"name": "a")" + node + R"(}], "meshes": [{"node": 0, )" + mesh +
         R"("positions": [0, 0, 0, 1, 0, 0, 0, 1, 0], "subMeshes": [[0, 1, 2]]}]})";
}
// Four weights for each of the three vertices, the full weight in the first slot. It ends in a
// comma so that a joints array can follow.
const std::string kWeights = R"("bones": [0], "weights": [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0], )";

TEST(AnimationTextNumbersTest, ANumberBeyondItsTypeIsRefusedNamingWhere) {
  // Indexes in the paths count from 0 and run through flat arrays: joints[4] is the first joint of
  // the second vertex. 4294967296 is 2 to the 32nd, which cut to 32 bits would become 0, a valid
  // node index, so the mistake would pass unnoticed. 9223372036854775808 is one more than the
  // largest int64.
  const NumberCase cases[] = {
      {"clip length", Reader::Clip, R"({"name": "c", "length": 5.5e55})", "length: 5.5e+55 is out of range for float"},
      {"key value", Reader::Clip,
       R"({"name": "c", "curves": [{"property": "localPosition.x", "keys": [[0, 1], [1, -1e39]]}]})",
       "curves[0].keys[1]: -1e+39 is out of range for float"},
      {"key tangent", Reader::Clip,
       R"({"name": "c", "curves": [{"property": "localPosition.x", "keys": [[0, 1, 0, 1e300]]}]})",
       "curves[0].keys[0]: 1e+300 is out of range for float"},
      {"event integer", Reader::Clip,
       R"({"name": "c", "events": [{"time": 0, "function": "f", "int": 9223372036854775808}]})",
       "events[0].int: 9223372036854775808 is out of range for int64"},
      {"controller default", Reader::Controller,
       R"({"name": "h", "parameters": [{"name": "speed", "type": "Float", "default": 1e39}], "states": [{"name": "idle"}]})",
       "parameters[0].default: 1e+39 is out of range for float"},
      {"transition duration", Reader::Controller,
       R"({"name": "h", "states": [{"name": "idle", "transitions": [{"to": "idle", "duration": -4e38}]}]})",
       "states[0].transitions[0].duration: -4e+38 is out of range for float"},
      {"node position", Reader::Model, ModelText(R"(, "position": [0, 1e39, 0])", ""),
       "nodes[0].position[1]: 1e+39 is out of range for float"},
      {"node parent", Reader::Model,
       R"({"model": 1, "nodes": [{"name": "a"}, {"name": "b", "parent": 4294967296}]})",
       "nodes[1].parent: 4294967296 is out of range for int32"},
      {"vertex", Reader::Model,
       R"({"model": 1, "nodes": [{"name": "a"}], "meshes": [{"node": 0, "positions": [0, 0, 3.5e38], "subMeshes": []}]})",
       "meshes[0].positions[2]: 3.5e+38 is out of range for float"},
      {"joint as a float", Reader::Model, ModelText("", kWeights + R"("joints": [0, 0, 0, 0, 1e92, 0, 0, 0, 0, 0, 0, 0], )"),
       "meshes[0].joints[4]: 1e+92 is out of range for int32"},
      {"joint with a fraction", Reader::Model,
       ModelText("", kWeights + R"("joints": [0, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], )"),
       "meshes[0].joints[1]: 0.5 is not a whole number"},
      {"bone", Reader::Model, ModelText("", R"("bones": [4294967296], )"),
       "meshes[0].bones[0]: 4294967296 is out of range for int32"},
      {"bind pose", Reader::Model,
       ModelText("", R"("bones": [0], "bindposes": [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1e39]], )"),
       "meshes[0].bindposes[0][15]: 1e+39 is out of range for float"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(ErrorOf(c), c.error) << c.name << ": " << c.text;
}

TEST(AnimationTextNumbersTest, NumbersAtTheEdgesOfTheirRangesAreRead) {
  std::string error;
  // As a double, 3.4028235e38 lies slightly above the largest float but rounds to it, so a check
  // against the exact maximum would wrongly refuse it. 1e-45 rounds to the smallest subnormal
  // float, and the integer is the lowest int64.
  auto clip = engine::ParseAnimationClip(
      R"({"name": "c", "length": 3.4028235e38, "events": [{"time": 0, "function": "f", "int": -9223372036854775808}],)"
      R"( "curves": [{"property": "localPosition.x", "keys": [[0, -3.4028235e38, 1e-45, 0]]}]})",
      error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->length(), 3.4028234663852886e38f);
  EXPECT_EQ(clip->events()[0].parameter.AsInteger(), INT64_MIN);
  auto model = engine::Model::Parse(ModelText(R"(, "position": [3.4028235e38, 0, 0])", kWeights + R"("joints": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], )"), error);
  ASSERT_TRUE(model) << error;
  // Writing, reading back and writing again must give the same text, so the largest float survives
  // the round trip.
  EXPECT_EQ(engine::Model::Parse(model->Write(), error)->Write(), model->Write()) << error;
}

}  // namespace
