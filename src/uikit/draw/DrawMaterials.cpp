/*
 * Writes the source of four shaders that differ only in name and blending, parses it in one go and
 * wraps each shader in a material. The materials keep the order of the source, and For uses the
 * blend mode as an index into them. Current gets the set from the client's context.
 */
#include "uikit/draw/DrawMaterials.h"

#include <stdexcept>
#include <string>

#include "engine/core/ClientContext.h"
#include "engine/render/Shader.h"

namespace uikit {
namespace {

// One shader a blend mode, in the order of engine::BlendMode.
std::string Source() {
  // Reordering these rows would give blend modes each other's shaders.
  constexpr const char* kShaders[][2] = {
      {"Hidden/Draw/Replace", "off"},
      {"Hidden/Draw/Alpha", "alpha"},
      {"Hidden/Draw/Additive", "additive"},
      {"Hidden/Draw/Premultiplied", "premultiplied"},
  };
  std::string source;
  for (const auto& [name, blend] : kShaders) {
    source.append("// @shader ").append(name).append("\n// @queue Transparent\n// @blend ").append(blend);
    source.append("\n// @zwrite off\n// @property _MainTex texture white\n").append(engine::kColoredVertexStage);
    source.append(R"(uniform sampler2D _MainTex;
in vec2 v_TexCoord;
in vec4 v_Color;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, v_TexCoord) * v_Color; }
)");
  }
  return source;
}

}  // namespace

DrawMaterials::DrawMaterials() {
  std::string error;
  const auto shaders = engine::Shader::Parse(Source(), "drawing canvas shaders", error);
  // Too few shaders would leave null materials for For to dereference, so construction fails with
  // the parser's message.
  if (shaders.size() != materials_.size()) throw std::logic_error(error);
  for (std::size_t i = 0; i < materials_.size(); ++i) materials_[i] = std::make_shared<engine::Material>(shaders[i]);
}

DrawMaterials& DrawMaterials::Current() { return engine::ClientContext::Current().Get<DrawMaterials>(); }

}  // namespace uikit
