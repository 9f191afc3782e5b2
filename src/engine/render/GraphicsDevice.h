#pragma once
// The device the renderer draws through: textures, buffers, shader programs
// and render targets by id, indexed triangle draws, pixel read-back. GlDevice
// draws with OpenGL; NullDevice records what it is asked, for tests that need
// no pixels. Every call is made on the main thread, with the device's context
// current.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RenderMath.h"

namespace engine {

// 0 is no resource; a render target of 0 is the screen.
using TextureId = std::uint32_t;
using BufferId = std::uint32_t;
using ProgramId = std::uint32_t;
using RenderTargetId = std::uint32_t;

// The one vertex layout of every mesh and sprite. Shaders read it as the
// attributes a_Position, a_TexCoord and a_Color.
struct Vertex {
  float x, y, z;
  float u, v;
  Color32 color;
};
static_assert(sizeof(Vertex) == 24);

// A vector's contents as the bytes a buffer or texture takes.
template <class T>
std::span<const std::uint8_t> BytesOf(const std::vector<T>& values) {
  return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size() * sizeof(T)};
}

enum class BufferKind : std::uint8_t { Vertices, Indices };  // indices are 32-bit
enum class FilterMode : std::uint8_t { Point, Bilinear };
enum class WrapMode : std::uint8_t { Clamp, Repeat };
enum class BlendMode : std::uint8_t { Off, Alpha, Additive, Premultiplied };

struct DrawState {
  BlendMode blend = BlendMode::Off;
  bool depthTest = true;
  bool depthWrite = true;
  friend bool operator==(const DrawState&, const DrawState&) = default;
};

enum class UniformType : std::uint8_t { Float, Vector4, Matrix4, Texture };

// A value for the uniform of that name; programs ignore names they lack.
struct Uniform {
  std::string_view name;
  UniformType type = UniformType::Float;
  float values[16] = {};
  TextureId texture = 0;
};

struct DrawCall {
  ProgramId program = 0;
  BufferId vertices = 0;
  BufferId indices = 0;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  std::span<const Uniform> uniforms;
  DrawState state;
};

class GraphicsDevice : public std::enable_shared_from_this<GraphicsDevice> {
 public:
  virtual ~GraphicsDevice() = default;

  // `rgba` holds width * height pixels, bottom row first, or is empty for
  // an image whose contents are drawn later (a render texture).
  virtual TextureId CreateTexture(int width, int height, std::span<const std::uint8_t> rgba, FilterMode filter,
                                  WrapMode wrap) = 0;
  virtual void UpdateTexture(TextureId texture, std::span<const std::uint8_t> rgba) = 0;
  virtual void DestroyTexture(TextureId texture) = 0;

  virtual BufferId CreateBuffer(BufferKind kind) = 0;
  // Replaces the buffer's whole contents.
  virtual void UpdateBuffer(BufferId buffer, std::span<const std::uint8_t> bytes) = 0;
  virtual void DestroyBuffer(BufferId buffer) = 0;

  // Bodies without a version line: the device puts its own first. Returns 0
  // with `error` set when they do not compile or link.
  virtual ProgramId CreateProgram(std::string_view vertexBody, std::string_view fragmentBody, std::string& error) = 0;
  virtual void DestroyProgram(ProgramId program) = 0;

  // Draws into `colour`, with a depth buffer when asked.
  virtual RenderTargetId CreateRenderTarget(TextureId colour, int width, int height, bool depth) = 0;
  virtual void DestroyRenderTarget(RenderTargetId target) = 0;

  // Where the following clears and draws go; the viewport covers all of it.
  virtual void SetRenderTarget(RenderTargetId target, int width, int height) = 0;
  virtual void Clear(bool colour, bool depth, Color clearColour) = 0;
  virtual void Draw(const DrawCall& call) = 0;
  // Pixels of the current target, RGBA, bottom row first.
  virtual void ReadPixels(int x, int y, int width, int height, std::span<std::uint8_t> out) = 0;

  // The size of the screen target (render target 0).
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }

 private:
  int screenWidth_ = 0, screenHeight_ = 0;
};

// A device resource that belongs to one CPU-side object (a texture, a mesh,
// a shader): freed with it, or with nothing if its device went first.
enum class ResourceKind : std::uint8_t { Texture, Buffer, Program, RenderTarget };

class DeviceResource {
 public:
  explicit DeviceResource(ResourceKind kind) : kind_(kind) {}
  ~DeviceResource() { Reset(); }
  DeviceResource(const DeviceResource&) = delete;
  DeviceResource& operator=(const DeviceResource&) = delete;

  // The id when it was made on `device`, else 0.
  std::uint32_t On(const GraphicsDevice& device) const {
    auto owner = device_.lock();
    return owner.get() == &device ? id_ : 0;
  }
  void Set(GraphicsDevice& device, std::uint32_t id);
  void Reset();

 private:
  ResourceKind kind_;
  std::weak_ptr<GraphicsDevice> device_;
  std::uint32_t id_ = 0;
};

// Records every call and keeps the bytes of buffers and textures, so that
// tests can read back what the renderer asked for.
class NullDevice : public GraphicsDevice {
 public:
  struct RecordedDraw {
    ProgramId program;
    BufferId vertices, indices;
    std::uint32_t firstIndex, indexCount;
    TextureId firstTexture;  // of the first texture uniform, 0 with none
    RenderTargetId target;
    DrawState state;
  };

  NullDevice(int screenWidth = 64, int screenHeight = 64) { SetScreenSize(screenWidth, screenHeight); }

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

  const std::vector<RecordedDraw>& draws() const { return draws_; }
  int clears() const { return clears_; }
  // Forgets the draws and clears so far (keeping the storage).
  void ClearRecord() {
    draws_.clear();
    clears_ = 0;
  }
  const std::vector<std::uint8_t>& bufferBytes(BufferId buffer) const { return buffers_.at(buffer - 1); }
  int liveTextures() const { return liveTextures_; }
  int liveBuffers() const { return liveBuffers_; }
  int livePrograms() const { return livePrograms_; }
  int textureUploads() const { return textureUploads_; }

 private:
  std::vector<RecordedDraw> draws_;
  std::vector<std::vector<std::uint8_t>> buffers_;
  RenderTargetId target_ = 0;
  std::uint32_t nextTexture_ = 1, nextProgram_ = 1, nextTarget_ = 1;
  int clears_ = 0, liveTextures_ = 0, liveBuffers_ = 0, livePrograms_ = 0, textureUploads_ = 0;
};

}  // namespace engine
