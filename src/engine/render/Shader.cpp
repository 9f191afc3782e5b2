/*
 * Turns shader text into Shader objects, files them by name and compiles them when a device first
 * needs them. Parse walks the text line by line and tracks its section: directives set state on
 * the newest shader, and GLSL lines go to its vertex or fragment source. The registry's AddSource
 * passes the results on to Add, starting with the built-in text in its constructor. Program then
 * builds from the two stored sources and remembers the outcome.
 */
#include "engine/render/Shader.h"

#include <charconv>
#include <sstream>

#include "engine/core/ClientContext.h"
#include "engine/core/Log.h"

namespace engine {

const std::string_view kColoredVertexStage = R"(// @vertex
in vec3 a_Position;
in vec2 a_TexCoord;
in vec4 a_Color;
uniform mat4 u_MatrixMVP;
out vec2 v_TexCoord;
out vec4 v_Color;
void main() {
  v_TexCoord = a_TexCoord;
  v_Color = a_Color;
  gl_Position = u_MatrixMVP * vec4(a_Position, 1.0);
}
// @fragment
)";

const std::string_view kTexturedVertexStage = R"(// @vertex
in vec3 a_Position;
in vec2 a_TexCoord;
uniform mat4 u_MatrixMVP;
out vec2 v_TexCoord;
void main() {
  v_TexCoord = a_TexCoord;
  gl_Position = u_MatrixMVP * vec4(a_Position, 1.0);
}
// @fragment
)";

namespace {

// The built-in shaders, in the format of the game's shader assets.
std::string BuiltInSource() {
  // Each vertex stage ends with the @fragment line, so the fragment body has to be appended
  // straight after it.
  std::string source;
  source.append(R"(// @shader Unlit/Transparent Colored
// The UI's shader: the texture tinted by the vertex colour, alpha blended.
// @queue Transparent
// @blend alpha
// @zwrite off
// @property _MainTex texture white
)");
  source.append(kColoredVertexStage).append(R"(uniform sampler2D _MainTex;
in vec2 v_TexCoord;
in vec4 v_Color;
out vec4 fragColor;
void main() {
  fragColor = texture(_MainTex, v_TexCoord) * v_Color;
}

// @shader Unlit/Transparent Gray
// The same, in shades of gray: the luminance of texture times colour, its alpha kept.
// @queue Transparent
// @blend alpha
// @zwrite off
// @property _MainTex texture white
)");
  source.append(kColoredVertexStage).append(R"(uniform sampler2D _MainTex;
in vec2 v_TexCoord;
in vec4 v_Color;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, v_TexCoord) * v_Color;
  float gray = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  fragColor = vec4(gray, gray, gray, c.a);
}

// @shader Hidden/BlitCopy
// What Graphics.Blit draws with when given no material.
// @queue Overlay
// @blend off
// @ztest off
// @zwrite off
// @property _MainTex texture white
)");
  source.append(kTexturedVertexStage).append(R"(uniform sampler2D _MainTex;
in vec2 v_TexCoord;
out vec4 fragColor;
void main() {
  fragColor = texture(_MainTex, v_TexCoord);
}
)");
  return source;
}

// Drops a carriage return at the end too, so text with Windows line endings parses the same. The
// result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Runs of blanks count as one separator, since each round trims first; blank input gives no words.
// The words are views and must not outlive the text behind s.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  while (!(s = Trim(s)).empty()) {
    std::size_t end = s.find_first_of(" \t");
    words.push_back(s.substr(0, end));
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
  }
  return words;
}

// The whole word has to be a number: "1.5x" stops early and fails. from_chars takes no leading
// plus sign and ignores the locale.
bool ParseFloat(std::string_view word, float& out) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc{} && end == word.data() + word.size();
}

// A number, or a queue's name with an optional offset ("Transparent+1").
bool ParseQueue(std::string_view word, int& out) {
  struct Named {
    std::string_view name;
    int queue;
  };
  // No name here is the start of another, so the first match is the right one whatever the order.
  static constexpr Named kNames[] = {{"Background", RenderQueue::Background},
                                     {"Geometry", RenderQueue::Geometry},
                                     {"AlphaTest", RenderQueue::AlphaTest},
                                     {"Transparent", RenderQueue::Transparent},
                                     {"Overlay", RenderQueue::Overlay}};
  // Stays 0 for a plain number, so "2450" gives 2450. "Transparent+1" gives 3000 + 1 = 3001, and
  // "Geometry-10" gives 2000 - 10 = 1990.
  int base = 0;
  for (const Named& n : kNames)
    if (word.starts_with(n.name)) {
      base = n.queue;
      word.remove_prefix(n.name.size());
      if (word.empty()) {
        out = base;
        return true;
      }
      // from_chars rejects a plus sign but reads a minus, so just the plus is removed.
      if (word.front() == '+') word.remove_prefix(1);
      break;
    }
  int offset = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), offset);
  // Leftover text fails, as in "GeometryLast", where "Last" remains after the name; out then keeps
  // its old value.
  if (ec != std::errc{} || end != word.data() + word.size()) return false;
  out = base + offset;
  return true;
}

bool ParseSwitch(std::string_view word, bool& out) {
  if (word != "on" && word != "off") return false;
  out = word == "on";
  return true;
}

}  // namespace

// All or nothing: an error anywhere discards the shaders read before it. During the walk,
// shaders.back() is the one being filled. Lines and words are views into text, so what must last
// is copied into strings.
std::vector<std::shared_ptr<Shader>> Shader::Parse(std::string_view text, std::string_view origin,
                                                   std::string& error) {
  enum class Section { None, Header, Vertex, Fragment };
  std::vector<std::shared_ptr<Shader>> shaders;
  Section section = Section::None;
  int lineNumber = 0;
  // Sets error to origin, line and reason, in the form "origin:12: reason", and returns the empty
  // list that signals failure.
  auto fail = [&](const std::string& what) {
    std::ostringstream message;
    message << origin << ":" << lineNumber << ": " << what;
    error = message.str();
    return std::vector<std::shared_ptr<Shader>>{};
  };
  // A shader is complete once both stages have text. This is checked when the next @shader starts
  // and again at the end, so the reported line is where the gap was noticed, not where the shader
  // began.
  auto finished = [&]() -> std::string {
    if (shaders.empty()) return {};
    const Shader& s = *shaders.back();
    if (s.vertex_.empty() || s.fragment_.empty()) return "shader '" + s.name_ + "' lacks a @vertex or @fragment section";
    return {};
  };

  while (!text.empty()) {
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // A last line without a newline leaves end at npos. Adding 1 to that wraps to 0 and would read
    // the same line forever, so text is emptied instead.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    std::string_view line = Trim(raw);

    // Tested in each section, GLSL included, so a comment in a stage that begins this way is taken
    // as a directive. Without the space after the slashes it is an ordinary comment.
    if (line.starts_with("// @")) {
      std::vector<std::string_view> words = Words(line.substr(4));
      std::string_view directive = words.empty() ? std::string_view{} : words[0];
      if (directive == "shader") {
        if (std::string problem = finished(); !problem.empty()) return fail(problem);
        // Taken from the line rather than from words, because names may contain spaces, as in
        // "Unlit/Transparent Colored"; 6 is the length of "shader".
        std::string_view name = Trim(Trim(line.substr(4)).substr(6));
        if (name.empty()) return fail("@shader needs a name");
        shaders.push_back(std::make_shared<Shader>());
        shaders.back()->name_ = std::string(name);
        section = Section::Header;
        continue;
      }
      // Past this check shaders has an entry, since section leaves None just when one is added.
      if (section == Section::None) return fail("@" + std::string(directive) + " before the first @shader");
      Shader& s = *shaders.back();
      if (directive == "vertex" || directive == "fragment") {
        // The stages may come in either order, and a repeated one appends to the text it has.
        section = directive == "vertex" ? Section::Vertex : Section::Fragment;
        continue;
      }
      if (section != Section::Header) return fail("@" + std::string(directive) + " inside a GLSL section");
      if (directive == "queue") {
        if (words.size() != 2 || !ParseQueue(words[1], s.renderQueue_)) return fail("@queue takes a number or a queue name");
      } else if (directive == "blend") {
        static constexpr std::pair<std::string_view, BlendMode> kModes[] = {{"off", BlendMode::Off},
                                                                          {"alpha", BlendMode::Alpha},
                                                                          {"additive", BlendMode::Additive},
                                                                          {"premultiplied", BlendMode::Premultiplied}};
        bool known = false;
        for (auto& [modeName, mode] : kModes)
          if (words.size() == 2 && words[1] == modeName) {
            s.state_.blend = mode;
            known = true;
          }
        if (!known) return fail("@blend takes off, alpha, additive or premultiplied");
      } else if (directive == "ztest" || directive == "zwrite") {
        bool& flag = directive == "ztest" ? s.state_.depthTest : s.state_.depthWrite;
        if (words.size() != 2 || !ParseSwitch(words[1], flag)) return fail("@" + std::string(directive) + " takes on or off");
      } else if (directive == "property") {
        // Covers the directive, name and type, which are read next; how many defaults must follow
        // depends on the type and is checked below.
        if (words.size() < 3) return fail("@property takes a name, a type and a default");
        ShaderProperty p;
        p.name = std::string(words[1]);
        std::string_view type = words[2];
        std::size_t values = 0;
        if (type == "float") {
          p.type = ShaderPropertyType::Float;
          values = 1;
        } else if (type == "vector" || type == "color") {
          p.type = type == "vector" ? ShaderPropertyType::Vector : ShaderPropertyType::Color;
          values = 4;
        } else if (type == "texture") {
          p.type = ShaderPropertyType::Texture;
          if (words.size() != 4 || (words[3] != "white" && words[3] != "black" && words[3] != "gray"))
            return fail("a texture property's default is white, black or gray");
          p.texture = words[3] == "white" ? DefaultTexture::White
                      : words[3] == "black" ? DefaultTexture::Black
                                            : DefaultTexture::Gray;
        } else {
          return fail("property type '" + std::string(type) + "' is not float, vector, color or texture");
        }
        // Textures leave values at 0 and skip this. A colour needs 3 + 4 = 7 words: the directive,
        // name, type and four numbers, which fill p.value exactly.
        if (values) {
          if (words.size() != 3 + values) return fail("property '" + p.name + "' needs " + std::to_string(values) + " numbers");
          for (std::size_t i = 0; i < values; ++i)
            if (!ParseFloat(words[3 + i], p.value[i])) return fail("'" + std::string(words[3 + i]) + "' is not a number");
        }
        s.properties_.push_back(std::move(p));
      } else {
        return fail("unknown directive @" + std::string(directive));
      }
      continue;
    }

    switch (section) {
      case Section::None:
      case Section::Header:
        // Blank lines and comments may stand before the first shader and among header directives.
        // Other text there is an error, so stray GLSL is not lost silently.
        if (!line.empty() && !line.starts_with("//")) return fail("GLSL outside a @vertex or @fragment section");
        break;
      case Section::Vertex:
        // Uses raw to keep the indentation, and puts back the newline that the split removed.
        shaders.back()->vertex_.append(raw).append("\n");
        break;
      case Section::Fragment:
        shaders.back()->fragment_.append(raw).append("\n");
        break;
    }
  }
  // No further @shader follows to trigger the check of the last one.
  if (std::string problem = finished(); !problem.empty()) return fail(problem);
  if (shaders.empty()) return fail("no @shader");
  return shaders;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) { return ShaderRegistry::Instance().Find(name); }

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
  for (const ShaderProperty& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

// Tries the stored program, then the stored failure, and compiles when neither applies, so a
// broken shader does not recompile and log on every draw.
ProgramId Shader::Program(GraphicsDevice& device) {
  if (ProgramId id = program_.On(device)) return id;
  // Held weakly: once that device is gone, lock gives null, so a new device at the same address is
  // not mistaken for it.
  if (failedOn_.lock().get() == &device) return 0;
  std::string error;
  ProgramId id = device.CreateProgram(vertex_, fragment_, error);
  if (!id) {
    failedOn_ = device.weak_from_this();
    Log::Error("Shader '" + name_ + "' does not compile: " + error);
    return 0;
  }
  program_.Set(device, id);
  return id;
}

ShaderRegistry& ShaderRegistry::Instance() { return ClientContext::Current().Get<ShaderRegistry>(); }

// The built-in shaders go in first, so one added later under the same name takes their place.
ShaderRegistry::ShaderRegistry() {
  std::string error;
  AddSource(BuiltInSource(), "built-in shaders", error);
}

// Replaces in place, which keeps names unique. Holders of the old shared pointer keep the old
// shader; later finds return the new one.
void ShaderRegistry::Add(std::shared_ptr<Shader> shader) {
  for (auto& existing : shaders_)
    if (existing->name() == shader->name()) {
      existing = std::move(shader);
      return;
    }
  shaders_.push_back(std::move(shader));
}

// A failed parse returns an empty list, so the loop adds nothing and the registry does not end up
// with part of a text.
bool ShaderRegistry::AddSource(std::string_view text, std::string_view origin, std::string& error) {
  std::vector<std::shared_ptr<Shader>> parsed = Shader::Parse(text, origin, error);
  for (auto& shader : parsed) Add(std::move(shader));
  return !parsed.empty();
}

std::shared_ptr<Shader> ShaderRegistry::Find(std::string_view name) const {
  for (const auto& shader : shaders_)
    if (shader->name() == name) return shader;
  return nullptr;
}

}  // namespace engine
