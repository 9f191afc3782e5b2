// Describes UIScrollView and UIDragScrollView to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/layout/UIScrollView.h"

namespace uikit {

void RegisterUIScrollView(engine::ClassRegistry& registry) {
  auto& scroll = registry.Class<UIScrollView, engine::Component>("UIScrollView");
  // The numbers of both enums follow the declared order in the header and must change with it.
  scroll.Enum("Movement", {{"Horizontal", 0}, {"Vertical", 1}, {"Unrestricted", 2}});
  scroll.Enum("DragEffect", {{"None", 0}, {"Momentum", 1}, {"MomentumAndSpring", 2}});
  scroll.Field("movement", &UIScrollView::movement);
  scroll.Field("dragEffect", &UIScrollView::dragEffect);
  scroll.Field("restrictWithinPanel", &UIScrollView::restrictWithinPanel);
  scroll.Field("dampenStrength", &UIScrollView::dampenStrength);
  scroll.Field("springStrength", &UIScrollView::springStrength);
  // Scripts can read the momentum and the pressed state; both are changed by presses, drags and
  // updates.
  scroll.Property("momentum", &UIScrollView::momentum);
  scroll.Property("isDragging", &UIScrollView::isDragging);
  scroll.Method("MoveRelative", &UIScrollView::MoveRelative);
  // A script can pass this result to MoveRelative to bring the content into place at once; neither
  // call stops a running momentum or spring.
  scroll.Method("ConstrainOffset", &UIScrollView::ConstrainOffset);

  // Each read searches the parents again and gives null when no view is found.
  registry.Class<UIDragScrollView, engine::Component>("UIDragScrollView")
      .Property("scrollView", &UIDragScrollView::scrollView);
}

}  // namespace uikit
