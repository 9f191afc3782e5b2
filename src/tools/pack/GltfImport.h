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

// Nothing, with `error` saying why, for a file that cannot be read, uses
// what the engine cannot show (sparse accessors, non-triangle primitives),
// or is damaged: an accessor shorter than the vertices it describes or
// longer than its bytes, a number that is not finite or no float can hold.
std::unique_ptr<Model> ImportGltf(const std::string& path, std::string& error);

}  // namespace engine
