/*
 * Turns the widgets of each panel into draw calls. LateUpdate of the lowest panel starts
 * UpdateAll, which refreshes the current client's enabled panels in depth order and hands the next
 * free render queue along. Refresh brings geometry and panel-space vertices up to date, then
 * either regroups all widgets through Rebuild or refills just the draw calls that were touched.
 * Several setters only raise rebuild_ or clipChanged_, so their effect waits for the next pass.
 * Panels and widgets are held as plain pointers, which OnEnable, OnDisable, AddWidget and
 * RemoveWidget must keep in step.
 */
#include "uikit/UIPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/Shader.h"
#include "uikit/UIShaders.h"
#include "uikit/UIWidget.h"

namespace uikit {
namespace {

// Kept per client context, so each client sorts and updates its own panels. OnEnable adds a
// pointer and OnDisable takes it out.
struct ClientPanels {
  std::vector<UIPanel*> value;
};

std::vector<UIPanel*>& Panels() { return engine::ClientContext::Current().Get<ClientPanels>().value; }

engine::Matrix4x4 LocalMatrix(const engine::Transform& t) {
  return engine::Matrix4x4::TRS(t.localPosition, t.localRotation, t.localScale);
}

// The widget's transform in the panel's space.
engine::Matrix4x4 ToPanel(const engine::Transform& widget, const engine::Transform& panel) {
  if (&widget == &panel) return {};
  engine::Matrix4x4 m = LocalMatrix(widget);
  // Each ancestor multiplies from the left, and the panel's own transform stays out, which is why
  // moving the panel leaves these matrices alone.
  for (const engine::Transform* t = widget.parent(); t && t != &panel; t = t->parent()) m = LocalMatrix(*t) * m;
  return m;
}

// Exact comparison on purpose: it asks whether anything was written since, not whether two values
// are close.
bool Same(const engine::Matrix4x4& a, const engine::Matrix4x4& b) { return std::equal(a.m, a.m + 16, b.m); }
bool Same(engine::Quaternion a, engine::Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Shared by all panels and never altered, since MaterialFor copies it.
const engine::Material& DefaultMaterial() {
  static const engine::Material material(engine::Shader::Find("Unlit/Transparent Colored"));
  return material;
}

}  // namespace

// Starts at the object itself and passes over disabled panels, so their widgets can go to one
// further up.
UIPanel* UIPanel::Find(const engine::Transform& from) {
  for (const engine::Transform* t = &from; t; t = t->parent())
    if (auto* panel = t->gameObject()->GetComponent<UIPanel>(); panel && panel->isActiveAndEnabled()) return panel;
  return nullptr;
}

const std::vector<UIPanel*>& UIPanel::list() {
  // By insertion, which is stable and allocates nothing: panels are few.
  std::vector<UIPanel*>& panels = Panels();
  // The strict > leaves equal depths in the order they were enabled: 5, 0, 5 becomes 0, 5, 5 with
  // the first 5 still ahead. The result is the live list, so enabling or disabling a panel while
  // walking it would disturb the walk.
  for (std::size_t i = 1; i < panels.size(); ++i)
    for (std::size_t j = i; j > 0 && panels[j - 1]->depth_ > panels[j]->depth_; --j) std::swap(panels[j - 1], panels[j]);
  return panels;
}

void UIPanel::UpdateAll() {
  int queue = 0;
  // With queues starting at 3000, a panel of three draw calls takes 3000 to 3002 and the next one
  // gets 3003 or higher.
  for (UIPanel* panel : list()) panel->Refresh(queue);
}

void UIPanel::LateUpdate() {
  // Every panel is called; the lowest one brings them all up to date, once.
  if (list().front() == this) UpdateAll();
}

void UIPanel::OnEnable() {
  Renderer::OnEnable();
  RegisterUIShaders();
  Panels().push_back(this);
  rebuild_ = true;
  std::vector<UIWidget*> below;
  // These widgets may belong to an outer panel until now; each one looks again for its nearest.
  gameObject()->GetComponentsInChildren<UIWidget>(below);
  for (UIWidget* widget : below) widget->ParentHasChanged();
}

void UIPanel::OnDisable() {
  Renderer::OnDisable();
  std::erase(Panels(), this);
  std::vector<UIWidget*> released;
  // Empties widgets_ before any widget is told, so none is still listed here when it joins another
  // panel.
  released.swap(widgets_);
  for (UIWidget* widget : released) {
    widget->panel_ = nullptr;
    widget->drawn_ = false;
    widget->drawCall_ = nullptr;
  }
  drawCalls_.clear();
  SetSharedMaterials({});
  // An outer panel takes them over.
  for (UIWidget* widget : released) widget->ParentHasChanged();
}

void UIPanel::AddWidget(UIWidget* widget) {
  widgets_.push_back(widget);
  widget->panel_ = this;
  widget->order_ = nextOrder_++;
  widget->drawn_ = false;
  widget->drawnAlpha_ = -1;  // its vertices are made for this panel anew
  rebuild_ = true;
}

// The grouping stays as it is until the next Rebuild, so the old draw call must stop notifying
// this widget at once.
void UIPanel::RemoveWidget(UIWidget* widget) {
  std::erase(widgets_, widget);
  if (widget->drawCall_) widget->drawCall_->StopNotifying(widget);
  widget->panel_ = nullptr;
  widget->drawn_ = false;
  widget->drawCall_ = nullptr;
  rebuild_ = true;
}

void UIPanel::SetAddDepth(int value) {
  // Must come first: otherwise a panel whose depth was never read would still have realDepth_ at
  // -1. Authored at 3, a value of 50 gives 350.
  CaptureRealDepth();
  const int depth = realDepth_ * 100 + value;
  if (depth != depth_) SetDepth(depth);
}

// NaN would pass through std::clamp and never equal drawnAlpha_, so the vertices would be remade
// on every pass.
void UIPanel::SetAlpha(float alpha) { alpha_ = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0f, 1.0f); }

void UIPanel::SetClipping(Clipping clipping) {
  if (clipping == clipping_) return;
  clipping_ = clipping;
  rebuild_ = true;  // another shader
}
// The clip values live in the materials alone, so changing them costs no refill of vertices.
void UIPanel::SetClipRange(engine::Vector4 range) {
  clipRange_ = range;
  clipChanged_ = true;
}
void UIPanel::SetClipOffset(engine::Vector2 offset) {
  clipOffset_ = offset;
  clipChanged_ = true;
}
void UIPanel::SetClipSoftness(engine::Vector2 softness) {
  clipSoftness_ = {std::max(softness.x, 0.0f), std::max(softness.y, 0.0f)};
  clipChanged_ = true;
}
void UIPanel::SetClipTexture(std::shared_ptr<engine::Texture2D> texture) {
  clipTexture_ = std::move(texture);
  clipChanged_ = true;
}

engine::Vector4 UIPanel::finalClipRegion() const {
  return {clipRange_.x + clipOffset_.x, clipRange_.y + clipOffset_.y, clipRange_.z, clipRange_.w};
}

// Edges count as inside, and softness is ignored: a 300 by 200 region centred on 0, 0 holds (150,
// 100) but not (151, 0).
bool UIPanel::IsVisible(engine::Vector3 local) const {
  if (clipping_ == Clipping::None) return true;
  const engine::Vector4 r = finalClipRegion();
  return std::abs(local.x - r.x) <= r.z / 2 && std::abs(local.y - r.y) <= r.w / 2;
}

void UIPanel::Refresh(int& queue) {
  for (UIWidget* w : widgets_) {
    // Done before dirty_ is read, so whatever this marks is filled in the same pass.
    if (w->leftAnchor.target || w->bottomAnchor.target) w->UpdateAnchors();
    // Only a changed widget can have changed its depth, texture or material (their setters mark it).
    const bool refill = w->dirty_;
    if (refill) {
      if (!w->fixedGeometry_) {
        w->geometry_.Clear();
        w->OnFill(w->geometry_);
      }
      w->dirty_ = false;
      // A widget without vertices or texture is in no draw call. Regrouping is needed when that
      // state flips, or when a drawn widget changes one of the values Rebuild sorts and groups by.
      const bool wanted = !w->geometry_.empty() && w->mainTexture();
      if (wanted != w->drawn_ || (wanted && (w->depth() != w->drawnDepth_ || w->mainTexture() != w->drawnTexture_ ||
                                             w->material() != w->drawnMaterial_ ||
                                             w->shader().get() != w->drawnShader_)))
        rebuild_ = true;
    }
    // Most widgets sit right below their panel: their own values tell whether they moved.
    const engine::Transform& t = w->transform();
    const bool direct = t.parent() == &transform();
    if (direct && !refill && w->drawnAlpha_ == alpha_ && t.localPosition == w->madeAtPosition_ &&
        t.localScale == w->madeAtScale_ && Same(t.localRotation, w->madeAtRotation_))
      continue;
    const engine::Matrix4x4 toPanel = ToPanel(t, transform());
    // Deeper widgets keep no values (NaN equals nothing): a group above them may have moved.
    w->madeAtPosition_ = direct ? t.localPosition : engine::Vector3{NAN, NAN, NAN};
    w->madeAtScale_ = t.localScale;
    w->madeAtRotation_ = t.localRotation;
    // Catches deeper widgets, which get past the quick test above even when nothing moved.
    if (!refill && Same(toPanel, w->toPanel_) && w->drawnAlpha_ == alpha_) continue;
    w->toPanel_ = toPanel;
    w->drawnAlpha_ = alpha_;
    const UIGeometry& g = w->geometry_;
    w->panelVertices_.clear();
    for (std::size_t i = 0; i < g.verts.size(); ++i) {
      const engine::Vector3 p = toPanel.MultiplyPoint(g.verts[i]);
      engine::Color32 c = g.cols[i];
      // Half alpha turns 255 into 127.5, rounded to 128. The geometry keeps the unscaled colour,
      // so repeated alpha changes do not add up.
      if (alpha_ < 1) c.a = static_cast<std::uint8_t>(std::lround(c.a * alpha_));
      w->panelVertices_.push_back({p.x, p.y, p.z, g.uvs[i].x, g.uvs[i].y, c});
    }
    // A widget not drawn yet has no draw call; the rebuild it asked for will fill it.
    if (w->drawn_ && std::find(dirtyDrawCalls_.begin(), dirtyDrawCalls_.end(), w->drawCall_) == dirtyDrawCalls_.end())
      dirtyDrawCalls_.push_back(w->drawCall_);
  }
  if (rebuild_) {
    Rebuild();
  } else {
    for (UIDrawCall* drawCall : dirtyDrawCalls_) drawCall->Fill();
    fills_ += static_cast<std::int64_t>(dirtyDrawCalls_.size());
  }
  // After a rebuild these pointers name discarded draw calls, so they are dropped unused.
  dirtyDrawCalls_.clear();
  // Has to follow Rebuild, which raises clipChanged_ for its new materials.
  if (clipChanged_) {
    for (auto& drawCall : drawCalls_) ApplyClipping(*drawCall->material());
    clipChanged_ = false;
  }
  const int start = std::max(startingRenderQueue, queue);
  for (std::size_t i = 0; i < drawCalls_.size(); ++i) {
    engine::Material& material = *drawCalls_[i]->material();
    if (material.renderQueue() != start + static_cast<int>(i)) material.SetRenderQueue(start + static_cast<int>(i));
  }
  queue = start + static_cast<int>(drawCalls_.size());
}

void UIPanel::Rebuild() {
  rebuild_ = false;
  clipChanged_ = true;  // new materials take the clip values
  std::vector<UIWidget*> sorted = widgets_;
  // std::sort is not stable, so order_ settles equal depths. It grows with each AddWidget, which
  // puts a widget that was added again after its equals.
  std::sort(sorted.begin(), sorted.end(), [](const UIWidget* a, const UIWidget* b) {
    return a->depth() != b->depth() ? a->depth() < b->depth() : a->order_ < b->order_;
  });
  drawCalls_.clear();
  const engine::Material* runMaterial = nullptr;
  const engine::Shader* runShader = nullptr;
  for (UIWidget* w : sorted) {
    w->drawn_ = false;
    w->drawCall_ = nullptr;
    // Recorded for undrawn widgets too, as the state Refresh compares with next time.
    w->drawnDepth_ = w->depth();
    w->drawnTexture_ = w->mainTexture();
    w->drawnMaterial_ = w->material();
    const std::shared_ptr<engine::Shader> shader = w->shader();
    w->drawnShader_ = shader.get();
    if (w->geometry_.empty() || !w->mainTexture()) continue;
    // Only neighbours in depth order can share a draw call. Textures A, B, A make three, because
    // joining the two A's would change what covers what.
    if (drawCalls_.empty() || drawCalls_.back()->texture() != w->mainTexture() || runMaterial != w->material() ||
        runShader != shader.get()) {
      drawCalls_.push_back(std::make_shared<UIDrawCall>(MaterialFor(*w), w->mainTexture()));
      runMaterial = w->material();
      runShader = shader.get();
    }
    drawCalls_.back()->Add(w);
  }
  std::vector<std::shared_ptr<engine::Material>> materials;
  for (auto& drawCall : drawCalls_) {
    drawCall->Fill();
    materials.push_back(drawCall->material());
  }
  fills_ += static_cast<std::int64_t>(drawCalls_.size());
  // One material per draw call in the same order, so a part's index also finds its entry in
  // drawCalls_.
  SetSharedMaterials(std::move(materials));
}

// Works on a copy, because the render queue and clip values differ per draw call and must not leak
// into the widget's own material. The clipping form is chosen last, so that it is derived from the
// shader the widget really uses.
std::shared_ptr<engine::Material> UIPanel::MaterialFor(const UIWidget& widget) const {
  const engine::Material& base = widget.material() ? *widget.material() : DefaultMaterial();
  auto material = std::make_shared<engine::Material>(base);
  if (auto shader = widget.shader()) material->SetShader(std::move(shader));
  if (clipping_ != Clipping::None)
    material->SetShader(ClippingShader(material->shader(), clipping_ == Clipping::TextureMask));
  return material;
}

void UIPanel::ApplyClipping(engine::Material& material) const {
  if (clipping_ == Clipping::None) return;
  const engine::Vector4 r = finalClipRegion();
  // The lower bound of half a unit keeps the inverses finite for an empty region.
  const float halfWidth = std::max(r.z / 2, 0.5f), halfHeight = std::max(r.w / 2, 0.5f);
  material.SetVector("_ClipRange", {r.x, r.y, 1 / halfWidth, 1 / halfHeight});
  // The fade's steepness: the half size over the softness; a hard edge without softness.
  const bool soft = clipping_ == Clipping::SoftClip;
  // For width 300 and softness 4 this is 150 / 4 = 37.5, so the fade reaches full alpha 4 units
  // inside the edge. The factor 4 of a hard edge does so within a quarter unit.
  const float sharpX = soft && clipSoftness_.x > 0 ? halfWidth / clipSoftness_.x : halfWidth * 4;
  const float sharpY = soft && clipSoftness_.y > 0 ? halfHeight / clipSoftness_.y : halfHeight * 4;
  material.SetVector("_ClipArgs", {sharpX, sharpY, 0, 0});
  if (clipping_ == Clipping::TextureMask) material.SetTexture("_ClipTex", clipTexture_);
}

void UIPanel::Render(engine::RenderContext& context, int index) {
  if (index >= static_cast<int>(drawCalls_.size())) return;
  UIDrawCall& drawCall = *drawCalls_[index];
  drawCall.NotifyRender();
  const engine::Transform& t = transform();
  // The vertices are already in the panel's space, so the panel's world transform alone places
  // them.
  drawCall.Draw(context, engine::Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale()));
}

}  // namespace uikit
