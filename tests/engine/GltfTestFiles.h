#pragma once
// The glTF files the model import tests write: a writer of one binary buffer
// with its views and accessors, and a small skinned model that a test may
// spoil (an accessor's values, count or view; the document) before writing.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace gltf_test {

using nlohmann::json;

constexpr int kFloat = 5126, kUnsignedByte = 5121, kUnsignedShort = 5123, kUnsignedInt = 5125;

// Builds a glTF buffer with its views and accessors.
class GltfWriter {
 public:
  template <class T>
  int Accessor(const std::vector<T>& values, int componentType, const char* type, int count) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    const std::size_t offset = bytes_.size();
    const auto* raw = reinterpret_cast<const std::uint8_t*>(values.data());
    bytes_.insert(bytes_.end(), raw, raw + values.size() * sizeof(T));
    views_.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
    json accessor = {{"bufferView", views_.size() - 1}, {"componentType", componentType}, {"type", type}, {"count", count}};
    if (componentType == kFloat && std::string(type) == "SCALAR") {
      accessor["min"] = {*std::min_element(values.begin(), values.end())};
      accessor["max"] = {*std::max_element(values.begin(), values.end())};
    }
    accessors_.push_back(std::move(accessor));
    return static_cast<int>(accessors_.size() - 1);
  }
  json& AccessorAt(int index) { return accessors_[index]; }
  // New values of an accessor's own size in place of its old ones.
  template <class T>
  void Replace(int index, const std::vector<T>& values) {
    const json& view = views_[accessors_[index]["bufferView"].get<std::size_t>()];
    std::memcpy(bytes_.data() + view["byteOffset"].get<std::size_t>(), values.data(),
                std::min(values.size() * sizeof(T), view["byteLength"].get<std::size_t>()));
  }
  // Writes NAME.gltf and NAME.bin into `dir`; the path of the .gltf.
  std::string Write(const testing_support::TempDir& dir, const std::string& name, json doc) const {
    doc["asset"] = {{"version", "2.0"}};
    doc["buffers"] = {{{"uri", name + ".bin"}, {"byteLength", bytes_.size()}}};
    doc["bufferViews"] = views_;
    doc["accessors"] = accessors_;
    dir.Write(name + ".bin", std::string(bytes_.begin(), bytes_.end()));
    return dir.Write(name + ".gltf", doc.dump(2));
  }

 private:
  std::vector<std::uint8_t> bytes_;
  json views_ = json::array(), accessors_ = json::array();
};

// A triangle skinned to two bones, hips and spine below a root "Armature",
// with a clip moving spine along x (linear) and turning hips (step).
struct SkinnedTriangle {
  GltfWriter writer;
  int positions = writer.Accessor<float>({0, 0, 0, 1, 0, 0, 0, 2, 0}, kFloat, "VEC3", 3);
  int uv = writer.Accessor<float>({0, 0, 1, 0, 0, 0.25f}, kFloat, "VEC2", 3);
  int joints = writer.Accessor<std::uint8_t>({0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0}, kUnsignedByte, "VEC4", 3);
  int weights = writer.Accessor<float>({1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0}, kFloat, "VEC4", 3);
  int indices = writer.Accessor<std::uint16_t>({0, 1, 2}, kUnsignedShort, "SCALAR", 3);
  // The inverse bind matrices: hips at (1, 0, 0), spine at (1, 1, 0) when bound.
  int inverse = writer.Accessor<float>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1,   //
                                        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1},
                                       kFloat, "MAT4", 2);
  int times = writer.Accessor<float>({0, 1}, kFloat, "SCALAR", 2);
  int moves = writer.Accessor<float>({0, 1, 0, 2, 1, 0}, kFloat, "VEC3", 2);
  int turns = writer.Accessor<float>({0, 0, 0, 1, 0, 0.70710678f, 0, 0.70710678f}, kFloat, "VEC4", 2);
  json doc = {
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes",
       {{{"name", "Armature"}, {"children", {1, 3}}},
        {{"name", "hips"}, {"translation", {1, 0, 0}}, {"children", {2}}},
        {{"name", "spine"}, {"translation", {0, 1, 0}}},
        {{"name", "body"}, {"mesh", 0}, {"skin", 0}}}},
      {"meshes",
       {{{"name", "triangle"},
         {"primitives",
          {{{"attributes", {{"POSITION", positions}, {"TEXCOORD_0", uv}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
            {"indices", indices}}}}}}},
      {"skins", {{{"joints", {1, 2}}, {"inverseBindMatrices", inverse}, {"skeleton", 1}}}},
      {"animations",
       {{{"name", "wave"},
         {"samplers",
          {{{"input", times}, {"output", moves}, {"interpolation", "LINEAR"}},
           {{"input", times}, {"output", turns}, {"interpolation", "STEP"}}}},
         {"channels",
          {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}},
           {{"sampler", 1}, {"target", {{"node", 1}, {"path", "rotation"}}}}}}}}}};

  // NAME.gltf and NAME.bin in `dir`; the path of the .gltf.
  std::string Write(const testing_support::TempDir& dir, const std::string& name = "hero") const {
    return writer.Write(dir, name, doc);
  }
};

inline std::string WriteSkinnedTriangle(const testing_support::TempDir& dir) { return SkinnedTriangle().Write(dir); }

}  // namespace gltf_test
