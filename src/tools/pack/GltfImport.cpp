/*
 * Reads a glTF file into the engine's Model, mirroring x on the way from glTF's right-handed
 * space. ImportGltf lets tinygltf parse the file and hands the result to Import, which lists the
 * nodes first, then reads meshes with their skins, then animations; the later passes need the node
 * mapping of the first. Vertex, index and key data go through Locate, which checks an accessor's
 * bounds before ReadFloats or ReadIndices allocates or touches its bytes. Refusals are thrown as
 * ImportError, and ImportGltf turns them into its error text and a null result.
 */
#include "tools/pack/GltfImport.h"

#include <tiny_gltf.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationJson.h"
#include "engine/core/ByteOrder.h"
#include "engine/reflect/CheckedNumber.h"

namespace engine {
namespace {

// Not derived from std::exception: ImportGltf catches it by this type, so the helpers must only
// run beneath it.
struct ImportError {
  std::string what;
};

std::string Elements(std::size_t n) { return std::to_string(n) + (n == 1 ? " element" : " elements"); }

// How many elements a read takes from an accessor: all it holds (which its
// bytes bound), or exactly / at least `count` (then the first `count`).
struct Wanted {
  // Empty means every element the accessor holds.
  std::optional<std::size_t> count;
  bool atLeast = false;
};

// An accessor's elements in its buffer, each bound checked before anything
// is allocated for them; `first` is nullptr for an accessor without a buffer
// view, whose elements are all zero.
struct Located {
  const tinygltf::Accessor* accessor;
  std::string name;  // "accessor 3 (TEXCOORD_0 of mesh 'cape')", for refusals
  const unsigned char* first = nullptr;
  // `stride` is the distance in bytes between element starts. `count` is what the caller will
  // read, which can be less than the accessor holds when Wanted is atLeast.
  std::size_t stride = 0, count = 0;
  int componentSize = 0;
};

Located Locate(const tinygltf::Model& gltf, int index, const std::string& role, int components, Wanted wanted) {
  if (index < 0 || static_cast<std::size_t>(index) >= gltf.accessors.size())
    throw ImportError{role + ": there is no accessor " + std::to_string(index)};
  const tinygltf::Accessor& accessor = gltf.accessors[index];
  Located at{&accessor, "accessor " + std::to_string(index) + " (" + role + ")"};
  if (accessor.sparse.isSparse) throw ImportError{at.name + ": sparse accessors are not supported"};
  at.componentSize = tinygltf::GetComponentSizeInBytes(accessor.componentType);
  const int perElement = tinygltf::GetNumComponentsInType(accessor.type);
  // tinygltf answers an unknown type with a negative number, which would turn into a huge size in
  // the unsigned arithmetic below.
  if (at.componentSize <= 0 || perElement <= 0) throw ImportError{at.name + ": an unknown type"};
  if (perElement != components)
    throw ImportError{at.name + ": " + std::to_string(components) + " components an element expected, not " +
                      std::to_string(perElement)};
  if (wanted.count && (wanted.atLeast ? accessor.count < *wanted.count : accessor.count != *wanted.count))
    throw ImportError{at.name + ": " + Elements(accessor.count) + ", but " + (wanted.atLeast ? "at least " : "") +
                      std::to_string(*wanted.count) + " needed"};
  at.count = wanted.count.value_or(accessor.count);
  if (accessor.bufferView < 0) {
    // All zeros, as glTF says; only where another accessor's bytes bound the count.
    if (!wanted.count) throw ImportError{at.name + ": no buffer view holds its elements"};
    // `first` stays null here, and ReadFloats then returns its zeros. ReadIndices asks for no
    // count, so it is refused above and never meets a null `first`.
    return at;
  }
  if (static_cast<std::size_t>(accessor.bufferView) >= gltf.bufferViews.size())
    throw ImportError{at.name + ": there is no buffer view " + std::to_string(accessor.bufferView)};
  const tinygltf::BufferView& view = gltf.bufferViews[accessor.bufferView];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= gltf.buffers.size())
    throw ImportError{at.name + ": its buffer view names no buffer"};
  const std::vector<unsigned char>& buffer = gltf.buffers[view.buffer].data;
  // The offset is compared first so that the subtraction cannot wrap; adding offset and length
  // could overflow on a hostile-sized file.
  if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
    throw ImportError{at.name + ": its buffer view reaches past its buffer"};
  const std::size_t elementSize = static_cast<std::size_t>(at.componentSize) * perElement;
  // A byteStride of 0 means tightly packed elements. The check below divides instead of
  // multiplying, so a huge count cannot overflow it. With a view of 40 bytes, offset 4 and
  // elements of 12, (40 - 4 - 12) / 12 = 2: three elements fit, a fourth is refused. It covers all
  // the accessor's elements, even when fewer are wanted.
  at.stride = view.byteStride ? view.byteStride : elementSize;
  // The last element ends within the view: offset + stride * (count - 1) + size <= length.
  if (accessor.count > 0 && (accessor.byteOffset > view.byteLength || elementSize > view.byteLength - accessor.byteOffset ||
                             (accessor.count - 1) > (view.byteLength - accessor.byteOffset - elementSize) / at.stride))
    throw ImportError{at.name + ": its " + Elements(accessor.count) + " reach past its buffer view"};
  at.first = buffer.data() + view.byteOffset + accessor.byteOffset;
  return at;
}

// Every element wanted of an accessor as floats, `components` an element;
// normalised integers are read as glTF defines them. A float that is not
// finite is refused: the model text could not hold it.
std::vector<float> ReadFloats(const tinygltf::Model& gltf, int accessorIndex, const std::string& role, int components,
                              Wanted wanted = {}) {
  const Located at = Locate(gltf, accessorIndex, role, components, wanted);
  // Starts as zeros, which is already the answer for an accessor without a buffer view. The size
  // is bounded because Locate has passed.
  std::vector<float> out(at.count * components, 0.f);
  if (!at.first) return out;
  const tinygltf::Accessor& accessor = *at.accessor;
  for (std::size_t i = 0; i < at.count; ++i) {
    const unsigned char* element = at.first + at.stride * i;
    for (int c = 0; c < components; ++c) {
      const unsigned char* p = element + c * at.componentSize;
      float value = 0;
      switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
          value = std::bit_cast<float>(LoadLittle<std::uint32_t>(p));
          if (!std::isfinite(value))
            throw ImportError{at.name + ": element " + std::to_string(i) + " is not a finite number"};
          break;
        // A normalised byte maps 0 to 255 onto 0 to 1, so 51 reads as 0.2; without the flag it
        // stays 51, as joint numbers need. Signed types fall to the default and are refused.
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = *p / (accessor.normalized ? 255.f : 1.f); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
          value = LoadLittle<std::uint16_t>(p) / (accessor.normalized ? 65535.f : 1.f);
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: value = static_cast<float>(LoadLittle<std::uint32_t>(p)); break;
        default: throw ImportError{at.name + ": an unsupported component type"};
      }
      out[i * components + c] = value;
    }
  }
  return out;
}

// Indices stay integers instead of going through ReadFloats, since a float holds whole numbers
// exactly only up to 16777216.
std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& gltf, int accessorIndex, const std::string& role) {
  const Located at = Locate(gltf, accessorIndex, role, 1, {});
  std::vector<std::uint32_t> out(at.count);
  for (std::size_t i = 0; i < at.count; ++i) {
    const unsigned char* p = at.first + at.stride * i;
    switch (at.accessor->componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: out[i] = LoadLittle<std::uint16_t>(p); break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: out[i] = LoadLittle<std::uint32_t>(p); break;
      default: throw ImportError{at.name + ": indices of an unsupported type"};
    }
  }
  return out;
}

// Mirroring x: a matrix M becomes S M S with S = diag(-1, 1, 1, 1).
Matrix4x4 Mirrored(const double* columnMajor) {
  // An element changes sign when exactly one of its row and column is 0; the corner element is
  // negated twice and so stays. A translation of (5, 2, 3) in the last column becomes (-5, 2, 3).
  Matrix4x4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(columnMajor[i]);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      if ((row == 0) != (column == 0)) m.at(row, column) = -m.at(row, column);
  return m;
}
Vector3 MirroredPoint(Vector3 p) { return {-p.x, p.y, p.z}; }
// The same mirroring as Mirrored does on a rotation matrix: a turn about x keeps its sense, turns
// about y and z reverse. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0,
// 0.707).
Quaternion MirroredRotation(Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }

Quaternion RotationOf(const float r[3][3]) {
  // r[row][column], orthonormal.
  Quaternion q;
  // Each branch takes the square root for a component that is large in its case and divides the
  // others by it, so `s` stays well away from zero. The identity has trace 3, giving s = 4 and w =
  // 1. A half turn about x has the diagonal (1, -1, -1) and trace -1; the second branch gives s =
  // 4 and the quaternion (1, 0, 0, 0).
  const float trace = r[0][0] + r[1][1] + r[2][2];
  if (trace > 0) {
    const float s = std::sqrt(trace + 1) * 2;
    q = {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, s / 4};
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    const float s = std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]) * 2;
    q = {s / 4, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
  } else if (r[1][1] > r[2][2]) {
    const float s = std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]) * 2;
    q = {(r[0][1] + r[1][0]) / s, s / 4, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
  } else {
    const float s = std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]) * 2;
    q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, s / 4, (r[1][0] - r[0][1]) / s};
  }
  return q;
}

// A number of the file's JSON as a float.
float FloatOf(double value, const std::string& where) {
  // tinygltf keeps JSON numbers as doubles; one that float cannot represent in range is refused
  // with the place it came from.
  if (auto f = CheckedNumber<float>(value)) return *f;
  throw ImportError{where + ": " + OutOfRange<float>(ShortestText(value))};
}

// A node's local transform in the engine's space.
void ReadTransform(const tinygltf::Node& n, ModelNode& node, const std::string& where) {
  // Writes as many floats as `values` has, so the callers check the size against their array
  // first.
  auto floats = [&](const std::vector<double>& values, const char* what, float* out) {
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = FloatOf(values[i], where + " " + what);
  };
  // A matrix takes the place of the separate translation, rotation and scale, which are not looked
  // at when it is there.
  if (n.matrix.size() == 16) {
    double checked[16];
    for (int i = 0; i < 16; ++i) checked[i] = FloatOf(n.matrix[i], where + " matrix");
    const Matrix4x4 m = Mirrored(checked);
    // The last column is already mirrored, so MirroredPoint must not be applied again.
    node.position = {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    float r[3][3];
    float scale[3];
    for (int c = 0; c < 3; ++c) {
      // The scale is the length of each column and dividing by it leaves the rotation: a column
      // (0, 3, 4) gives scale 5 and (0, 0.6, 0.8). A column of length 0 stays zero instead of
      // dividing by zero.
      scale[c] = std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
      for (int row = 0; row < 3; ++row) r[row][c] = scale[c] > 0 ? m.at(row, c) / scale[c] : 0;
    }
    node.scale = {scale[0], scale[1], scale[2]};
    node.rotation = RotationOf(r);
    const Quaternion& q = node.rotation;
    // Elements that each fit a float can still overflow when squared: 1e20 squared is past the
    // float range and makes the scale infinite.
    for (float f : {scale[0], scale[1], scale[2], q.x, q.y, q.z, q.w})
      if (!std::isfinite(f)) throw ImportError{where + " matrix: its scale or rotation is out of range for float"};
    return;
  }
  // A part the node does not give leaves the ModelNode's own default in place.
  float t[3], r[4], sc[3];
  if (n.translation.size() == 3) {
    floats(n.translation, "translation", t);
    node.position = MirroredPoint({t[0], t[1], t[2]});
  }
  if (n.rotation.size() == 4) {
    floats(n.rotation, "rotation", r);
    node.rotation = MirroredRotation({r[0], r[1], r[2], r[3]});
  }
  if (n.scale.size() == 3) {
    floats(n.scale, "scale", sc);
    // Scale needs no mirroring: on a diagonal matrix the two sign changes cancel out.
    node.scale = {sc[0], sc[1], sc[2]};
  }
}

// Joins the primitives into one vertex list and makes each of them a sub-mesh, in file order. UVs
// and weights grow in step with the positions even where a primitive has none, so one vertex
// number fits all three lists.
std::shared_ptr<Mesh> ReadMesh(const tinygltf::Model& gltf, const tinygltf::Mesh& m) {
  std::vector<Vector3> positions;
  std::vector<Vector2> uv;
  std::vector<BoneWeight> weights;
  std::vector<std::vector<std::uint32_t>> subMeshes;
  bool anyUv = false, anyWeights = false;
  const std::string mesh = "mesh '" + m.name + "'";
  for (const auto& primitive : m.primitives) {
    // -1 is tinygltf's value for a mode that was not set, and glTF's default mode is triangles.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1)
      throw ImportError{mesh + ": only triangle primitives are supported"};
    auto attribute = [&](const char* name) {
      auto found = primitive.attributes.find(name);
      return found == primitive.attributes.end() ? -1 : found->second;
    };
    auto role = [&](const char* name) { return std::string(name) + " of " + mesh; };
    if (attribute("POSITION") < 0) throw ImportError{mesh + ": a primitive without positions"};
    // Where this primitive's vertices start in the joined list; it must be taken before they are
    // appended.
    const std::uint32_t first = static_cast<std::uint32_t>(positions.size());
    const auto p = ReadFloats(gltf, attribute("POSITION"), role("POSITION"), 3);
    const std::size_t count = p.size() / 3;
    // The other attributes have one element a vertex, as glTF requires.
    const Wanted perVertex{count};
    for (std::size_t v = 0; v < count; ++v) positions.push_back(MirroredPoint({p[3 * v], p[3 * v + 1], p[3 * v + 2]}));
    uv.resize(positions.size());
    if (attribute("TEXCOORD_0") >= 0) {
      anyUv = true;
      const auto t = ReadFloats(gltf, attribute("TEXCOORD_0"), role("TEXCOORD_0"), 2, perVertex);
      // Turns v over, since glTF counts it from the top of the image: 0.25 becomes 0.75.
      for (std::size_t v = 0; v < count; ++v) uv[first + v] = {t[2 * v], 1 - t[2 * v + 1]};
    }
    weights.resize(positions.size());
    // Joints without weights, or weights without joints, are ignored, and the vertices keep
    // default weights.
    if (attribute("JOINTS_0") >= 0 && attribute("WEIGHTS_0") >= 0) {
      anyWeights = true;
      const auto j = ReadFloats(gltf, attribute("JOINTS_0"), role("JOINTS_0"), 4, perVertex);
      // ReadFloats would take wider types too. Bytes and shorts go through float exactly, so the
      // cast back to int below loses nothing.
      const int type = gltf.accessors[attribute("JOINTS_0")].componentType;
      if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
        throw ImportError{role("JOINTS_0") + ": joints are unsigned bytes or shorts"};
      const auto w = ReadFloats(gltf, attribute("WEIGHTS_0"), role("WEIGHTS_0"), 4, perVertex);
      for (std::size_t v = 0; v < count; ++v)
        for (int k = 0; k < 4; ++k) {
          weights[first + v].boneIndex[k] = static_cast<int>(j[4 * v + k]);
          weights[first + v].weight[k] = w[4 * v + k];
        }
    }
    std::vector<std::uint32_t> indices;
    if (primitive.indices >= 0) {
      indices = ReadIndices(gltf, primitive.indices, role("indices"));
    } else {
      // Without indices the vertices form triangles in the order they are stored.
      indices.resize(count);
      for (std::size_t v = 0; v < count; ++v) indices[v] = static_cast<std::uint32_t>(v);
    }
    if (indices.size() % 3) throw ImportError{mesh + ": a triangle list of a count not divisible by 3"};
    for (auto& i : indices) {
      // Compared with this primitive's own count before the shift, so an index cannot reach into
      // another primitive's vertices. With first = 4 and count = 3, index 2 becomes 6 and index 3
      // is refused.
      if (i >= count) throw ImportError{mesh + ": an index past the vertices"};
      i += first;
    }
    // Mirroring reverses the winding of every triangle; swapping two corners, (0, 1, 2) to (0, 2,
    // 1), keeps the front faces in front.
    for (std::size_t t = 0; t < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);  // mirrored
    subMeshes.push_back(std::move(indices));
  }
  auto out = std::make_shared<Mesh>();
  out->SetVertices(std::move(positions));
  // Set only if some primitive had UVs; vertices of the other primitives then keep the default
  // value.
  if (anyUv) out->SetUV(std::move(uv));
  if (anyWeights) out->SetBoneWeights(std::move(weights));
  for (std::size_t s = 0; s < subMeshes.size(); ++s) out->SetTriangles(std::move(subMeshes[s]), static_cast<int>(s));
  return out;
}

// The clip in the engine's text form (docs/rendering.md).
nlohmann::json ReadClip(const tinygltf::Model& gltf, const tinygltf::Animation& a, const std::string& name,
                        const Model& model, const std::vector<int>& nodeOf) {
  // Each animated component becomes a curve of its own, so a translation channel gives three and a
  // rotation four. Import parses the result back into a clip.
  nlohmann::json curves = nlohmann::json::array();
  float length = 0;
  for (const auto& channel : a.channels) {
    if (channel.target_node < 0 || nodeOf.at(channel.target_node) < 0) continue;  // not in the scene
    // Mirroring x negates a position's x and a rotation's y and z.
    struct Target {
      const char* property;
      int components;
      // The factor for each component, applied to values and tangents alike; the unused fourth
      // entry of a three-part target is never read.
      std::array<float, 4> sign;
    };
    Target target;
    if (channel.target_path == "translation") target = {"localPosition", 3, {-1, 1, 1, 1}};
    else if (channel.target_path == "rotation") target = {"localRotation", 4, {1, -1, -1, 1}};
    else if (channel.target_path == "scale") target = {"localScale", 3, {1, 1, 1, 1}};
    else continue;  // morph weights: the engine has no morph targets
    const int components = target.components;
    // A sampler number out of range, negative ones included, makes at() throw std::out_of_range,
    // which ImportGltf reports.
    const tinygltf::AnimationSampler& sampler = a.samplers.at(channel.sampler);
    const bool cubic = sampler.interpolation == "CUBICSPLINE";
    const auto times = ReadFloats(gltf, sampler.input, "times of animation '" + name + "'", 1);
    // A value a time; a cubic spline's with its in- and out-tangent.
    const auto values = ReadFloats(gltf, sampler.output, "values of animation '" + name + "'", components,
                                   Wanted{times.size() * (cubic ? 3 : 1)});
    // The clip lasts as long as its longest channel: last keys at 1.0 and 2.5 give 2.5. Taking
    // back() relies on key times that rise, as glTF requires.
    if (!times.empty()) length = std::max(length, times.back());
    const char* interpolation = cubic ? "hermite" : sampler.interpolation == "STEP" ? "constant" : "linear";
    static const char* const kAxes[] = {"x", "y", "z", "w"};
    for (int c = 0; c < components; ++c) {
      nlohmann::json keys = nlohmann::json::array();
      for (std::size_t k = 0; k < times.size(); ++k) {
        // Finds one number in the flat value list. A cubic key stores in-tangent, value and
        // out-tangent as parts 0, 1 and 2, while the engine's key wants time, value, in, out;
        // hence the order 1, 0, 2 below. For a cubic translation, key 1, part 1, component z is at
        // (1 * 3 + 1) * 3 + 2 = 14; a linear one is at 1 * 3 + 2 = 5.
        auto at = [&](int part) { return target.sign[c] * values[(k * (cubic ? 3 : 1) + part) * components + c]; };
        if (cubic)
          keys.push_back({times[k], at(1), at(0), at(2)});
        else
          keys.push_back({times[k], at(0)});
      }
      curves.push_back({{"path", model.PathOf(nodeOf[channel.target_node])},
                        {"property", std::string(target.property) + "." + kAxes[c]},
                        {"interpolation", interpolation},
                        {"keys", std::move(keys)}});
    }
  }
  return {{"name", name}, {"length", length}, {"curves", std::move(curves)}};
}

void Import(const tinygltf::Model& gltf, Model& model) {
  std::vector<int> roots;
  if (!gltf.scenes.empty()) {
    // Only one scene is imported: the default one, or the first if none is named. Nodes outside it
    // keep -1 in `nodeOf`.
    roots = gltf.scenes.at(gltf.defaultScene >= 0 ? gltf.defaultScene : 0).nodes;
  } else {
    // With no scenes, the roots are the nodes that no other node lists as a child.
    std::vector<bool> isChild(gltf.nodes.size());
    for (const auto& n : gltf.nodes)
      for (int c : n.children) isChild.at(c) = true;
    for (std::size_t i = 0; i < gltf.nodes.size(); ++i)
      if (!isChild[i]) roots.push_back(static_cast<int>(i));
  }
  // Parents before children, as the model lists them.
  std::vector<int> nodeOf(gltf.nodes.size(), -1);
  // The reverse of `nodeOf`: the glTF node behind each model node, grown together with
  // model.nodes.
  std::vector<int> glTFOf;
  std::vector<std::pair<int, int>> pending;  // glTF node, model parent
  // The stack hands out its last entry first, so roots and children are pushed in reverse to keep
  // file order. Roots 0 and 3 go in as 3, 0; node 0 and all below it are listed before 3.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) pending.push_back({*it, -1});
  while (!pending.empty()) {
    auto [index, parent] = pending.back();
    pending.pop_back();
    const tinygltf::Node& n = gltf.nodes.at(index);
    // Refuses a node with two parents as well as a cycle, which would otherwise keep this loop
    // going for ever.
    if (nodeOf[index] >= 0) throw ImportError{"node " + std::to_string(index) + " is in the tree twice"};
    ModelNode node;
    node.name = n.name.empty() ? "node" + std::to_string(index) : n.name;
    node.parent = parent;
    ReadTransform(n, node, "node '" + node.name + "'");
    // Must be set before the children are pushed, since they take it as their parent.
    nodeOf[index] = static_cast<int>(model.nodes.size());
    glTFOf.push_back(index);
    model.nodes.push_back(std::move(node));
    for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) pending.push_back({*c, nodeOf[index]});
  }

  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const tinygltf::Node& n = gltf.nodes[glTFOf[i]];
    if (n.mesh < 0) continue;
    ModelMesh entry;
    entry.node = static_cast<int>(i);
    // A mesh used by two nodes is read once for each, because the bind poses and cleaned weights
    // set below belong to one node's skin.
    entry.mesh = ReadMesh(gltf, gltf.meshes.at(n.mesh));
    if (n.skin >= 0) {
      const tinygltf::Skin& skin = gltf.skins.at(n.skin);
      std::vector<float> inverse;
      // More matrices than joints are accepted and the surplus is not read. A skin without any
      // gets identity matrices, as glTF says.
      if (skin.inverseBindMatrices >= 0)
        inverse = ReadFloats(gltf, skin.inverseBindMatrices, "inverse bind matrices of skin '" + skin.name + "'", 16,
                             Wanted{skin.joints.size(), true});
      std::vector<Matrix4x4> bindposes;
      for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const int bone = nodeOf.at(skin.joints[j]);
        if (bone < 0) throw ImportError{"skin '" + skin.name + "': a joint outside the scene"};
        entry.bones.push_back(bone);
        double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        if (!inverse.empty())
          for (int k = 0; k < 16; ++k) matrix[k] = inverse[j * 16 + k];
        // Vertices and nodes are mirrored, so the bind poses must be too, or the skinned mesh
        // would not line up with its bones.
        bindposes.push_back(Mirrored(matrix));
      }
      entry.mesh->SetBindposes(std::move(bindposes));
      if (skin.skeleton >= 0) entry.rootBone = nodeOf.at(skin.skeleton);
    }
    // A joint of no weight may name anything; the model text holds joints of the skin only.
    std::vector<BoneWeight> weights = entry.mesh->boneWeights();
    // With two joints, a weight of 0.5 on joint 2 is refused, while a weight of 0 there just has
    // its index reset to 0. A mesh without a skin has no bones, so any positive weight in it is
    // refused.
    for (auto& w : weights)
      for (int k = 0; k < 4; ++k) {
        if (w.weight[k] > 0 && w.boneIndex[k] >= static_cast<int>(entry.bones.size()))
          throw ImportError{"mesh '" + gltf.meshes[n.mesh].name + "': a weight names a joint its skin lacks"};
        if (w.weight[k] <= 0) w.boneIndex[k] = 0;
      }
    if (!weights.empty()) entry.mesh->SetBoneWeights(std::move(weights));
    model.meshes.push_back(std::move(entry));
  }

  for (std::size_t i = 0; i < gltf.animations.size(); ++i) {
    const auto& a = gltf.animations[i];
    const std::string name = a.name.empty() ? "animation" + std::to_string(i) : a.name;
    std::string text = ReadClip(gltf, a, name, model, nodeOf).dump(), error;
    // The clip is made by parsing the very text that is stored, so what the engine's parser would
    // refuse fails here. Clips and texts are added together and share their positions.
    auto clip = ParseAnimationClip(text, error);
    if (!clip) throw ImportError{"animation '" + name + "': " + error};
    model.clips.push_back(std::move(clip));
    model.clipTexts.push_back(std::move(text));
  }
}

}  // namespace

std::unique_ptr<Model> ImportGltf(const std::string& path, std::string& error) {
  tinygltf::TinyGLTF loader;
  // Images are the game's textures, packed on their own: not decoded here.
  loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                           int, void*) { return true; },
                        nullptr);
  tinygltf::Model gltf;
  std::string warning;
  const bool binary = std::filesystem::path(path).extension() == ".glb";
  const bool ok = binary ? loader.LoadBinaryFromFile(&gltf, &error, &warning, path)
                         : loader.LoadASCIIFromFile(&gltf, &error, &warning, path);
  if (!ok) {
    // Makes sure a null result comes with a message even when tinygltf gave none.
    if (error.empty()) error = "cannot read " + path;
    return nullptr;
  }
  auto model = std::make_unique<Model>();
  model->name = std::filesystem::path(path).stem().string();
  try {
    // A failure part-way drops the half-filled model with its unique_ptr; the caller gets a whole
    // model or none.
    Import(gltf, *model);
  } catch (const ImportError& e) {
    error = e.what;
    return nullptr;
  } catch (const std::out_of_range&) {
    // Comes from the at() calls in Import and ReadClip, which guard the links between the file's
    // lists.
    error = "an index past the end of its list";
    return nullptr;
  }
  return model;
}

}  // namespace engine
