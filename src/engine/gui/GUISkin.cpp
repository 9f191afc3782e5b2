#include "engine/gui/GUISkin.h"

#include <imgui.h>

namespace engine {
namespace {

constexpr int kColours = 6;

ImVec4 Im(Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

void GUISkin::Push() const {
  ImGui::PushStyleColor(ImGuiCol_WindowBg, Im(window));
  ImGui::PushStyleColor(ImGuiCol_Text, Im(text));
  ImGui::PushStyleColor(ImGuiCol_Button, Im(button));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Im(buttonHovered));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, Im(buttonActive));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, Im(field));
}

void GUISkin::Pop() { ImGui::PopStyleColor(kColours); }

}  // namespace engine
