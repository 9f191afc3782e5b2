// The glTF import of the pack tool (engine::ImportGltf): any bytes, read as
// a .glb when they start like one and as a .gltf otherwise, give a model or
// nothing with the reason; an imported model's text reads back
// (engine::Model::Parse) and is written again the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/anim/Model.h"
#include "tools/pack/GltfImport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
  const std::string path = (fuzz::Scratch() / (binary ? "model.glb" : "model.gltf")).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto model = engine::ImportGltf(path, error);
  if (!model) {
    fuzz::Check(!error.empty(), "a refused file says why");
    return 0;
  }
  const std::string text = model->Write();
  auto again = engine::Model::Parse(text, error);
  fuzz::Check(again != nullptr, "the text of an imported model reads back");
  fuzz::Check(again->Write() == text, "a model read back writes the same text");
  return 0;
}
