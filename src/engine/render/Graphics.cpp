/*
 * Draws index buffers, full-screen blits and pixel read-backs on a device that is kept, with the
 * scratch uniforms and the quad, in the current ClientContext. A blit uploads the quad if the
 * device lacks it, selects the target and then draws, in that order, because the draw itself goes
 * to whatever target is current. Blits and read-backs leave their target selected, so code that
 * draws afterwards has to select its own.
 */
#include "engine/render/Graphics.h"
#include "engine/core/ClientContext.h"

#include <cstring>
#include <vector>

namespace engine {
namespace {

struct ClientDevice {
  std::shared_ptr<GraphicsDevice> value;
};

// Returned by reference, so that SetDevice can assign through it.
std::shared_ptr<GraphicsDevice>& Current() { return ClientContext::Current().Get<ClientDevice>().value; }

// Reused by every draw, so that drawing allocates nothing once it has grown.
struct ScratchUniforms {
  std::vector<Uniform> value;
};

// One vector serves all draws of a context, so its contents last only until the next DrawBuffers
// clears it.
std::vector<Uniform>& Scratch() { return ClientContext::Current().Get<ScratchUniforms>().value; }

// A quad over all of clip space, texture coordinates 0 to 1.
struct FullScreenQuad {
  DeviceResource vertices{ResourceKind::Buffer};
  DeviceResource indices{ResourceKind::Buffer};

  // Both buffers are made together, so checking the vertices is enough. On gives 0 for a device
  // other than the one they were made on, which makes a new device get its own upload.
  void Upload(GraphicsDevice& device) {
    if (vertices.On(device)) return;
    // Position x, y, z, then u, v. Corner (-1, -1) has texture coordinate (0, 0) and (1, 1) has
    // (1, 1), so the image is not flipped; the two triangles share the diagonal between those
    // corners.
    const std::vector<Vertex> corners = {
        {-1, -1, 0, 0, 0, {}}, {1, -1, 0, 1, 0, {}}, {1, 1, 0, 1, 1, {}}, {-1, 1, 0, 0, 1, {}}};
    const std::vector<std::uint32_t> triangles = {0, 1, 2, 0, 2, 3};
    vertices.Set(device, device.CreateBuffer(BufferKind::Vertices));
    indices.Set(device, device.CreateBuffer(BufferKind::Indices));
    device.UpdateBuffer(vertices.On(device), BytesOf(corners));
    device.UpdateBuffer(indices.On(device), BytesOf(triangles));
  }
};

struct ClientQuad {
  FullScreenQuad value;
};

FullScreenQuad& Quad() { return ClientContext::Current().Get<ClientQuad>().value; }

// Made at the first blit without a material and kept for the life of the process, shared by all
// contexts. Blit never sets a texture on it, but passes the source to the draw instead.
Material& CopyMaterial() {
  static Material copy(Shader::Find("Hidden/BlitCopy"));
  return copy;
}

void SetTarget(GraphicsDevice& device, const std::shared_ptr<RenderTexture>& target) {
  if (target)
    device.SetRenderTarget(target->DeviceTarget(device), target->width(), target->height());
  else
    device.SetRenderTarget(0, device.screenWidth(), device.screenHeight());
}

}  // namespace

void Graphics::SetDevice(std::shared_ptr<GraphicsDevice> device) { Current() = std::move(device); }
GraphicsDevice* Graphics::device() { return Current().get(); }

bool Graphics::DrawBuffers(GraphicsDevice& device, const Material& material, BufferId vertices, BufferId indices,
                           std::uint32_t first, std::uint32_t count, const Matrix4x4& mvp, Texture* mainTexture,
                           bool ignoreDepth) {
  Shader* shader = material.shader().get();
  // A missing shader counts like a program of 0: the method returns before anything is gathered or
  // drawn.
  ProgramId program = shader ? shader->Program(device) : 0;
  if (!program) return false;
  std::vector<Uniform>& uniforms = Scratch();
  uniforms.clear();
  // Filled in before AppendUniforms runs, because growing the vector would leave this reference
  // dangling.
  Uniform& matrix = uniforms.emplace_back();
  matrix.name = "u_MatrixMVP";
  matrix.type = UniformType::Matrix4;
  std::memcpy(matrix.values, mvp.m, sizeof mvp.m);
  material.AppendUniforms(device, uniforms);
  if (mainTexture) {
    TextureId id = mainTexture->DeviceTexture(device);
    Uniform* slot = nullptr;
    // Searched after the material's uniforms are in, so that the given texture replaces the
    // material's own for this draw without changing the material.
    for (Uniform& u : uniforms)
      if (u.name == "_MainTex") slot = &u;
    if (!slot) {
      slot = &uniforms.emplace_back();
      slot->name = "_MainTex";
      slot->type = UniformType::Texture;
    }
    slot->texture = id;
  }
  DrawCall call;
  call.program = program;
  call.vertices = vertices;
  call.indices = indices;
  call.firstIndex = first;
  call.indexCount = count;
  // The span points into the scratch vector, so it is taken once nothing more will be appended.
  call.uniforms = uniforms;
  call.state = shader->state();
  // Changes the call's copy of the state; the shader keeps its own.
  if (ignoreDepth) call.state.depthTest = call.state.depthWrite = false;
  device.Draw(call);
  return true;
}

void Graphics::Blit(GraphicsDevice& device, const std::shared_ptr<Texture>& source,
                    const std::shared_ptr<RenderTexture>& destination, Material* material) {
  Material& through = material ? *material : CopyMaterial();
  // This outlasts the blit: the material goes on holding the source as its main texture.
  if (material) material->SetMainTexture(source);
  FullScreenQuad& quad = Quad();
  quad.Upload(device);
  SetTarget(device, destination);
  // Six indices make the two triangles; the corners are already in clip space, hence the identity
  // matrix.
  DrawBuffers(device, through, quad.vertices.On(device), quad.indices.On(device), 0, 6, Matrix4x4::Identity(),
              source.get(), true);
}

void Graphics::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
                    Material* material) {
  if (GraphicsDevice* d = device()) Blit(*d, source, destination, material);
}

std::shared_ptr<Texture2D> Graphics::ReadPixels(GraphicsDevice& device, const std::shared_ptr<RenderTexture>& source) {
  SetTarget(device, source);
  const int width = source ? source->width() : device.screenWidth();
  const int height = source ? source->height() : device.screenHeight();
  // Four bytes per pixel, widened before multiplying so that large images don't overflow int.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * height), rgba(row * height);
  device.ReadPixels(0, 0, width, height, bottomUp);
  // The device gives the bottom row first. With a height of 3, rows 0, 1 and 2 of the image come
  // from rows 2, 1 and 0 read.
  for (int y = 0; y < height; ++y)
    std::memcpy(rgba.data() + y * row, bottomUp.data() + (height - 1 - y) * row, row);
  return std::make_shared<Texture2D>(width, height, std::move(rgba));
}

}  // namespace engine
