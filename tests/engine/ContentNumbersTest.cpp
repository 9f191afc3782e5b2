// Numbers in templates and scenes against the types that hold them: a number
// beyond its type's range refuses the content, naming where; the edges of
// each range are taken and written back as they were read.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ContentTestComponents.h"
#include "engine/assets/Content.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using namespace engine;
using content_test::Probe;

namespace {

class ContentNumbersTest : public testing_support::EngineFixture {
 protected:
  // The type name "Test.Probe" must be known before a template that uses it is read.
  ContentNumbersTest() { content_test::RegisterAll(); }

  // A template of one object with a probe whose fields are `fields`, `extra` keys on the object.
  static std::string Probed(const std::string& fields, const std::string& extra = "") {
    // The extra text follows the name directly, so it must bring its own leading comma; the fields
    // text comes without braces. With "depth": 4 and no extra keys the result is {"name": "p",
    // "components": [{"type": "Test.Probe", "fields": {"depth": 4}}]}.
    return R"({"name": "p")" + extra + R"(, "components": [{"type": "Test.Probe", "fields": {)" + fields + "}}]}";
  }
};

// The scene flag picks the reader, and message is the whole error text, not a part of it.
struct RefusedCase {
  const char* name;
  bool scene;
  std::string json;
  std::string message;
};

TEST_F(ContentNumbersTest, ANumberBeyondItsTypeIsRefusedNamingWhere) {
  // Messages print the parsed number, not the source text: 5.5e55 comes back as 5.5e+55, while
  // whole numbers keep their digits. The largest unsigned case, 2^64 - 1, does not fit a signed
  // 64-bit integer either, so it must not wrap to -1 and pass as an int.
  const RefusedCase cases[] = {
      {"position", false, R"({"name": "p", "position": [5.5e55, 0, 0]})", "position[0]: 5.5e+55 is out of range for float"},
      {"rotation", false, R"({"name": "p", "rotation": [0, 0, 0, -1e39]})", "rotation[3]: -1e+39 is out of range for float"},
      {"layer", false, R"({"name": "p", "layer": 10000000000})", "layer: 10000000000 is out of range for int32"},
      {"float field", false, Probed(R"("alpha": 5.5e55)"),
       "components[0].fields.alpha: 5.5e+55 is out of range for float"},
      {"int field given a float", false, Probed(R"("depth": 1e92)"),
       "components[0].fields.depth: 1e+92 is out of range for int32"},
      {"int field given an integer", false, Probed(R"("depth": 3000000000)"),
       "components[0].fields.depth: 3000000000 is out of range for int32"},
      {"int field given a 64-bit unsigned", false, Probed(R"("depth": 18446744073709551615)"),
       "components[0].fields.depth: 18446744073709551615 is out of range for int32"},
      {"an item of a list field", false, Probed(R"("steps": [1, 2, -1e20])"),
       "components[0].fields.steps: [2]: -1e+20 is out of range for int32"},
      {"scene object", true, R"({"scene": "s", "objects": [{"name": "a", "scale": [1, 1e300, 1]}]})",
       "objects[0].scale[1]: 1e+300 is out of range for float"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Caught by hand because the text of the error is compared as well as its type.
    try {
      if (c.scene)
        ReadScene(c.json, {});
      else
        ReadObjectTemplate(c.json, {});
      ADD_FAILURE() << c.json << ": no error";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.what(), c.message) << c.json;
    }
  }
}

TEST_F(ContentNumbersTest, TheEdgesOfEachRangeAreTakenAndWrittenBackAsRead) {
  // The decimals are rounded to the nearest float: 3.4028235e38 gives the largest finite one, and
  // 1e-45 the smallest above zero, about 1.4e-45. Both must be taken, neither refused as too large
  // nor flushed to zero.
  const std::string text = Probed(R"("depth": -2147483648, "alpha": 3.4028235e38, "steps": [2147483647, 0])",
                                  R"(, "layer": -2147483648, "position": [-3.4028235e38, 1e-45, 0])");
  auto root = ReadObjectTemplate(text, {});
  EXPECT_EQ(root->layer, std::numeric_limits<int>::min());
  EXPECT_EQ(root->transform().localPosition.x, -std::numeric_limits<float>::max());
  EXPECT_EQ(root->transform().localPosition.y, std::numeric_limits<float>::denorm_min());
  auto* probe = root->GetComponent<Probe>();
  EXPECT_EQ(probe->depth, std::numeric_limits<int>::min());
  EXPECT_EQ(probe->alpha, std::numeric_limits<float>::max());
  EXPECT_EQ(probe->steps, (std::vector<int>{std::numeric_limits<int>::max(), 0}));

  const std::string written = WriteObjectTemplate(*root);
  // Reading the written text and writing it again must give the same text, which shows that no
  // edge value drifts on the way.
  EXPECT_EQ(WriteObjectTemplate(*ReadObjectTemplate(written, {})), written);
  EXPECT_EQ(ReadObjectTemplate(Probed(R"("depth": 2.75)"), {})->GetComponent<Probe>()->depth, 2)
      << "a fraction within range truncates, as a script's number does";
}

TEST_F(ContentNumbersTest, ANumberNoReaderTakesIsLeftOutOfTheTextWithAWarning) {
  auto root = GameObject::CreateTemplate("p");
  // Set in memory, since JSON has no way to write infinity or NaN. One bad component is enough to
  // drop the whole position, while the scale beside it is kept.
  root->transform().localPosition = {std::numeric_limits<float>::infinity(), 0, 0};
  root->transform().localScale = {2, 2, 2};
  auto* probe = root->AddComponent<Probe>();
  probe->alpha = std::numeric_limits<float>::quiet_NaN();
  probe->depth = 4;

  const std::string written = WriteObjectTemplate(*root);
  auto again = ReadObjectTemplate(written, {});
  EXPECT_EQ(again->transform().localPosition, (Vector3{})) << written;
  EXPECT_EQ(again->transform().localScale, (Vector3{2, 2, 2}));
  // The key is missing from the text, so the new probe keeps its default of 1; depth, a finite
  // field of the same component, still comes through.
  EXPECT_EQ(again->GetComponent<Probe>()->alpha, 1) << written;
  EXPECT_EQ(again->GetComponent<Probe>()->depth, 4);
  EXPECT_TRUE(LoggedContaining(LogType::Warning, "content: \"p\" position left out: not a finite number"));
  EXPECT_TRUE(LoggedContaining(LogType::Warning, "content: Test.Probe.alpha left out: not a finite number"));
}

}  // namespace
