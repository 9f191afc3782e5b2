// Templates and scenes (engine::ReadObjectTemplate, ReadScene, ReferencesOf):
// any text gives a tree or a ContentError naming where; a tree read, written
// again, reads back and writes the same text. The first byte picks template
// or scene, the rest is the text; the components are the content tests'
// probes, with a field of every kind content sets.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/ContentTestComponents.h"
#include "engine/assets/Content.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"

namespace {

const std::string kIcon = "ui/common/icon";

std::shared_ptr<engine::TextAsset>& Icon() {
  static auto icon = std::make_shared<engine::TextAsset>("icon", std::vector<std::uint8_t>{1, 2});
  return icon;
}
std::shared_ptr<engine::Object> Resolve(std::string_view reference) {
  return reference == kIcon ? Icon() : nullptr;
}
std::string Name(const engine::Object& asset) { return &asset == Icon().get() ? kIcon : std::string(); }

std::string WrittenScene(const engine::SceneAsset& scene) {
  std::vector<engine::GameObject*> roots;
  for (const auto& root : scene.roots) roots.push_back(root.get());
  return engine::WriteScene(scene.name, roots, Name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  content_test::RegisterAll();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool scene = data[0] & 1;
  try {
    engine::ReferencesOf(text);
  } catch (const engine::ContentError&) {
  }
  std::string written;
  try {
    if (scene)
      written = WrittenScene(*engine::ReadScene(text, Resolve));
    else
      written = engine::WriteObjectTemplate(*engine::ReadObjectTemplate(text, Resolve), Name);
  } catch (const engine::ContentError& e) {
    fuzz::Check(*e.what() != '\0', "a refusal says what is wrong");
    return 0;
  }
  try {
    const std::string again = scene ? WrittenScene(*engine::ReadScene(written, Resolve))
                                    : engine::WriteObjectTemplate(*engine::ReadObjectTemplate(written, Resolve), Name);
    fuzz::Check(again == written, "content read back writes the same text");
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "fuzz: %s\n", e.what());
    fuzz::Check(false, "content written reads back");
  }
  return 0;
}
