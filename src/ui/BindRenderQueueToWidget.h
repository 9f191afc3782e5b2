#pragma once
// On an effect's root object: the renderers whose materials take the render
// queue of a UIInvisibleWidget's draw call, so that the effect draws between
// the widgets around the placeholder. Registered with the placeholder while
// enabled; the queue is written only when it changed.
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Object.h"
#include "engine/render/Renderer.h"
#include "ui/IBindToWidget.h"
#include "ui/UIInvisibleWidget.h"

namespace Holmfast {

class BindRenderQueueToWidget : public engine::Component, public IBindToWidget {
 public:
  engine::Ref<UIInvisibleWidget> BindTarget;
  // The queue last applied; 0: none yet (no draw call has queue 0).
  int RenderQueueReadOnly = 0;

  void ClearRendererList() { _rendererList.clear(); }
  void AddRendererList(engine::Renderer* renderer);
  const std::vector<engine::Ref<engine::Renderer>>& rendererList() const { return _rendererList; }

  bool RendererQueueIsChange() override;
  void ChangeRendererQueue() override;
  void BindEnable() override;
  void BindDisable() override;
  void CheckCopyMaterials() override;

 protected:
  void OnEnable() override { BindEnable(); }
  void OnDisable() override { BindDisable(); }
  void OnDestroy() override { BindDisable(); }

 private:
  std::vector<engine::Ref<engine::Renderer>> _rendererList;
  bool _isCopyed = false;
};

}  // namespace Holmfast
