#pragma once
// Scene pieces the render tests share: a camera that sees x and y from -1
// to 1, quads of meshes, the 2x2 test image, materials of the built-in shaders.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace render_test {

// An orthographic camera at z = -10 looking along +z.
inline engine::Camera* AddCamera(const std::string& name, float depth = 0, int cullingMask = -1) {
  auto* object = engine::GameObject::Create(name);
  object->transform().localPosition = {0, 0, -10};
  auto* camera = object->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 1;
  camera->depth = depth;
  camera->cullingMask = cullingMask;
  return camera;
}

// A square of side 2 * halfSize around the origin of its object, texture
// coordinates 0 to 1.
inline std::shared_ptr<engine::Mesh> QuadMesh(float halfSize = 1) {
  auto mesh = std::make_shared<engine::Mesh>();
  const float s = halfSize;
  mesh->SetVertices({{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}});
  mesh->SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  return mesh;
}

inline engine::MeshRenderer* AddQuad(const std::string& name, std::shared_ptr<engine::Material> material,
                                     engine::Vector3 position = {}, float halfSize = 1, int layer = 0) {
  auto* object = engine::GameObject::Create(name);
  object->layer = layer;
  object->transform().localPosition = position;
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  renderer->mesh = QuadMesh(halfSize);
  renderer->SetSharedMaterial(std::move(material));
  return renderer;
}

// Rows from the top: red, green / blue, white at half alpha. Point sampled,
// so each pixel fills a quarter of what it is drawn on.
inline std::shared_ptr<engine::Texture2D> FourColours() {
  auto texture = std::make_shared<engine::Texture2D>(
      2, 2, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
  texture->filterMode = engine::FilterMode::Point;
  return texture;
}

// A 1x1 texture of one colour.
inline std::shared_ptr<engine::Texture2D> Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return std::make_shared<engine::Texture2D>(1, 1, std::vector<std::uint8_t>{r, g, b, a});
}

inline std::shared_ptr<engine::Material> MaterialOf(const std::string& shader,
                                                    std::shared_ptr<engine::Texture> texture = nullptr) {
  auto material = std::make_shared<engine::Material>(engine::Shader::Find(shader));
  if (texture) material->SetMainTexture(std::move(texture));
  return material;
}

}  // namespace render_test
