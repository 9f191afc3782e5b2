#pragma once
// The look of immediate-mode GUI windows: the colours of their background,
// text, buttons and text fields. A window drawn between Push() and Pop()
// wears them; the defaults are the GUI's own.
#include "engine/core/RenderMath.h"

namespace engine {

class GUISkin {
 public:
  Color window{0.06f, 0.06f, 0.06f, 0.94f};
  Color text{1, 1, 1, 1};
  Color button{0.26f, 0.59f, 0.98f, 0.40f};
  Color buttonHovered{0.26f, 0.59f, 0.98f, 1};
  Color buttonActive{0.06f, 0.53f, 0.98f, 1};
  Color field{0.16f, 0.29f, 0.48f, 0.54f};

  // Within a GUI frame.
  void Push() const;
  static void Pop();
};

}  // namespace engine
