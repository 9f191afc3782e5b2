// Text nested deeper than its readers can follow: a template a few hundred
// thousand objects or arrays deep, or a model text whose clip is, ended the
// reader's stack (the readers recurse along the nesting). Each is refused
// before it is read; nesting within the bound still reads.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Model.h"
#include "engine/assets/Content.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

namespace {

// A template of `levels` generations of objects, each the only child of the one before.
std::string Generations(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"name": "a", "children": [)";
  text += R"({"name": "leaf"})";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

// `levels` arrays, each the only item of the one around it.
std::string Arrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

class NestingDepthTest : public testing_support::EngineFixture {};

TEST_F(NestingDepthTest, ContentNestedTooDeepIsRefusedBeforeItIsRead) {
  const std::pair<const char*, std::string> cases[] = {
      {"generations of objects", Generations(20000)},
      {"arrays in a field", R"({"name": "a", "components": [{"type": "T", "fields": {"v": )" + Arrays(200000) + "}}]}"},
      {"a scene's objects", R"({"scene": "s", "objects": [)" + Generations(20000) + "]}"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    EXPECT_THROW(
        {
          try {
            engine::ReadObjectTemplate(text, {});
          } catch (const engine::ContentError& e) {
            EXPECT_STREQ(e.what(), "nested deeper than 512 levels");
            throw;
          }
        },
        engine::ContentError);
    EXPECT_THROW(engine::ReferencesOf(text), engine::ContentError);
  }
  auto root = engine::ReadObjectTemplate(Generations(250), {});
  const engine::Transform* t = &root->transform();
  int generations = 0;
  for (; t->childCount() > 0; t = t->GetChild(0)) ++generations;
  EXPECT_EQ(generations, 250);
  EXPECT_EQ(t->gameObject()->name(), "leaf");
}

TEST_F(NestingDepthTest, AModelTextNestedTooDeepIsRefusedBeforeItIsRead) {
  std::string error;
  EXPECT_FALSE(engine::Model::Parse(R"({"model": 1, "clips": [)" + Arrays(200000) + "]}", error));
  EXPECT_EQ(error, "nested deeper than 64 levels");
  EXPECT_TRUE(engine::Model::Parse(R"({"model": 1, "name": )" + Arrays(60) + "}", error) == nullptr);
  EXPECT_NE(error, "nested deeper than 64 levels") << "within the bound the form itself refuses it: " << error;
}

}  // namespace
