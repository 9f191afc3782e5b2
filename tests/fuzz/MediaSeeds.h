#pragma once
// The seeds of the importers' and decoders' fuzz targets (gltf-import,
// model-text, wav, ogg, content, bitmap-font), written below `corpus` by
// holmfast-fuzz-seeds: glTF written with tinygltf, the engine's own model
// text and content written by its writers, small generated sounds.
#include <filesystem>

namespace fuzz {

void WriteMediaSeeds(const std::filesystem::path& corpus);

}  // namespace fuzz
