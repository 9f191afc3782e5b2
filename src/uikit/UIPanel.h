#pragma once
// A panel draws the widgets on its object and below it (down to the next
// panel) as a few draw calls: widgets sorted by depth, then each run that
// shares material, texture and shader is one draw call. Panels are drawn
// by depth, and their draw calls get rising render queues, each panel
// starting at its startingRenderQueue or after the panel below, whichever
// is higher. A panel rebuilds a draw call only when one of its widgets
// changed (its look, or its transform relative to the panel); moving the
// panel itself rebuilds nothing. A clipping panel shows its widgets only
// within its clip region, softly faded at the edges or through a mask.
//
// The panel is a Renderer, each draw call one of its parts with a material
// of its own: so the render pipeline sorts the UI's draw calls by render
// queue together with the scene's renderers (an effect can draw between
// two widgets), cameras see the panel by its object's layer, and the
// panel's transform is the draw calls' model matrix.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/RenderMath.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "uikit/UIDrawCall.h"

namespace uikit {

class UIWidget;

class UIPanel : public engine::Renderer {
 public:
  enum class Clipping { None, SoftClip, TextureMask };

  // The nearest enabled panel on `from`'s object or above it.
  static UIPanel* Find(const engine::Transform& from);
  // Enabled panels, lowest depth first (ties in the order enabled).
  static const std::vector<UIPanel*>& list();
  // Brings every panel up to date (widgets, draw calls, render queues);
  // done once per frame after the updates, and by tests.
  static void UpdateAll();

  // Reading the depth captures realDepth, once.
  int depth() const {
    CaptureRealDepth();
    return depth_;
  }
  void SetDepth(int depth) { depth_ = depth; }
  // The depth the panel was authored with: taken the first time the depth
  // is read, if it is 9 or less then; -1 until then, and for ever when not.
  int realDepth() const { return realDepth_; }
  // Re-bases the panel's depth on `value`: realDepth * 100 + value, so that
  // panels authored at 0...9 keep their order above a base depth of a window.
  void SetAddDepth(int value);
  // Multiplies the alpha of every widget of the panel.
  float alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  int startingRenderQueue = engine::RenderQueue::Transparent;

  Clipping clipping() const { return clipping_; }
  void SetClipping(Clipping clipping);
  // The clip region in the panel's space: centre x, y, width, height.
  engine::Vector4 clipRange() const { return clipRange_; }
  void SetClipRange(engine::Vector4 range);
  // Added to the region's centre; scroll views move the panel one way and
  // the offset the other, so that the region stays where it is.
  engine::Vector2 clipOffset() const { return clipOffset_; }
  void SetClipOffset(engine::Vector2 offset);
  // The width of the fade at each edge of a soft clip, in local units.
  engine::Vector2 clipSoftness() const { return clipSoftness_; }
  void SetClipSoftness(engine::Vector2 softness);
  // The mask of TextureMask clipping: its alpha over the clip region.
  const std::shared_ptr<engine::Texture2D>& clipTexture() const { return clipTexture_; }
  void SetClipTexture(std::shared_ptr<engine::Texture2D> texture);
  // centre (with the offset), width, height.
  engine::Vector4 finalClipRegion() const;
  // Whether a point of the panel's space lies within the clip region (any
  // point does without clipping).
  bool IsVisible(engine::Vector3 local) const;

  const std::vector<UIWidget*>& widgets() const { return widgets_; }
  const std::vector<std::shared_ptr<UIDrawCall>>& drawCalls() const { return drawCalls_; }
  // How often a draw call of this panel was filled (built or refilled).
  std::int64_t drawCallFills() const { return fills_; }

  void Render(engine::RenderContext& context, int index) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  friend class UIWidget;
  void AddWidget(UIWidget* widget);
  void RemoveWidget(UIWidget* widget);
  // Fills changed widgets, then rebuilds or refills draw calls; `queue` is
  // the lowest render queue left to this panel, and comes back past its last.
  void Refresh(int& queue);
  void Rebuild();
  void ApplyClipping(engine::Material& material) const;
  std::shared_ptr<engine::Material> MaterialFor(const UIWidget& widget) const;

  // Decided at the first read only: a panel re-based below 10 from above
  // 9 must not take that depth as authored and sink a hundredfold next time.
  void CaptureRealDepth() const {
    if (depthRead_) return;
    depthRead_ = true;
    if (depth_ <= 9) realDepth_ = depth_;
  }

  int depth_ = 0;
  mutable int realDepth_ = -1;
  mutable bool depthRead_ = false;
  float alpha_ = 1;
  Clipping clipping_ = Clipping::None;
  engine::Vector4 clipRange_{0, 0, 300, 200};
  engine::Vector2 clipOffset_;
  engine::Vector2 clipSoftness_{4, 4};
  std::shared_ptr<engine::Texture2D> clipTexture_;

  std::vector<UIWidget*> widgets_;
  std::vector<std::shared_ptr<UIDrawCall>> drawCalls_;
  std::vector<UIDrawCall*> dirtyDrawCalls_;
  std::uint64_t nextOrder_ = 0;
  std::int64_t fills_ = 0;
  bool rebuild_ = true;
  bool clipChanged_ = true;
};

}  // namespace uikit
