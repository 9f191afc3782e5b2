#pragma once
// The engine's immediate-mode GUI: one Dear ImGui context for the process.
// A GUI frame begins at the first GUI call of an engine frame (components
// draw in their OnGUI pass) and ends when the display draws it over the
// game, or when the next one begins without a display (headless runs). The
// pointer, touches and keys come from Input, the size from Screen.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct ImDrawData;
struct ImGuiContext;

namespace engine {

class MappedFile;

class GuiLayer {
 public:
  static GuiLayer& Instance();

  // Main thread: begins the GUI frame of the current engine frame unless it
  // has begun; safe to call from every drawing component.
  void BeginFrame();
  // Ends the frame begun in the current engine frame and gives its draw
  // lists; nullptr when nothing was drawn in this engine frame.
  ImDrawData* EndFrame();

  // The font: face `faceIndex` of a TrueType file or collection at a pixel
  // size, with only the printable ASCII glyphs and those of `glyphText`
  // (a whole CJK font would be a large texture). ImGui's built-in font
  // when the file cannot be read. The file is mapped, not read, and its
  // glyphs rasterised when the next GUI frame begins.
  void SetFont(const std::string& path, int faceIndex, float pixelSize, std::string_view glyphText);
  // No display will ever draw the GUI frames (a run that draws nothing):
  // they are laid out in the built-in font, of its printable ASCII glyphs
  // alone, and no font file is read.
  void LayOutOnly();
  // A text field has the keyboard (in the last GUI frame).
  bool wantsText() const;
  float fontSize() const { return fontSize_; }
  // Counts font changes, so a renderer knows to upload the atlas again.
  int fontGeneration() const { return fontGeneration_; }

 private:
  GuiLayer();
  ~GuiLayer();
  void FeedInput();
  void BuildFont();

  struct FontRequest {
    std::string path;
    int faceIndex = 0;
    float pixelSize = 13;
    std::string glyphText;
  };

  ImGuiContext* context_ = nullptr;
  std::int64_t frame_ = -1;  // the engine frame of the open GUI frame
  bool open_ = false;
  float fontSize_ = 13;
  int fontGeneration_ = 0;
  bool layOutOnly_ = false;
  std::unique_ptr<FontRequest> pendingFont_;  // asked for, not built yet
  std::unique_ptr<MappedFile> fontFile_;      // the atlas's font data, while it uses it
};

}  // namespace engine
