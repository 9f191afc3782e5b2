// Describes DrawCanvas to the class registry as Draw.Canvas, for scripts and
// content. Modes, blend modes and alignments are words, as scripts write them.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIAtlas.h"
#include "uikit/draw/DrawCanvas.h"
#include "uikit/text/Font.h"

namespace uikit {
namespace {

using Mode = DrawCanvas::Mode;

// Looks a script's word up in a small table, by exact match and case. An unknown word throws
// std::invalid_argument with the choices listed, so a typing error in a script explains itself.
template <class T, std::size_t N>
T Named(std::string_view name, const std::pair<std::string_view, T> (&names)[N], const char* what) {
  for (const auto& [word, value] : names)
    if (word == name) return value;
  std::string known;
  // Puts a comma between words and "or" before the last, as in: the mode is "fill" or "line", not
  // "dots".
  for (std::size_t i = 0; i < N; ++i) known += (i ? i + 1 == N ? " or \"" : ", \"" : "\"") + std::string(names[i].first) + "\"";
  throw std::invalid_argument(std::string(what) + " is " + known + ", not \"" + std::string(name) + "\"");
}

constexpr std::pair<std::string_view, Mode> kModes[] = {{"fill", Mode::Fill}, {"line", Mode::Line}};
// Read in both directions, by the setter through Named and by the getter in its own loop, so a
// mode added here works for both.
constexpr std::pair<std::string_view, engine::BlendMode> kBlendModes[] = {
    {"alpha", engine::BlendMode::Alpha},
    {"additive", engine::BlendMode::Additive},
    {"premultiplied", engine::BlendMode::Premultiplied},
    {"replace", engine::BlendMode::Off}};
constexpr std::pair<std::string_view, TextAlignment> kAlignments[] = {{"left", TextAlignment::Left},
                                                                      {"center", TextAlignment::Center},
                                                                      {"right", TextAlignment::Right},
                                                                      {"justify", TextAlignment::Justified}};

Mode ModeOf(std::string_view name) { return Named(name, kModes, "the mode"); }

}  // namespace

// Members whose arguments are all required are bound directly. Lambdas stand in where a word must
// become an enum value or a trailing argument may be left out, since the C++ defaults are not part
// of a member pointer's type.
void RegisterDrawCanvas(engine::ClassRegistry& registry) {
  auto& c = registry.Class<DrawCanvas, engine::Renderer>("Canvas", "Draw");
  c.Property("camera", &DrawCanvas::camera, &DrawCanvas::SetCamera);
  c.Property("renderQueue", &DrawCanvas::renderQueue, &DrawCanvas::SetRenderQueue);
  c.Property("color", &DrawCanvas::color, &DrawCanvas::SetColor);
  // Scripts read and write the mode as a word; an unknown one throws before the canvas changes.
  c.Property(
      "blendMode",
      [](const DrawCanvas& d) {
        for (const auto& [word, mode] : kBlendModes)
          if (mode == d.blendMode()) return std::string(word);
        return std::string();
      },
      [](DrawCanvas& d, std::string_view name) { d.SetBlendMode(Named(name, kBlendModes, "the blend mode")); });
  c.Property("lineWidth", &DrawCanvas::lineWidth, &DrawCanvas::SetLineWidth);
  c.Property("font", &DrawCanvas::font, &DrawCanvas::SetFont);
  c.Property("fontSize", &DrawCanvas::fontSize, &DrawCanvas::SetFontSize);
  // Given no setter, as the count follows from the commands.
  c.Property("quadCount", &DrawCanvas::quadCount);

  // Takes separate channels beside the color property; without alpha the colour is opaque.
  c.Method("SetColor", [](DrawCanvas& d, float r, float g, float b, std::optional<float> a) {
    d.SetColor({r, g, b, a.value_or(1)});
  });
  c.Method("Push", &DrawCanvas::Push);
  c.Method("Pop", &DrawCanvas::Pop);
  c.Method("Translate", &DrawCanvas::Translate);
  c.Method("Rotate", &DrawCanvas::Rotate);
  // One factor scales both axes alike: Scale(2) is Scale(2, 2), while Scale(2, 1) stretches x
  // only.
  c.Method("Scale", [](DrawCanvas& d, float x, std::optional<float> y) { d.Scale(x, y.value_or(x)); });
  c.Method("Origin", &DrawCanvas::Origin);

  // A missing radius means square corners, and missing segments become 0, which lets the canvas
  // choose by size. The mode is resolved before the call, so a bad word throws with nothing drawn.
  c.Method("Rectangle", [](DrawCanvas& d, std::string_view mode, float x, float y, float width, float height,
                           std::optional<float> radius, std::optional<int> segments) {
    d.Rectangle(ModeOf(mode), x, y, width, height, radius.value_or(0), segments.value_or(0));
  });
  c.Method("Circle", [](DrawCanvas& d, std::string_view mode, float x, float y, float radius,
                        std::optional<int> segments) { d.Circle(ModeOf(mode), x, y, radius, segments.value_or(0)); });
  c.Method("Arc", [](DrawCanvas& d, std::string_view mode, float x, float y, float radius, float from, float to,
                     std::optional<int> segments) {
    d.Arc(ModeOf(mode), x, y, radius, from, to, segments.value_or(0));
  });
  c.Method("Line", &DrawCanvas::Line);
  // The canvas takes a span, which only views the list; it copies the points into its path during
  // the call, so the list need not outlive it.
  c.Method("Polyline", [](DrawCanvas& d, const std::vector<float>& points) { d.Polyline(points); });
  c.Method("Polygon", [](DrawCanvas& d, std::string_view mode, const std::vector<float>& points) {
    d.Polygon(ModeOf(mode), points);
  });

  // A size left out becomes 0, which the canvas reads as the sprite's own, padding included. Width
  // and height are decided separately, so giving only the width does not keep the proportions.
  c.Method("Sprite", [](DrawCanvas& d, const UIAtlas& atlas, std::string_view name, float x, float y,
                        std::optional<float> width, std::optional<float> height) {
    d.Sprite(atlas, name, x, y, width.value_or(0), height.value_or(0));
  });
  // Taken as a shared pointer because the canvas holds on to the texture after the call, until a
  // later frame's drawing begins.
  c.Method("Texture", [](DrawCanvas& d, const std::shared_ptr<engine::Texture>& texture, float x, float y,
                         std::optional<float> width, std::optional<float> height) {
    d.Texture(texture, x, y, width.value_or(0), height.value_or(0));
  });
  // The font and size come from the canvas's state, so the font must be set before this is called.
  // Without a width the text is not wrapped; a given alignment must be one of the table's words.
  c.Method("Print", [](DrawCanvas& d, std::string_view text, float x, float y, std::optional<float> width,
                       std::optional<std::string_view> alignment) {
    d.Print(text, x, y, width.value_or(0),
            alignment ? Named(*alignment, kAlignments, "the alignment") : TextAlignment::Left);
  });
}

}  // namespace uikit
