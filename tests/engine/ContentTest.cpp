/*
 * Checks the JSON form of object trees and scenes: text is read into template objects, written
 * back, searched for asset references, and refused with a ContentError that says where it is
 * wrong. The fixture's asset map serves both directions, one function turning a reference into an
 * asset for the readers and another turning an asset back into its reference for the writers.
 * Round trips read the written text and write it again, so that equal text stands for equal trees.
 * Component classes must be registered before anything is read, and their lifecycle calls collect
 * in a global list that the fixture empties for each test.
 */
#include <gtest/gtest.h>

#include <map>

#include "ContentTestComponents.h"
#include "engine/assets/Content.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

using namespace engine;
using content_test::LabelProbe;
using content_test::Probe;
using testing_support::EngineFixture;

namespace {

// A panel with two children; its probes hold a value of every kind content sets.
constexpr const char* kPanel = R"({
  "name": "Panel", "layer": 5, "position": [1, 2.5, 0], "scale": [2, 2, 1],
  "components": [{"type": "Test.LabelProbe",
                  "fields": {"depth": 3, "alpha": 0.25, "text": "Hello", "flag": true, "steps": [1, 2, 3],
                             "label": "ok", "icon": {"asset": "ui/common/icon"},
                             "target": {"object": "button/caption"},
                             "peer": {"object": "button", "type": "Test.Probe"},
                             "anchor": {"object": "", "type": "Engine.Transform"}}}],
  "children": [
    {"name": "button", "rotation": [0, 0, 0.5, 0.8660254],
     "components": [{"type": "Test.Probe", "fields": {"enabled": false, "peer": {"object": "", "type": "Test.LabelProbe"}}}],
     "children": [{"name": "caption", "active": false}]},
    {"name": "frame"}
  ]})";

class ContentTest : public EngineFixture {
 protected:
  // Runs anew for each test, since gtest builds a fixture object per test. The call list is a
  // global of the whole test program, so calls left by an earlier test would otherwise show up
  // here.
  ContentTest() {
    content_test::RegisterAll();
    content_test::calls.clear();
    assets["ui/common/icon"] = std::make_shared<TextAsset>("icon", std::vector<std::uint8_t>{1, 2});
  }

  // The returned function captures the fixture, so it must not be used after the test ends. An
  // unknown reference gives null, which the reader logs as a warning instead of throwing. The view
  // is copied into a string because this map's find takes its key type.
  AssetResolver Resolver() {
    return [this](std::string_view reference) -> std::shared_ptr<Object> {
      auto it = assets.find(std::string(reference));
      return it == assets.end() ? nullptr : it->second;
    };
  }
  // Looks an asset up by address, not by content: a different object with the same bytes has no
  // name here. The empty string returned then tells the writer that the asset has no text form,
  // and the field is left out.
  AssetNamer Namer() {
    return [this](const Object& asset) {
      for (auto& [reference, object] : assets)
        if (object.get() == &asset) return reference;
      return std::string();
    };
  }

  // Shares ownership of the assets, so an icon read into a component is the very object stored
  // here and can be compared by pointer.
  std::map<std::string, std::shared_ptr<Object>> assets;
};

TEST_F(ContentTest, TemplateReadsEveryKindOfValueIntoAnEqualTree) {
  auto root = ReadObjectTemplate(kPanel, Resolver());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->layer, 5);
  // The extra parentheses keep the preprocessor from taking the commas inside the braces as
  // separators between macro arguments.
  EXPECT_EQ(root->transform().localPosition, (Vector3{1, 2.5f, 0}));
  EXPECT_EQ(root->transform().localScale, (Vector3{2, 2, 1}));
  // Fatal on a wrong count, because the lines below use the children without a null check.
  ASSERT_EQ(root->transform().childCount(), 2);
  GameObject* button = root->transform().Find("button")->gameObject();
  // Paths start below the root and leave out its name: "button/caption", not
  // "Panel/button/caption".
  GameObject* caption = root->transform().Find("button/caption")->gameObject();
  EXPECT_FLOAT_EQ(button->transform().localRotation.z, 0.5f);
  EXPECT_FALSE(caption->activeSelf());
  EXPECT_EQ(root->transform().GetChild(1)->gameObject()->name(), "frame");

  auto* label = root->GetComponent<LabelProbe>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->depth, 3);
  EXPECT_FLOAT_EQ(label->alpha, 0.25f);
  EXPECT_EQ(label->text, "Hello");
  EXPECT_TRUE(label->flag);
  EXPECT_EQ(label->steps, (std::vector<int>{1, 2, 3}));
  // The one field that LabelProbe declares itself; the others checked on it come from Probe
  // through the registered base class.
  EXPECT_EQ(label->label, "ok");
  EXPECT_EQ(label->icon, assets["ui/common/icon"]);
  EXPECT_EQ(label->target.get(), caption);
  // An empty path names the root of the tree being read, not the object that holds the field. The
  // button's peer has the same empty path and yet finds the LabelProbe on the panel.
  EXPECT_EQ(label->anchor, &root->transform());
  auto* buttonProbe = button->GetComponent<Probe>();
  EXPECT_EQ(label->peer.get(), buttonProbe);
  EXPECT_EQ(buttonProbe->peer.get(), label) << "a reference back up the tree resolves once all of it is built";
  EXPECT_FALSE(buttonProbe->enabled()) << "fields of the base classes are set too";

  // Written, read back and written again: the same text, and the same values.
  const std::string written = WriteObjectTemplate(*root, Namer());
  auto again = ReadObjectTemplate(written, Resolver());
  EXPECT_EQ(WriteObjectTemplate(*again, Namer()), written);
  auto* copy = again->GetComponent<LabelProbe>();
  EXPECT_EQ(copy->steps, label->steps);
  EXPECT_EQ(copy->icon, label->icon);
  // References within the tree must land on objects of the second tree, not on those of the first.
  // The icon above is the opposite case: both trees share the one asset the resolver hands out.
  EXPECT_EQ(copy->target.get(), again->transform().Find("button/caption")->gameObject());
  EXPECT_EQ(copy->anchor, &again->transform());
  EXPECT_EQ(again->transform().Find("button")->gameObject()->GetComponent<Probe>()->peer.get(), copy);
  // Compared exactly, not nearly: the written number needs enough digits to read back as the same
  // float.
  EXPECT_EQ(again->transform().Find("button")->localRotation.w, button->transform().localRotation.w);
}

TEST_F(ContentTest, WritingLeavesOutDefaultsAndWhatHasNoTextForm) {
  auto root = GameObject::CreateTemplate("solo");
  auto* probe = root->AddComponent<Probe>();
  probe->text = "none";  // the default
  probe->depth = 7;
  // Set, but absent from the fixture's map, so the namer returns an empty string for it. The
  // expected text below therefore has no "icon", just as it has no "text".
  probe->icon = std::make_shared<TextAsset>("unnamed", std::vector<std::uint8_t>{});
  // Comparing the whole text also fixes the indentation, the order of the keys and the final line
  // break, and shows that an unchanged pose, layer and active state are not written.
  EXPECT_EQ(WriteObjectTemplate(*root, Namer()),
            "{\n"
            "  \"name\": \"solo\",\n"
            "  \"components\": [\n"
            "    {\n"
            "      \"type\": \"Test.Probe\",\n"
            "      \"fields\": {\n"
            "        \"depth\": 7\n"
            "      }\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

TEST_F(ContentTest, SceneRoundTripKeepsEachRootATreeOfItsOwn) {
  auto scene = ReadScene(R"({"scene": "town", "objects": [)"
                         R"({"name": "a", "components": [{"type": "Test.Probe", "fields": {"target": {"object": "x"}}}],)"
                         R"( "children": [{"name": "x"}]},)"
                         R"({"name": "b", "active": false}]})",
                         Resolver());
  EXPECT_EQ(scene->name, "town");
  ASSERT_EQ(scene->roots.size(), 2u);
  for (auto& root : scene->roots) EXPECT_TRUE(root->isTemplate());
  // The path is resolved from the root that holds the component: "x" is found because it is a
  // child of "a".
  EXPECT_EQ(scene->roots[0]->GetComponent<Probe>()->target.get(), scene->roots[0]->transform().GetChild(0)->gameObject());
  EXPECT_FALSE(scene->roots[1]->activeSelf());

  // Plain pointers for the writer; the scene keeps owning the roots and has to outlive this list.
  std::vector<GameObject*> roots{scene->roots[0].get(), scene->roots[1].get()};
  const std::string written = WriteScene("town", roots, Namer());
  auto again = ReadScene(written, Resolver());
  std::vector<GameObject*> againRoots{again->roots[0].get(), again->roots[1].get()};
  EXPECT_EQ(WriteScene("town", againRoots, Namer()), written);

  // Across roots there is no path: a scene object referring to another root's is a content error.
  EXPECT_THROW(ReadScene(R"({"scene": "s", "objects": [{"name": "a", "components": [{"type": "Test.Probe",)"
                         R"( "fields": {"target": {"object": "b"}}}]}, {"name": "b"}]})",
                         Resolver()),
               ContentError);
}

// A missing asset does not stop the read: "depth" stands after the bad icon in the text and is
// still set. A missing object in the tree is treated more strictly and throws.
TEST_F(ContentTest, AssetThatIsNotThereIsAWarningAndLeavesTheFieldUnset) {
  auto root = ReadObjectTemplate(R"({"name": "p", "components": [{"type": "Test.Probe",)"
                                 R"( "fields": {"icon": {"asset": "ui/gone/icon"}, "depth": 2}}]})",
                                 Resolver());
  auto* probe = root->GetComponent<Probe>();
  EXPECT_EQ(probe->icon, nullptr);
  EXPECT_EQ(probe->depth, 2);
  EXPECT_TRUE(LoggedContaining(LogType::Warning, "components[0].fields.icon: no asset \"ui/gone/icon\""));
}

// One malformed text, the reader to give it to (ReadScene when scene is true, otherwise
// ReadObjectTemplate) and the start of the error it must give.
struct ErrorCase {
  bool scene;
  const char* json;
  const char* message;
};

TEST_F(ContentTest, MalformedContentIsAnErrorNamingWhere) {
  // Messages begin with the path to the fault, with indices counted from zero. In the case with
  // children "b" and {}, the second child lacks its name, which gives "children[1].name: missing".
  // A fault in the root itself has no path before the key, and text that is not JSON has none at
  // all.
  const ErrorCase cases[] = {
      {false, "{\"name\": ", "not JSON: "},
      {false, "[1]", "an object expected"},
      {false, "{}", "name: missing"},
      {false, "{\"name\": 3}", "name: a string expected"},
      {false, "{\"name\": \"a\", \"colour\": 1}", "colour: unknown key"},
      {false, "{\"name\": \"a\", \"position\": [1, 2]}", "position: an array of 3 numbers (x, y, z) or an object of them expected"},
      {false, "{\"name\": \"a\", \"active\": 1}", "active: true or false expected"},
      {false, "{\"name\": \"a\", \"layer\": 1.5}", "layer: an integer expected"},
      {false, "{\"name\": \"a\", \"children\": {}}", "children: an array expected"},
      {false, "{\"name\": \"a\", \"children\": [{\"name\": \"b\"}, {}]}", "children[1].name: missing"},
      {false, "{\"name\": \"a\", \"children\": [{\"name\": \"b\"}, {\"name\": \"c\", \"components\": [{\"type\": \"Test.Nothing\"}]}]}",
       "children[1].components[0]: unknown class \"Test.Nothing\""},
      {false, "{\"name\": \"a\", \"components\": [{}]}", "components[0].type: missing"},
      {false, "{\"name\": \"a\", \"components\": [{\"type\": \"Test.Probe\", \"field\": {}}]}",
       "components[0].field: unknown key"},
      {false, "{\"name\": \"a\", \"components\": [{\"type\": \"Engine.TextAsset\"}]}",
       "components[0]: Engine.TextAsset is not a component"},
      {false, "{\"name\": \"a\", \"components\": [{\"type\": \"Test.Probe\", \"fields\": {\"nope\": 1}}]}",
       "components[0].fields.nope: Test.Probe has no field \"nope\""},
      {false, "{\"name\": \"a\", \"components\": [{\"type\": \"Test.Probe\", \"fields\": {\"depth\": \"deep\"}}]}",
       "components[0].fields.depth: number expected, got string"},
      {false, "{\"name\": \"a\", \"components\": [{\"type\": \"Test.Probe\", \"fields\": {\"steps\": [1, true]}}]}",
       "components[0].fields.steps: "},
      {false, "{\"name\": \"a\", \"components\": [{\"type\": \"Test.Probe\", \"fields\": {\"gameObject\": null}}]}",
       "components[0].fields.gameObject: read-only"},
      {false, "{\"name\": \"a\", \"components\": [{\"type\": \"Test.Probe\", \"fields\": {\"target\": {\"object\": \"nowhere\"}}}]}",
       "components[0].fields.target: no object \"nowhere\" in the tree"},
      {false, "{\"name\": \"a\", \"children\": [{\"name\": \"b\"}], \"components\": [{\"type\": \"Test.Probe\","
              " \"fields\": {\"peer\": {\"object\": \"b\", \"type\": \"Test.Probe\"}}}]}",
       "components[0].fields.peer: \"b\" has no Test.Probe"},
      {false, "{\"name\": \"a\", \"components\": [{\"type\": \"Test.Probe\", \"fields\": {\"peer\": {\"object\": \"\"}}}]}",
       "components[0].fields.peer: Test.Probe expected, got Engine.GameObject"},
      {false, "{\"name\": \"a\", \"components\": [{\"type\": \"Test.Probe\", \"fields\": {\"icon\": {\"file\": \"x\"}}}]}",
       "components[0].fields.icon: an object value is {\"asset\": reference} or {\"object\": path}"},
      {true, "{\"objects\": []}", "scene: missing"},
      {true, "{\"scene\": \"s\", \"objects\": [{\"name\": \"a\"}, {\"layer\": 1}]}", "objects[1].name: missing"},
      {true, "{\"scene\": \"s\", \"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"UIFoo\"}]}]}",
       "objects[0].components[0]: unknown class \"UIFoo\""},
  };
  for (const ErrorCase& c : cases) {
    try {
      if (c.scene)
        ReadScene(c.json, Resolver());
      else
        ReadObjectTemplate(c.json, Resolver());
      // Reached only when the reader did not throw. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << c.json << ": no error";
    } catch (const ContentError& e) {
      // With a start position of 0, rfind can match only at the very beginning, so this is a
      // prefix test. Whatever follows the prefix, such as the parser's own words after "not JSON:
      // ", is left open.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.json << "\n  gave: " << e.what();
    }
  }
}

TEST_F(ContentTest, ReferencesAreListedOnceInOrderOfAppearance) {
  // Four asset objects give three entries: "ui/b/icon" comes again under "y" and is dropped. What
  // counts is the shape of the value, not the field's type: the asset object inside "steps" is
  // listed although that field holds integers, while the plain string in "text" is not.
  EXPECT_EQ(ReferencesOf(R"({"name": "a",
      "components": [{"type": "Test.Probe", "fields": {"icon": {"asset": "ui/b/icon"}, "text": "ui/not/a/reference",
                                                        "steps": [{"asset": "ui/c/list"}]}}],
      "children": [{"name": "x", "components": [{"type": "Test.Probe", "fields": {"icon": {"asset": "ui/a/first"},
                                                                                   "peer": {"object": ""}}}]},
                   {"name": "y", "components": [{"type": "Test.Probe", "fields": {"icon": {"asset": "ui/b/icon"}}}]}]})"),
            (std::vector<std::string>{"ui/b/icon", "ui/c/list", "ui/a/first"}));
  EXPECT_EQ(ReferencesOf(R"({"scene": "s", "objects": [{"name": "a"},
      {"name": "b", "components": [{"type": "T", "fields": {"asset": {"asset": "scenes/town/sky"}}}]}]})"),
            (std::vector<std::string>{"scenes/town/sky"}))
      << "a field named \"asset\" is no reference itself";
  // Listing refuses malformed content with the same exception as the readers, both for text that
  // is not JSON and for JSON of the wrong shape.
  EXPECT_THROW(ReferencesOf("{\"name\": \"a\", \"components\": 3}"), ContentError);
  EXPECT_THROW(ReferencesOf("no json"), ContentError);
}

TEST_F(ContentTest, TemplatesNeverRunAndAreNotFound) {
  auto root = ReadObjectTemplate(kPanel, Resolver());
  EXPECT_TRUE(root->isTemplate());
  EXPECT_EQ(root->sceneId(), -1);
  EXPECT_TRUE(root->transform().GetChild(0)->gameObject()->isTemplate());
  // Switched off first so that switching on is a real change; activating or enabling is what could
  // set off lifecycle calls. The same goes for the component below.
  root->SetActive(false);
  root->SetActive(true);
  // The panel carries a LabelProbe and no plain Probe, so asking for the base class has to find
  // the derived component.
  root->GetComponent<Probe>()->SetEnabled(false);
  root->GetComponent<Probe>()->SetEnabled(true);
  Frames(3);
  // The streamed message is evaluated only when the check fails, and then the list has an entry,
  // so front() is never called on an empty list.
  EXPECT_TRUE(content_test::calls.empty()) << content_test::calls.front();
  EXPECT_EQ(GameObject::Find("Panel"), nullptr);
  EXPECT_EQ(GameObject::Find("Panel/button"), nullptr);
  EXPECT_EQ(engine->FindComponent<Probe>(), nullptr);
  for (auto& object : engine->objects()) EXPECT_FALSE(object->isTemplate());

  // Template and scene objects do not mix in one tree.
  GameObject* live = GameObject::Create("live");
  // The refusal is logged, not thrown, and the live object stays without a parent.
  live->transform().SetParent(&root->transform());
  EXPECT_EQ(live->transform().parent(), nullptr);
  EXPECT_TRUE(LoggedContaining(LogType::Error, "a template object and a scene object cannot be parent and child"));
}

}  // namespace
