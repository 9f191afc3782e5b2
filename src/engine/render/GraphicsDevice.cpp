/*
 * Frees device resources for the CPU-side objects that own them, and implements a device that
 * draws nothing but counts and records its calls. The recorded target is the one last selected, so
 * a draw is logged against the SetRenderTarget before it.
 */
#include "engine/render/GraphicsDevice.h"

#include <algorithm>

namespace engine {

// The old resource goes first, on the device that made it. The new device has to be owned by a
// shared_ptr; otherwise the weak reference is empty and On returns 0.
void DeviceResource::Set(GraphicsDevice& device, std::uint32_t id) {
  Reset();
  device_ = device.weak_from_this();
  id_ = id;
}

void DeviceResource::Reset() {
  auto device = device_.lock();
  if (device && id_) {
    switch (kind_) {
      case ResourceKind::Texture: device->DestroyTexture(id_); break;
      case ResourceKind::Buffer: device->DestroyBuffer(id_); break;
      case ResourceKind::Program: device->DestroyProgram(id_); break;
      case ResourceKind::RenderTarget: device->DestroyRenderTarget(id_); break;
    }
  }
  // Forgetting the id makes a second Reset, such as the destructor's, do nothing.
  device_.reset();
  id_ = 0;
}

TextureId NullDevice::CreateTexture(int, int, std::span<const std::uint8_t> rgba, FilterMode, WrapMode) {
  ++liveTextures_;
  if (!rgba.empty()) ++textureUploads_;
  return nextTexture_++;
}
void NullDevice::UpdateTexture(TextureId, std::span<const std::uint8_t>) { ++textureUploads_; }
void NullDevice::DestroyTexture(TextureId) { --liveTextures_; }

BufferId NullDevice::CreateBuffer(BufferKind) {
  ++liveBuffers_;
  buffers_.emplace_back();
  // Ids are the size after appending, so the first is 1 and buffer n sits at index n - 1.
  return static_cast<BufferId>(buffers_.size());
}
void NullDevice::UpdateBuffer(BufferId buffer, std::span<const std::uint8_t> bytes) {
  buffers_.at(buffer - 1).assign(bytes.begin(), bytes.end());
}
void NullDevice::DestroyBuffer(BufferId buffer) {
  --liveBuffers_;
  // The slot stays, emptied, so that other ids keep their index and none is reused.
  buffers_.at(buffer - 1).clear();
}

ProgramId NullDevice::CreateProgram(std::string_view, std::string_view, std::string&) {
  ++livePrograms_;
  return nextProgram_++;
}
void NullDevice::DestroyProgram(ProgramId) { --livePrograms_; }

RenderTargetId NullDevice::CreateRenderTarget(TextureId, int, int, bool) { return nextTarget_++; }
void NullDevice::DestroyRenderTarget(RenderTargetId) {}
void NullDevice::SetRenderTarget(RenderTargetId target, int, int) { target_ = target; }
void NullDevice::Clear(bool, bool, Color) { ++clears_; }

void NullDevice::Draw(const DrawCall& call) {
  auto texture = std::find_if(call.uniforms.begin(), call.uniforms.end(),
                              [](const Uniform& u) { return u.type == UniformType::Texture; });
  // Copies out what is kept, since the call's uniforms are only a span into the caller's storage.
  draws_.push_back({call.program, call.vertices, call.indices, call.firstIndex, call.indexCount,
                    texture == call.uniforms.end() ? 0 : texture->texture, target_, call.state});
}

void NullDevice::ReadPixels(int, int, int, int, std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
}

}  // namespace engine
