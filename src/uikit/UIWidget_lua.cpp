// Describes the widget base (UIWidget) to the class registry, for scripts and
// content; each widget class has its own registration beside it.
#include <vector>

#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIPanel.h"
#include "uikit/UIWidget.h"

namespace uikit {

void RegisterUIWidget(engine::ClassRegistry& registry) {
  // The toolkit's classes are global names to scripts, as toolkit names are.
  auto& widget = registry.Class<UIWidget, engine::Component>("UIWidget");
  // These numbers repeat the C++ enum's values, which pivotOffset splits into row and column, so
  // the two lists must change together.
  widget.Enum("Pivot", {{"TopLeft", 0}, {"Top", 1}, {"TopRight", 2}, {"Left", 3}, {"Center", 4}, {"Right", 5},
                        {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8}});
  widget.Property("depth", &UIWidget::depth, &UIWidget::SetDepth);
  widget.Property("alpha", &UIWidget::alpha, &UIWidget::SetAlpha);
  // Reading goes through the virtual color(), which a derived widget may override; writing sets
  // the widget's own colour.
  widget.Property("color", [](const UIWidget& w) { return w.color(); },
                  [](UIWidget& w, engine::Color c) { w.SetColor(c); });
  widget.Property("width", &UIWidget::width, &UIWidget::SetWidth);
  widget.Property("height", &UIWidget::height, &UIWidget::SetHeight);
  widget.Property("pivot", &UIWidget::pivot, &UIWidget::SetPivot);
  // Without a setter: the panel follows from the object's place in the hierarchy, and
  // ParentHasChanged looks for it again.
  widget.Property("panel", &UIWidget::panel);
  widget.Property("isDirty", &UIWidget::isDirty);
  // Corners clockwise from the bottom left.
  widget.Property("localCorners", [](const UIWidget& w) {
    // The fixed array is copied into a vector, so changing the result does not move the widget.
    auto c = w.localCorners();
    return std::vector<engine::Vector3>(c.begin(), c.end());
  });
  widget.Property("worldCorners", [](const UIWidget& w) {
    auto c = w.worldCorners();
    return std::vector<engine::Vector3>(c.begin(), c.end());
  });
  widget.Method("SetDimensions", &UIWidget::SetDimensions);
  widget.Method("MarkAsChanged", &UIWidget::MarkAsChanged);
  widget.Method("ParentHasChanged", &UIWidget::ParentHasChanged);
  widget.Method("SetAnchor", &UIWidget::SetAnchor);
  widget.Method("UpdateAnchors", &UIWidget::UpdateAnchors);
  // Each side of the anchors as three properties, so that templates carry them.
  struct Side {
    const char* name;
    UIWidget::Anchor UIWidget::*anchor;
  };
  for (const Side& side : {Side{"leftAnchor", &UIWidget::leftAnchor}, Side{"rightAnchor", &UIWidget::rightAnchor},
                           Side{"bottomAnchor", &UIWidget::bottomAnchor}, Side{"topAnchor", &UIWidget::topAnchor}}) {
    // Copied out of `side` because the accessors outlive the loop; a captured reference to `side`
    // would dangle.
    auto anchor = side.anchor;
    // Gives leftAnchorTarget, leftAnchorRelative and leftAnchorAbsolute, and so on. A write only
    // stores the value; UpdateAnchors applies it.
    widget.Property(std::string(side.name) + "Target", [anchor](const UIWidget& w) { return (w.*anchor).target.get(); },
                    [anchor](UIWidget& w, engine::GameObject* target) {
                      (w.*anchor).target = engine::Ref<engine::GameObject>(target);
                    });
    widget.Property(std::string(side.name) + "Relative", [anchor](const UIWidget& w) { return (w.*anchor).relative; },
                    [anchor](UIWidget& w, float v) { (w.*anchor).relative = v; });
    widget.Property(std::string(side.name) + "Absolute", [anchor](const UIWidget& w) { return (w.*anchor).absolute; },
                    [anchor](UIWidget& w, float v) { (w.*anchor).absolute = v; });
  }

}

}  // namespace uikit
