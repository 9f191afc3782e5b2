#include "engine/gui/GuiRenderer.h"

#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include "engine/gui/GuiLayer.h"

namespace engine {
namespace {

GraphicsFacts& Facts() {
  static GraphicsFacts facts;
  return facts;
}

std::string GlString(GLenum name) {
  auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

}  // namespace

const GraphicsFacts& GuiRenderer::graphicsFacts() { return Facts(); }

GuiRenderer::GuiRenderer(GlDevice& device) : device_(device) {
  GuiLayer::Instance();  // the context the back end attaches to
  Facts() = {GlString(GL_RENDERER), GlString(GL_VENDOR), GlString(GL_VERSION)};
  // The back end is built for OpenGL ES 3.0; its GLSL 1.30-style shaders,
  // under a 3.30 core header, serve the desktop context.
  ImGui_ImplOpenGL3_Init(device.api() == GlApi::Es30 ? "#version 300 es" : "#version 330 core");
}

GuiRenderer::~GuiRenderer() { ImGui_ImplOpenGL3_Shutdown(); }

void GuiRenderer::Draw() {
  ImDrawData* data = GuiLayer::Instance().EndFrame();
  if (!data || data->CmdListsCount == 0) return;
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  const ImTextureID laidOutWith = fonts.TexID;
  ImGui_ImplOpenGL3_NewFrame();  // makes the shaders and font texture the first time
  int generation = GuiLayer::Instance().fontGeneration();
  if (generation != fontGeneration_) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    fontGeneration_ = generation;
  }
  // This frame was laid out before the font texture was (re)made: point its
  // text at the new texture, or the first frame after a font change is blank.
  if (fonts.TexID != laidOutWith)
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (ImDrawCmd& command : data->CmdLists[i]->CmdBuffer)
        if (command.TextureId == laidOutWith) command.TextureId = fonts.TexID;
  device_.SetRenderTarget(0, device_.screenWidth(), device_.screenHeight());
  // The GUI is laid out in Screen's size; the framebuffer may differ.
  if (data->DisplaySize.x > 0 && data->DisplaySize.y > 0)
    data->FramebufferScale = ImVec2(device_.screenWidth() / data->DisplaySize.x, device_.screenHeight() / data->DisplaySize.y);
  // The back end restores the GL state it changes, so the device's own record stays true.
  ImGui_ImplOpenGL3_RenderDrawData(data);
}

}  // namespace engine
