/*
 * Builds the start-up screen in code. A small RGBA atlas is painted and cut into named sprites,
 * which widgets under a UI root, camera and panel then draw. References to the bar, the icon and
 * the two labels go to a TouchLoading component, which makes later changes to them. The root stays
 * inactive during the whole assembly, so that component wakes only when its references are in
 * place.
 */
#include "ui/LoadingScreen.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ByteOrder.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "ui/TouchLoading.h"
#include "uikit/UIAtlas.h"
#include "uikit/UIPanel.h"
#include "uikit/UIRoot.h"
#include "uikit/UISprite.h"
#include "uikit/input/UICamera.h"
#include "uikit/text/UILabel.h"

namespace Holmfast {
namespace {

constexpr int kUiLayer = 5;
// Must agree with TouchLoading's m_iconCount, 7 by default: a higher count there would ask for
// "run8", a sprite this atlas does not have.
constexpr int kFrames = 7;
// The atlas: a row of 8x8 cells, the bar's, the track's and the icon's frames.
constexpr int kCell = 8;

// Coordinates are pixels in a row-major buffer of four bytes per pixel. Nothing is clipped, so the
// rectangle must lie inside the buffer. With width 72, pixel (8, 1) starts at byte (1 * 72 + 8) *
// 4 = 320.
void Fill(std::vector<std::uint8_t>& rgba, int width, int x0, int y0, int w, int h, std::uint32_t colour) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      engine::StoreBig(&rgba[(static_cast<std::size_t>(y) * width + x) * 4], colour);  // 0xRRGGBBAA
    }
}

// Bar, track, and frames where a light square runs around a dark ring.
std::shared_ptr<engine::Texture2D> AtlasTexture(int width) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * kCell * 4, 0);
  Fill(rgba, width, 0, 0, kCell, kCell, 0x4cc15aff);
  Fill(rgba, width, kCell, 0, kCell, kCell, 0x30343aff);
  // Seven places around the cell's border, one lit per frame.
  const int spots[kFrames][2] = {{0, 0}, {3, 0}, {6, 0}, {6, 3}, {6, 6}, {3, 6}, {0, 6}};
  for (int f = 0; f < kFrames; ++f) {
    // Cells 0 and 1 belong to the bar and the track, so frame 0 starts at x = 16 and frame 6 at x
    // = 64, ending at the atlas's width of 72.
    const int x0 = (2 + f) * kCell;
    Fill(rgba, width, x0, 0, kCell, kCell, 0x30343aff);
    // The largest offset is 6 and the square is 2 wide, so it ends at 8 and never spills into the
    // next frame's cell.
    Fill(rgba, width, x0 + spots[f][0], spots[f][1], 2, 2, 0xffffffff);
  }
  return std::make_shared<engine::Texture2D>(width, kCell, rgba);
}

engine::GameObject* Child(engine::GameObject* parent, const char* name) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->layer = kUiLayer;
  object->transform().SetParent(&parent->transform(), false);
  return object;
}

uikit::UISprite* Sprite(engine::GameObject* parent, const char* name, const std::shared_ptr<uikit::UIAtlas>& atlas,
                        const std::string& sprite, int depth, int width, int height, engine::Vector3 at) {
  engine::GameObject* object = Child(parent, name);
  object->transform().localPosition = at;
  auto* s = object->AddComponent<uikit::UISprite>();
  s->SetAtlas(atlas);
  s->SetSpriteName(sprite);
  s->SetDepth(depth);
  s->SetDimensions(width, height);
  return s;
}

uikit::UILabel* Label(engine::GameObject* parent, const char* name, const std::shared_ptr<uikit::Font>& font,
                      int depth, engine::Vector3 at) {
  engine::GameObject* object = Child(parent, name);
  object->transform().localPosition = at;
  auto* l = object->AddComponent<uikit::UILabel>();
  l->SetFont(font);
  l->SetFontSize(24);
  // The label's size follows its text, so no dimensions are given here as they are for sprites.
  l->SetOverflowMethod(uikit::UILabel::Overflow::ResizeFreely);
  l->SetDepth(depth);
  return l;
}

}  // namespace

engine::GameObject* BuildLoadingScreen(std::shared_ptr<uikit::Font> font) {
  engine::GameObject* screen = engine::GameObject::Create("LoadingScreen");
  screen->layer = kUiLayer;
  screen->SetActive(false);  // wired up before it wakes, as a loaded layout is
  screen->AddComponent<uikit::UIRoot>();

  engine::GameObject* eye = Child(screen, "Camera");
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 1;
  camera->nearClipPlane = -10;
  camera->farClipPlane = 10;
  // 1 << 5 = 32 selects the UI layer alone. An object made without Child, which assigns that
  // layer, would have to set it itself to be seen by this camera.
  camera->cullingMask = 1 << kUiLayer;
  eye->AddComponent<uikit::UICamera>();

  engine::GameObject* panel = Child(screen, "Panel");
  panel->AddComponent<uikit::UIPanel>();
  engine::GameObject* atlasObject = Child(screen, "Atlas");
  auto* atlas = atlasObject->AddComponent<uikit::UIAtlas>();
  atlas->SetTexture(AtlasTexture((2 + kFrames) * kCell));
  // Bar and track use the inner 6x6 pixels of their cells. The one-pixel border left around them
  // has the same colour, so filtering at a stretched sprite's edge does not pick up the
  // neighbouring cell.
  std::vector<uikit::UISpriteData> sprites{{.name = "bar", .x = 1, .y = 1, .width = 6, .height = 6},
                                           {.name = "track", .x = kCell + 1, .y = 1, .width = 6, .height = 6}};
  for (int f = 0; f < kFrames; ++f)
    sprites.push_back({.name = "run" + std::to_string(f + 1), .x = (2 + f) * kCell, .y = 0, .width = kCell,
                       .height = kCell});
  atlas->SetSprites(std::move(sprites));
  // Each sprite takes the atlas as a shared pointer, so the component's own ownership is shared
  // instead of a second owner being made from the raw pointer.
  const auto shared = std::dynamic_pointer_cast<uikit::UIAtlas>(atlas->shared_from_this());

  Sprite(panel, "Track", shared, "track", 0, 600, 24, {0, -200, 0});
  // Same place and size as the track but one depth higher, so the unfilled part of the bar lets
  // the track show.
  uikit::UISprite* bar = Sprite(panel, "Bar", shared, "bar", 1, 600, 24, {0, -200, 0});
  bar->SetType(uikit::UISprite::Type::Filled);
  bar->SetFillDirection(uikit::UISprite::FillDirection::Horizontal);
  uikit::UISprite* runner = Sprite(panel, "Runner", shared, "run1", 1, 48, 48, {-330, -200, 0});

  auto* loading = screen->AddComponent<TouchLoading>();
  loading->m_text = engine::Ref<uikit::UILabel>(Label(panel, "Cue", font, 2, {0, -160, 0}));
  loading->m_progress = engine::Ref<uikit::UISprite>(bar);
  loading->m_icon = engine::Ref<uikit::UISprite>(runner);
  loading->m_progress_text = engine::Ref<uikit::UILabel>(Label(panel, "Percent", font, 2, {340, -200, 0}));
  // Must come after the four references are set: Awake calls Set(0, ...), which stops at the first
  // missing widget, so an earlier activation would lose the opening cue and percentage.
  screen->SetActive(true);
  return screen;
}

}  // namespace Holmfast
