#include "engine/gui/GuiLayer.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/MappedFile.h"

namespace engine {
namespace {

// The keys text fields need, as ImGui's key map names them.
constexpr std::pair<ImGuiKey_, KeyCode> kEditKeys[] = {
    {ImGuiKey_Tab, KeyCode::Tab},           {ImGuiKey_LeftArrow, KeyCode::LeftArrow},
    {ImGuiKey_RightArrow, KeyCode::RightArrow}, {ImGuiKey_UpArrow, KeyCode::UpArrow},
    {ImGuiKey_DownArrow, KeyCode::DownArrow}, {ImGuiKey_Delete, KeyCode::Delete},
    {ImGuiKey_Backspace, KeyCode::Backspace}, {ImGuiKey_Enter, KeyCode::Return},
    {ImGuiKey_Escape, KeyCode::Escape},
};

}  // namespace

GuiLayer& GuiLayer::Instance() {
  static GuiLayer layer;
  return layer;
}

GuiLayer::GuiLayer() {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // windows are placed by their owners, nothing is saved
  io.LogFilename = nullptr;
  for (auto [key, code] : kEditKeys) io.KeyMap[key] = static_cast<int>(code);
}

GuiLayer::~GuiLayer() = default;

void GuiLayer::LayOutOnly() {
  layOutOnly_ = true;
  static const ImWchar kPrintableAscii[] = {0x20, 0x7e, 0};
  ImGui::SetCurrentContext(context_);
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (atlas.IsBuilt()) return;  // a frame has begun in the full font already
  atlas.Clear();
  ImFontConfig config;
  config.GlyphRanges = kPrintableAscii;
  config.OversampleH = 1;  // sharper glyphs are for drawing; their advances are the same
  atlas.AddFontDefault(&config);
}

void GuiLayer::FeedInput() {
  ImGuiIO& io = ImGui::GetIO();
  float height = static_cast<float>(Screen::height());
  io.DisplaySize = ImVec2(static_cast<float>(Screen::width()), height);
  io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1e-4f);
  // Input's positions have their origin at the bottom left; ImGui's at the top left.
  Vector3 pointer = Input::mousePosition();
  bool down = Input::GetMouseButton(0);
  if (Input::touchCount() > 0) {
    Touch touch = Input::GetTouch(0);
    pointer = touch.position;
    down = touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
  }
  io.MousePos = ImVec2(pointer.x, height - pointer.y);
  io.MouseDown[0] = down;
  io.MouseDown[1] = Input::GetMouseButton(1);
  io.KeyShift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  io.KeyCtrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  io.KeyAlt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
  for (auto [key, code] : kEditKeys) io.KeysDown[static_cast<int>(code)] = Input::GetKey(code);
  // Typed text: the printable keys pressed in this frame, letters shifted.
  for (int c = 32; c < 127; ++c) {
    if (!Input::GetKeyDown(static_cast<KeyCode>(c))) continue;
    io.AddInputCharacter(io.KeyShift && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
}

void GuiLayer::BeginFrame() {
  std::int64_t frame = Time::frameCount();
  if (open_ && frame_ == frame) return;
  ImGui::SetCurrentContext(context_);
  if (open_) ImGui::EndFrame();  // last frame's, never drawn
  ImGuiIO& io = ImGui::GetIO();
  if (pendingFont_ && !layOutOnly_) BuildFont();
  // The built-in font is added at the first frame, not with the layer: a run
  // that only lays out asks for a smaller one before that.
  if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
  if (!io.Fonts->IsBuilt()) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  FeedInput();
  ImGui::NewFrame();
  frame_ = frame;
  open_ = true;
}

ImDrawData* GuiLayer::EndFrame() {
  if (!open_ || frame_ != Time::frameCount()) return nullptr;
  ImGui::SetCurrentContext(context_);
  open_ = false;
  ImGui::Render();
  return ImGui::GetDrawData();
}

bool GuiLayer::wantsText() const {
  ImGui::SetCurrentContext(context_);
  return ImGui::GetIO().WantTextInput;
}

void GuiLayer::SetFont(const std::string& path, int faceIndex, float pixelSize, std::string_view glyphText) {
  pendingFont_ = std::make_unique<FontRequest>(FontRequest{path, faceIndex, pixelSize, std::string(glyphText)});
  fontSize_ = pixelSize;
}

// Between GUI frames: the atlas cannot change within one.
void GuiLayer::BuildFont() {
  const std::unique_ptr<FontRequest> request = std::move(pendingFont_);
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  fontFile_.reset();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(atlas.GetGlyphRangesDefault());
  builder.AddText(request->glyphText.data(), request->glyphText.data() + request->glyphText.size());
  ImVector<ImWchar> ranges;
  builder.BuildRanges(&ranges);
  ImFontConfig config;
  config.FontNo = request->faceIndex;
  config.SizePixels = request->pixelSize;
  ImFont* font = nullptr;
  if (!request->path.empty()) fontFile_ = MappedFile::Open(request->path);
  if (fontFile_ && !fontFile_->bytes().empty()) {
    // The atlas reads the mapped file in place, only the pages of its
    // glyphs: data it does not own it would copy whole, so it is handed over
    // as its own and then marked as not, which it then never frees.
    config.FontDataOwnedByAtlas = true;
    auto bytes = fontFile_->bytes();
    font = atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                      request->pixelSize, &config, ranges.Data);
    if (font) atlas.ConfigData.back().FontDataOwnedByAtlas = false;
  } else {
    Log::Warning("GUI font " + request->path + " cannot be read; the built-in font is used");
  }
  if (!font) atlas.AddFontDefault(&config);
  // Build now, while `ranges` lives: the atlas keeps a pointer to it only until then.
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  ++fontGeneration_;
}

}  // namespace engine
