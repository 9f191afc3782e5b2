#pragma once
// A UI as a game sets one up: a root fitted to the 1280x720 screen (so UI
// units are screen pixels, the origin at the screen's centre), an
// orthographic camera with a UICamera on the UI layer, and a panel; atlases
// of plain textures; input injected frame by frame on the manual clock.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "support/EngineFixture.h"
#include "uikit/UIAtlas.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/UIPanel.h"
#include "uikit/UIRoot.h"
#include "uikit/UISprite.h"
#include "uikit/input/UICamera.h"
#include "uikit/input/UICollider.h"

namespace ui_test {

constexpr int kUiLayer = 5;

// Writes every event its object hears into a shared log, as "name:event".
struct EventLog : engine::Component, uikit::UIEventReceiver {
  std::vector<std::string>* log = nullptr;
  void Add(const std::string& event) { log->push_back(gameObject()->name() + ":" + event); }
  void OnPress(bool pressed) override { Add(pressed ? "press" : "release"); }
  void OnClick() override { Add("click"); }
  void OnDoubleClick() override { Add("double"); }
  void OnHover(bool over) override { Add(over ? "hover" : "unhover"); }
  void OnDragStart() override { Add("dragstart"); }
  void OnDrag(engine::Vector2) override { Add("drag"); }
  void OnDragEnd() override { Add("dragend"); }
  void OnDrop(engine::GameObject* dragged) override { Add("drop " + dragged->name()); }
};

class UiFixture : public testing_support::EngineFixture {
 protected:
  UiFixture() {
    root = engine::GameObject::Create("ui");
    root->layer = kUiLayer;
    uiRoot = root->AddComponent<uikit::UIRoot>();
    engine::GameObject* cameraObject = Child(root, "camera");
    camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 1;
    camera->nearClipPlane = -10;
    camera->farClipPlane = 10;
    camera->cullingMask = 1 << kUiLayer;
    uiCamera = cameraObject->AddComponent<uikit::UICamera>();
    panel = Child(root, "panel")->AddComponent<uikit::UIPanel>();
  }

  engine::GameObject* Child(engine::GameObject* parent, const std::string& name, engine::Vector3 position = {}) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->layer = kUiLayer;
    object->transform().SetParent(&parent->transform(), false);
    object->transform().localPosition = position;
    return object;
  }

  // An atlas of a plain texture of the given size, on an object of its own.
  std::shared_ptr<uikit::UIAtlas> Atlas(const std::string& name, std::vector<uikit::UISpriteData> sprites,
                                        int width = 64, int height = 64) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->AddComponent<uikit::UIAtlas>();
    auto atlas = std::dynamic_pointer_cast<uikit::UIAtlas>(object->components().back());
    atlas->SetTexture(std::make_shared<engine::Texture2D>(
        width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 255)));
    atlas->SetSprites(std::move(sprites));
    return atlas;
  }
  std::shared_ptr<uikit::UIAtlas> OneSpriteAtlas(const std::string& name) {
    return Atlas(name, {{.name = "box", .x = 0, .y = 0, .width = 16, .height = 16}});
  }

  // A sprite widget that takes the pointer (with a collider) and logs its events.
  uikit::UISprite* Button(engine::GameObject* parent, const std::string& name, int depth, engine::Vector3 position,
                          int width = 100, int height = 100) {
    engine::GameObject* object = Child(parent, name, position);
    auto* sprite = object->AddComponent<uikit::UISprite>();
    if (!atlas) atlas = OneSpriteAtlas("atlas");
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("box");
    sprite->SetDepth(depth);
    sprite->SetDimensions(width, height);
    object->AddComponent<uikit::UICollider>();
    object->AddComponent<EventLog>()->log = &events;
    return sprite;
  }

  // UI units (from the screen's centre) to screen pixels, for a root whose
  // units are the screen's pixels (1280x720, or a pixel test's frame).
  static engine::Vector3 ScreenAt(float x, float y) {
    return {x + engine::Screen::width() / 2.0f, y + engine::Screen::height() / 2.0f, 0};
  }

  void MouseTo(float x, float y) {
    engine::Input::Inject(engine::InputEvent::MouseMove(ScreenAt(x, y)));
    Frame();
  }
  void MouseButton(bool down, float x, float y) {
    engine::Input::Inject(engine::InputEvent::MouseButton(0, down, ScreenAt(x, y)));
    Frame();
  }
  void Click(float x, float y) {
    MouseButton(true, x, y);
    MouseButton(false, x, y);
  }
  // A touch down and up: no mouse left hovering.
  void Tap(float x, float y) {
    Touch(engine::InputEvent::Type::TouchDown, x, y);
    Touch(engine::InputEvent::Type::TouchUp, x, y);
  }
  void Touch(engine::InputEvent::Type type, float x, float y, int finger = 0) {
    engine::Input::Inject(engine::InputEvent::TouchEvent(type, finger, ScreenAt(x, y)));
    Frame();
  }
  // The events logged since the last call.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }

  engine::GameObject* root = nullptr;
  uikit::UIRoot* uiRoot = nullptr;
  engine::Camera* camera = nullptr;
  uikit::UICamera* uiCamera = nullptr;
  uikit::UIPanel* panel = nullptr;
  std::shared_ptr<uikit::UIAtlas> atlas;
  std::vector<std::string> events;
};

}  // namespace ui_test
