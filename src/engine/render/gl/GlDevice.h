#pragma once
// The graphics device over OpenGL 3.3 core or OpenGL ES 3.0, whichever the
// current context speaks: one code path for both, functions loaded by
// libepoxy. Shader bodies are shared; only the version line put before
// them differs.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GraphicsDevice.h"

namespace engine {

enum class GlApi : std::uint8_t { Desktop33, Es30 };

class GlDevice : public GraphicsDevice {
 public:
  // Needs the context current. `screenFramebuffer` is what render target 0
  // draws into: 0 for a window, an off-screen context's framebuffer otherwise.
  GlDevice(GlApi api, std::uint32_t screenFramebuffer, int screenWidth, int screenHeight);
  ~GlDevice() override;

  GlApi api() const { return api_; }
  // "#version 330 core" or "#version 300 es" with default precisions.
  static std::string VersionLine(GlApi api);

  TextureId CreateTexture(int width, int height, std::span<const std::uint8_t> rgba, FilterMode filter,
                          WrapMode wrap) override;
  void UpdateTexture(TextureId texture, std::span<const std::uint8_t> rgba) override;
  void DestroyTexture(TextureId texture) override;
  BufferId CreateBuffer(BufferKind kind) override;
  void UpdateBuffer(BufferId buffer, std::span<const std::uint8_t> bytes) override;
  void DestroyBuffer(BufferId buffer) override;
  ProgramId CreateProgram(std::string_view vertexBody, std::string_view fragmentBody, std::string& error) override;
  void DestroyProgram(ProgramId program) override;
  RenderTargetId CreateRenderTarget(TextureId colour, int width, int height, bool depth) override;
  void DestroyRenderTarget(RenderTargetId target) override;
  void SetRenderTarget(RenderTargetId target, int width, int height) override;
  void Clear(bool colour, bool depth, Color clearColour) override;
  void Draw(const DrawCall& call) override;
  void ReadPixels(int x, int y, int width, int height, std::span<std::uint8_t> out) override;

  // Waits until the GPU has finished everything asked so far.
  void Finish();

 private:
  struct ProgramUniform {
    std::string name;
    int location;
    bool sampler;
  };
  struct Texture {
    int width, height;
  };
  struct Target {
    std::uint32_t framebuffer;
    std::uint32_t depthBuffer;
  };

  void ApplyState(const DrawState& state);

  GlApi api_;
  std::uint32_t screenFramebuffer_;
  std::uint32_t vertexArray_ = 0;
  std::unordered_map<TextureId, Texture> textures_;
  std::unordered_map<BufferId, BufferKind> buffers_;
  std::unordered_map<ProgramId, std::vector<ProgramUniform>> programs_;
  std::unordered_map<RenderTargetId, Target> targets_;
  ProgramId currentProgram_ = 0;
  DrawState currentState_;
  bool stateKnown_ = false;
};

}  // namespace engine
