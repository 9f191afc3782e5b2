#include "debug/ProfilerGUI.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <string>

namespace Holmfast {
namespace {

ImVec2 TextSize(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size());
}

// The height and width a text needs inside a framed control.
ImVec2 FramedSize(std::string_view text) {
  ImVec2 pad = ImGui::GetStyle().FramePadding;
  ImVec2 size = TextSize(text);
  return {size.x + 2 * pad.x, size.y + 2 * pad.y};
}

std::string Id(std::string_view text) { return std::string(text); }

}  // namespace

GuiColor::GuiColor(ImVec4 color) {
  const ImGuiStyle& style = ImGui::GetStyle();
  auto tint = [&](ImGuiCol slot) {
    ImVec4 base = style.Colors[slot];
    ImGui::PushStyleColor(slot, ImVec4(base.x * color.x, base.y * color.y, base.z * color.z, base.w * color.w));
  };
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  tint(ImGuiCol_Button);
  tint(ImGuiCol_ButtonHovered);
  tint(ImGuiCol_ButtonActive);
}

GuiColor::~GuiColor() { ImGui::PopStyleColor(4); }

ImVec2 ProfilerGUI::ButtonSize(std::string_view text, bool autoWidth, bool autoHeight) {
  ImVec2 wh = FramedSize(text);
  if (autoWidth && autoHeight) return {ImGui::GetContentRegionAvail().x, 2 * wh.y};
  if (autoWidth) return wh;
  return {wh.x, autoHeight ? 2 * wh.y : wh.y};
}

bool ProfilerGUI::Button(std::string_view text, bool autoWidth, bool autoHeight) {
  return ImGui::Button(Id(text).c_str(), ButtonSize(text, autoWidth, autoHeight));
}

bool ProfilerGUI::Toggle(bool on, std::string_view text, bool autoWidth, bool autoHeight) {
  ImVec2 size = ButtonSize(text, autoWidth, autoHeight);
  // A toggle looks pressed while on.
  if (on) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyle().Colors[ImGuiCol_ButtonActive]);
  bool pressed = ImGui::Button(Id(text).c_str(), size);
  if (on) ImGui::PopStyleColor();
  return pressed ? !on : on;
}

void ProfilerGUI::Label(std::string_view text, bool autoWidth, bool autoHeight) {
  if (text.size() > MaxCalcLabelLen || (autoWidth && autoHeight)) {
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    return;
  }
  ImVec2 wh = TextSize(text);
  // Automatic width fixes the height to the text's, automatic height the
  // width; neither fixes both (a one-line text is as high either way).
  ImVec2 size(autoWidth ? ImGui::GetContentRegionAvail().x : wh.x, wh.y);
  ImVec2 min = ImGui::GetCursorScreenPos();
  ImRect box(min, ImVec2(min.x + size.x, min.y + size.y));
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(box, 0)) return;
  ImGui::RenderTextClipped(box.Min, box.Max, text.data(), text.data() + text.size(), nullptr, ImVec2(0, 0.5f), &box);
}

std::string ProfilerGUI::TextField(const std::string& id, std::string text, bool autoWidth, bool autoHeight) {
  ImVec2 wh = FramedSize(text.size() > MaxCalcLabelLen ? std::string_view(text).substr(0, MaxCalcLabelLen) : text);
  ImGui::SetNextItemWidth(autoWidth ? -1.0f : std::max(wh.x, 8 * ImGui::GetFontSize()));
  (void)autoHeight;  // one line: the height is the font's
  ImGui::InputText(("##" + id).c_str(), &text);
  return text;
}

std::string ProfilerGUI::TextArea(const std::string& id, std::string text, float height) {
  ImGui::InputTextMultiline(("##" + id).c_str(), &text, ImVec2(-1.0f, height > 0 ? height : -1.0f));
  return text;
}

void ProfilerGUI::BeginScrollView(const std::string& id, float height) {
  ImGui::BeginChild(id.c_str(), ImVec2(0, height), true, ImGuiWindowFlags_HorizontalScrollbar);
}

void ProfilerGUI::EndScrollView() { ImGui::EndChild(); }

GuiRect ProfilerGUI::Window(int id, const std::function<void()>& draw, std::string_view title, GuiRect rect,
                            float dragHeight) {
  // The console lays its windows out itself and scrolls inside its own
  // views: a window's own scroll bar would only cover its controls on a
  // small screen.
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 10));
  std::string name = "##window" + std::to_string(id);
  if (ImGui::Begin(name.c_str(), nullptr, flags)) {
    // The drag area lies under the title and the controls: they take the pointer first.
    ImVec2 origin = ImGui::GetWindowPos();
    ImGui::SetCursorScreenPos(origin);
    ImGui::InvisibleButton("##drag", ImVec2(std::min(rect.width, ImGui::GetWindowWidth()), std::max(dragHeight, 1.0f)));
    ImGui::SetItemAllowOverlap();
    if (ImGui::IsItemActive()) {
      ImVec2 delta = ImGui::GetIO().MouseDelta;
      rect.x += delta.x;
      rect.y += delta.y;
    }
    // The title centred at the top; the content starts right under it.
    ImVec2 titleSize = TextSize(title);
    ImGui::SetCursorScreenPos(ImVec2(origin.x + (rect.width - titleSize.x) / 2, origin.y + 2));
    ImGui::TextUnformatted(title.data(), title.data() + title.size());
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 10, origin.y + titleSize.y + 2));
    draw();
  }
  ImGui::End();
  ImGui::PopStyleVar();
  return rect;
}

}  // namespace Holmfast
