#pragma once
// Reads a glTF 2.0 file (.gltf with its buffers, or .glb) into a Model:
// the default scene's nodes, their triangle meshes (each primitive a
// sub-mesh) with skin weights, skeletons and bind poses, and the animation
// clips of translations, rotations and scales. glTF is right-handed with
// its texture origin at the top; the engine is left-handed with the origin
// at the bottom: x is mirrored, triangles turned, v flipped.
#include <memory>
#include <string>

#include "engine/anim/Model.h"

namespace engine {

// Nothing, with `error` saying why, for a file that cannot be read or uses
// what the engine cannot show (sparse accessors, non-triangle primitives).
std::unique_ptr<Model> ImportGltf(const std::string& path, std::string& error);

}  // namespace engine
