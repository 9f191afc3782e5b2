#pragma once
// The debug console's drawing operations over the engine's immediate-mode
// GUI, with the console's sizing rules. Each sizing operation takes the
// text and two flags, automatic width and automatic height; h is the height
// the text needs in the control's style and w its width.
#include <functional>
#include <string>
#include <string_view>

#include <imgui.h>

namespace Holmfast {

struct GuiRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const GuiRect&) const = default;
};

// Draws the controls in `color` while it lives (text and background tinted).
class GuiColor {
 public:
  explicit GuiColor(ImVec4 color);
  ~GuiColor();
  GuiColor(const GuiColor&) = delete;
  GuiColor& operator=(const GuiColor&) = delete;
};

class ProfilerGUI {
 public:
  // Labels longer than this are laid out plainly, without measuring.
  static constexpr std::size_t MaxCalcLabelLen = 1024;

  // Both automatic: height 2h, the layout's width; automatic width only:
  // w by h; fixed width: w wide, 2h high with automatic height, else h.
  static ImVec2 ButtonSize(std::string_view text, bool autoWidth, bool autoHeight);
  static bool Button(std::string_view text, bool autoWidth = false, bool autoHeight = true);
  // Returns the on state after a press flipped it.
  static bool Toggle(bool on, std::string_view text, bool autoWidth = false, bool autoHeight = true);
  static void Label(std::string_view text, bool autoWidth = true, bool autoHeight = true);
  static std::string TextField(const std::string& id, std::string text, bool autoWidth = false, bool autoHeight = false);
  // A text area `height` high; 0 fills the space left.
  static std::string TextArea(const std::string& id, std::string text, float height);
  static void BeginScrollView(const std::string& id, float height = 0);
  static void EndScrollView();
  // A window at `rect` whose content starts right under its title, with
  // margins of 10 left, right and bottom; the top `dragHeight` pixels drag
  // it. Returns the rectangle after dragging.
  static GuiRect Window(int id, const std::function<void()>& draw, std::string_view title, GuiRect rect,
                        float dragHeight);
};

}  // namespace Holmfast
