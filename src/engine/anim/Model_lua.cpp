// Describes Model to the class registry, for scripts and content.
#include <tuple>

#include "engine/anim/Model.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterModel(ClassRegistry& registry) {
  auto& c = registry.Class<Model>("Model", "Engine");
  // The model and "", or nil and the reason.
  c.Static("Parse", [](const std::string& text) {
    std::string error;
    std::shared_ptr<Model> model = Model::Parse(text, error);
    return std::tuple(model, error);
  });
  c.Field("name", &Model::name);
  c.Method("Instantiate", [](const Model& model) { return model.Instantiate(); });
  c.Method("Instantiate", [](const Model& model, Transform* parent) { return model.Instantiate(parent); });
}

}  // namespace engine
