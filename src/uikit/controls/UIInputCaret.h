#pragma once
// What a text field draws over its label: the selection, the input method's
// composition underlined, and the caret, as boxes of a solid texel of the
// label's font, so that they join the label's draw call. The field keeps it
// on an object of its own right below the label, at the label's place, so
// its boxes are in the label's space.
#include <memory>
#include <vector>

#include "engine/core/RenderMath.h"
#include "uikit/UIWidget.h"
#include "uikit/text/Font.h"

namespace uikit {

class UIInputCaret : public UIWidget {
 public:
  struct Box {
    engine::Vector2 min, max;
    engine::Color color;
    friend bool operator==(const Box&, const Box&) = default;
  };

  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(const std::shared_ptr<Font>& font) { SetAndMark(font_, font); }
  const std::vector<Box>& boxes() const { return boxes_; }
  // The same boxes again change nothing.
  void SetBoxes(const std::vector<Box>& boxes);

  void OnFill(UIGeometry& geometry) override;
  engine::Texture* mainTexture() const override { return font_ ? font_->texture() : nullptr; }

 private:
  std::shared_ptr<Font> font_;
  std::vector<Box> boxes_;
};

}  // namespace uikit
