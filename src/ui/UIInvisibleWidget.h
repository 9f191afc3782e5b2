#pragma once
// A placeholder among the widgets of a panel that draws nothing yet owns a
// draw call: its texture is its own (and empty), so no other widget shares
// its draw call, and its four vertices lie on one line. Each time that draw
// call is about to render, the bound effects (IBindToWidget) take its render
// queue, so they draw over the widgets below it and under those above it.
// Created disabled; Show (normally through Util.BindEffectToWidget) starts
// it. While enabled it checks at the end of every frame whether it still
// shows, scaling its object to zero when it does not: an effect placed
// under the placeholder's object hides with it.
#include <functional>
#include <map>
#include <memory>

#include "engine/core/Routine.h"
#include "engine/reflect/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "uikit/UIPanel.h"
#include "uikit/UIWidget.h"

namespace Holmfast {

class IBindToWidget;

class UIInvisibleWidget : public uikit::UIWidget {
 public:
  // Bound renderers get their own material copies before their queue changes.
  bool IsCopyMaterials = false;
  // Hide when a corner of the widget leaves its clipping panel's region.
  bool IsTriggerHide = false;
  // Told every change of the rendering state.
  std::function<void(bool)> SetRenderingAction;

  void Show();
  void Hide();
  void SetRendering(bool rendering);
  bool rendering() const { return _bRendering; }
  // A component implementing IBindToWidget, under its instance id; a
  // present id keeps its child, and components without the interface are ignored.
  void AddChild(int id, engine::Component* child);
  void RemoveChild(int id);
  int childCount() const { return static_cast<int>(mBinds.size()); }

  engine::Texture* mainTexture() const override { return mTex.get(); }
  engine::Material* material() const override { return mMat.get(); }
  const std::shared_ptr<engine::Texture2D>& texture() const { return mTex; }
  const std::shared_ptr<engine::Material>& customMaterial() const { return mMat; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Child {
    engine::Ref<engine::Component> component;
    IBindToWidget* bind;
  };

  void OnDrawCallRender();
  engine::Routine CheckEveryFrame();
  void CheckVisibility();
  bool InsideClipPanel() const;

  std::shared_ptr<engine::Texture2D> mTex;
  std::shared_ptr<engine::Material> mMat;  // never set: the toolkit's default
  std::map<int, Child> mBinds;
  bool _bRendering = true;
  engine::Vector3 _originScale{1, 1, 1};
  float _scaleRate = 1;
  engine::Ref<uikit::UIPanel> _clipPanel;
  engine::RoutineId check_{};
};

}  // namespace Holmfast
