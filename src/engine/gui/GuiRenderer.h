#pragma once
// Draws the GUI frame over the game's frame with the OpenGL 3 back end of
// Dear ImGui, built for both OpenGL 3.3 core and OpenGL ES 3.0 (libepoxy
// gives it the functions of whichever context is current).
#include "engine/render/gl/GlDevice.h"

#include <string>

namespace engine {

// What the context says of itself, for diagnostics.
struct GraphicsFacts {
  std::string renderer, vendor, version;
};

class GuiRenderer {
 public:
  // Needs the device's context current.
  explicit GuiRenderer(GlDevice& device);
  ~GuiRenderer();
  GuiRenderer(const GuiRenderer&) = delete;
  GuiRenderer& operator=(const GuiRenderer&) = delete;

  // The GUI frame of this engine frame onto the screen; nothing when none was drawn.
  void Draw();

  // The last context a renderer was made on; empty before one.
  static const GraphicsFacts& graphicsFacts();

 private:
  GlDevice& device_;
  int fontGeneration_ = -1;
};

}  // namespace engine
