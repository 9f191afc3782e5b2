/*
 * Turns model text into nodes, meshes and clips, writes them back as text, and builds scene
 * objects from them. Parsing reads the nodes first, because meshes name their nodes and bones by
 * index and are checked against the node count; clips come last and are also kept as text for
 * writing. The readers report a fault by throwing ModelError with its place, which Model::Parse
 * turns into its error string and a null result. Instantiate relies on what was checked there:
 * parents come before their children, and mesh indices lie inside the node list.
 */
#include "engine/anim/Model.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationJson.h"
#include "engine/reflect/CheckedNumber.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

using nlohmann::json;

// Written by Write and demanded by Parse, so a change here makes texts written before it
// unreadable.
constexpr int kFormat = 1;

// A fault in the text, with where it is.
struct ModelError {
  // The place is a path into the text such as meshes[0].joints; Parse joins the two as "where:
  // what".
  std::string where, what;
};

// A number of the text as the type that holds it.
template <class T>
T NumberAt(const json& value, const std::string& where) {
  // JsonNumber knows the value but not its place, so its NumberError is rethrown here as a
  // ModelError that carries both.
  try {
    return JsonNumber<T>(value);
  } catch (const NumberError& e) {
    throw ModelError{where, e.what()};
  }
}

// Reads an array of exactly N numbers. A fault in one element is reported with its index, so a bad
// third value of a position gives nodes[0].position[2].
template <std::size_t N>
std::array<float, N> Floats(const json& value, const std::string& where) {
  if (!value.is_array() || value.size() != N) throw ModelError{where, "an array of " + std::to_string(N) + " numbers expected"};
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    if (!value[i].is_number()) throw ModelError{where, "an array of " + std::to_string(N) + " numbers expected"};
    out[i] = NumberAt<float>(value[i], where + "[" + std::to_string(i) + "]");
  }
  return out;
}

// Reads a flat list in which `multiple` numbers in a row belong to one vertex: nine positions with
// a multiple of 3 make three vertices, and ten are refused.
template <class T>
std::vector<T> Numbers(const json& object, const char* key, const std::string& where, std::size_t multiple) {
  std::vector<T> out;
  // A missing key gives an empty list, the same as an empty array; ReadMesh takes that to mean the
  // mesh has no such data.
  if (!object.contains(key)) return out;
  const json& value = object[key];
  if (!value.is_array() || value.size() % multiple != 0)
    throw ModelError{where + "." + key, "an array of numbers expected, " + std::to_string(multiple) + " a vertex"};
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_number()) throw ModelError{where + "." + key, "an array of numbers expected"};
    out.push_back(NumberAt<T>(value[i], where + "." + key + "[" + std::to_string(i) + "]"));
  }
  return out;
}

// Reads an index from -1 up to but not including `below`. A missing key gives `absent` unchecked,
// so a caller can pass a value outside that range to tell missing from -1.
int Index(const json& object, const char* key, const std::string& where, int below, int absent) {
  if (!object.contains(key)) return absent;
  const json& value = object[key];
  if (!value.is_number_integer()) throw ModelError{where + "." + key, "a node index (or -1) expected"};
  const int index = NumberAt<int>(value, where + "." + key);
  if (index < -1 || index >= below) throw ModelError{where + "." + key, "a node index (or -1) expected"};
  return index;
}

void ReadNodes(const json& doc, Model& model) {
  if (!doc.contains("nodes")) return;
  const json& nodes = doc["nodes"];
  if (!nodes.is_array()) throw ModelError{"nodes", "an array expected"};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const std::string where = "nodes[" + std::to_string(i) + "]";
    const json& n = nodes[i];
    if (!n.is_object() || !n.contains("name") || !n["name"].is_string()) throw ModelError{where + ".name", "missing"};
    ModelNode node;
    node.name = n["name"].get<std::string>();
    // The limit is the node's own position, so a parent must come earlier in the list: node 0 can
    // only have -1, node 3 can have -1 to 2. This rules out cycles, which PathOf would follow
    // without end, and lets Instantiate make the objects in one pass.
    node.parent = Index(n, "parent", where, static_cast<int>(i), -1);
    if (n.contains("position")) {
      auto p = Floats<3>(n["position"], where + ".position");
      node.position = {p[0], p[1], p[2]};
    }
    if (n.contains("rotation")) {
      auto r = Floats<4>(n["rotation"], where + ".rotation");
      node.rotation = {r[0], r[1], r[2], r[3]};
    }
    if (n.contains("scale")) {
      auto s = Floats<3>(n["scale"], where + ".scale");
      node.scale = {s[0], s[1], s[2]};
    }
    model.nodes.push_back(std::move(node));
  }
}

// Builds one mesh from its flat lists. The positions set the vertex count, and the coordinates,
// joints and triangle indices are checked against it; boneCount bounds the joints and fixes the
// number of bind poses.
std::shared_ptr<Mesh> ReadMesh(const json& m, const std::string& where, int boneCount) {
  auto mesh = std::make_shared<Mesh>();
  const auto positions = Numbers<float>(m, "positions", where, 3);
  const std::size_t vertices = positions.size() / 3;
  std::vector<Vector3> points(vertices);
  for (std::size_t v = 0; v < vertices; ++v) points[v] = {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]};
  mesh->SetVertices(std::move(points));

  const auto uv = Numbers<float>(m, "uv", where, 2);
  if (!uv.empty()) {
    if (uv.size() / 2 != vertices) throw ModelError{where + ".uv", "one coordinate a vertex expected"};
    std::vector<Vector2> coordinates(vertices);
    for (std::size_t v = 0; v < vertices; ++v) coordinates[v] = {uv[2 * v], uv[2 * v + 1]};
    mesh->SetUV(std::move(coordinates));
  }

  const auto joints = Numbers<int>(m, "joints", where, 4);
  const auto weights = Numbers<float>(m, "weights", where, 4);
  // Both lists must be there or neither, with equal lengths, since the loop below reads weights at
  // each index of joints.
  if (joints.size() != weights.size() || (!joints.empty() && joints.size() / 4 != vertices))
    throw ModelError{where + ".weights", "four joints and four weights a vertex expected"};
  if (!joints.empty()) {
    std::vector<BoneWeight> boneWeights(vertices);
    for (std::size_t i = 0; i < joints.size(); ++i) {
      // A mesh without bones may still carry joints, but then they must all be 0, because the
      // limit is at least 1.
      if (joints[i] < 0 || joints[i] >= std::max(boneCount, 1))
        throw ModelError{where + ".joints", "a joint is an index into bones"};
      // Four entries in a row belong to one vertex: entry 6 goes to vertex 1, slot 2.
      boneWeights[i / 4].boneIndex[i % 4] = joints[i];
      boneWeights[i / 4].weight[i % 4] = weights[i];
    }
    mesh->SetBoneWeights(std::move(boneWeights));
  }

  if (m.contains("bindposes")) {
    std::vector<Matrix4x4> bindposes;
    for (std::size_t b = 0; b < m["bindposes"].size(); ++b) {
      auto values = Floats<16>(m["bindposes"][b], where + ".bindposes[" + std::to_string(b) + "]");
      Matrix4x4 pose;
      std::copy(values.begin(), values.end(), pose.m);
      bindposes.push_back(pose);
    }
    // Bind poses match bones by position, so when they are given there must be as many as bones.
    // Leaving them out is accepted.
    if (static_cast<int>(bindposes.size()) != boneCount) throw ModelError{where + ".bindposes", "one a bone expected"};
    mesh->SetBindposes(std::move(bindposes));
  }

  // Required even when there is nothing to draw, in which case an empty array will do.
  if (!m.contains("subMeshes") || !m["subMeshes"].is_array()) throw ModelError{where + ".subMeshes", "missing"};
  for (std::size_t s = 0; s < m["subMeshes"].size(); ++s) {
    const std::string at = where + ".subMeshes[" + std::to_string(s) + "]";
    std::vector<std::uint32_t> indices;
    for (const json& i : m["subMeshes"][s]) {
      // A negative number is not stored as unsigned by the parser, so it fails the first test.
      // With no vertices every index is refused.
      if (!i.is_number_unsigned() || i.get<std::size_t>() >= vertices) throw ModelError{at, "vertex indices expected"};
      indices.push_back(i.get<std::uint32_t>());
    }
    if (indices.size() % 3 != 0) throw ModelError{at, "three indices a triangle expected"};
    mesh->SetTriangles(std::move(indices), static_cast<int>(s));
  }
  return mesh;
}

// Needs model.nodes filled by ReadNodes, whose size bounds the node, bone and root bone indices.
void ReadMeshes(const json& doc, Model& model) {
  if (!doc.contains("meshes")) return;
  const int nodeCount = static_cast<int>(model.nodes.size());
  for (std::size_t i = 0; i < doc["meshes"].size(); ++i) {
    const std::string where = "meshes[" + std::to_string(i) + "]";
    const json& m = doc["meshes"][i];
    ModelMesh entry;
    // Unlike a parent, the node is required: a missing one gives -2 and an explicit -1 passes
    // Index, and the next line refuses both.
    entry.node = Index(m, "node", where, nodeCount, -2);
    if (entry.node < 0) throw ModelError{where + ".node", "a node index expected"};
    if (m.contains("bones"))
      for (std::size_t b = 0; b < m["bones"].size(); ++b) {
        const json& bone = m["bones"][b];
        const std::string at = where + ".bones[" + std::to_string(b) + "]";
        if (!bone.is_number_integer()) throw ModelError{at, "a node index expected"};
        const int index = NumberAt<int>(bone, at);
        if (index < 0 || index >= nodeCount) throw ModelError{at, "a node index expected"};
        entry.bones.push_back(index);
      }
    entry.rootBone = Index(m, "rootBone", where, nodeCount, -1);
    // Comes after the bones, because the mesh's joints and bind poses are checked against their
    // number.
    entry.mesh = ReadMesh(m, where, static_cast<int>(entry.bones.size()));
    model.meshes.push_back(std::move(entry));
  }
}

// Lays the points out as x, y, z in a row, the form Numbers reads back with a multiple of 3.
json Flat(const std::vector<Vector3>& points) {
  json out = json::array();
  for (auto& p : points) out.insert(out.end(), {p.x, p.y, p.z});
  return out;
}

}  // namespace

// Both kinds of exception end inside this function, so a caller sees either a whole model or null
// with the error set.
std::unique_ptr<Model> Model::Parse(std::string_view text, std::string& error) {
  // Clips are written out again, by a writer that recurses along the nesting:
  // a text nested deeper than the form's few levels would end its stack.
  constexpr int kMaxDepth = 64;
  // Once set, the flag makes the callback refuse all later values too, so the rest of a text that
  // nests too deeply is not kept.
  bool tooDeep = false;
  const auto shallow = [&](int depth, json::parse_event_t, json&) {
    tooDeep = tooDeep || depth > kMaxDepth;
    return !tooDeep;
  };
  json doc = json::parse(text, shallow, false);
  // Tested before the discarded result, since a document refused for its depth would otherwise be
  // reported as not JSON.
  if (tooDeep) {
    error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return nullptr;
  }
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not JSON";
    return nullptr;
  }
  auto model = std::make_unique<Model>();
  try {
    if (!doc.contains("model") || doc["model"] != kFormat) throw ModelError{"model", "format 1 expected"};
    // A missing name becomes "model"; a name that is not a string throws a json exception, which
    // is caught below.
    model->name = doc.value("name", std::string("model"));
    ReadNodes(doc, *model);
    ReadMeshes(doc, *model);
    if (doc.contains("clips"))
      for (std::size_t i = 0; i < doc["clips"].size(); ++i) {
        // The clip reader takes text, so the parsed value is written out again. That text is kept
        // beside the clip at the same index, and Write uses it instead of the clip.
        std::string clipText = doc["clips"][i].dump(), clipError;
        auto clip = ParseAnimationClip(clipText, clipError);
        if (!clip) throw ModelError{"clips[" + std::to_string(i) + "]", clipError};
        model->clips.push_back(std::move(clip));
        model->clipTexts.push_back(std::move(clipText));
      }
  } catch (const ModelError& e) {
    error = e.where + ": " + e.what;
    return nullptr;
  } catch (const json::exception& e) {
    error = std::string("not a model: ") + e.what();
    return nullptr;
  }
  return model;
}

// Produces a text in the form Parse reads. Every mesh entry must hold a mesh, as it is
// dereferenced without a test.
std::string Model::Write() const {
  json doc = {{"model", kFormat}, {"name", name}, {"nodes", json::array()}, {"meshes", json::array()},
              {"clips", json::array()}};
  for (const auto& n : nodes) {
    json node = {{"name", n.name}};
    // Left out for a child of the root object, since Parse reads a missing parent as -1.
    if (n.parent >= 0) node["parent"] = n.parent;
    node["position"] = {n.position.x, n.position.y, n.position.z};
    node["rotation"] = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
    node["scale"] = {n.scale.x, n.scale.y, n.scale.z};
    doc["nodes"].push_back(std::move(node));
  }
  for (const auto& m : meshes) {
    const Mesh& mesh = *m.mesh;
    json entry = {{"node", m.node}, {"positions", Flat(mesh.vertices())}};
    if (!mesh.uv().empty()) {
      json& uv = entry["uv"] = json::array();
      for (auto& c : mesh.uv()) uv.insert(uv.end(), {c.x, c.y});
    }
    if (!mesh.boneWeights().empty()) {
      // This reference stays good while "weights" is added to the same object, because nlohmann's
      // json keeps members in a std::map by default.
      json& joints = entry["joints"] = json::array();
      json& weights = entry["weights"] = json::array();
      for (auto& w : mesh.boneWeights())
        for (int k = 0; k < 4; ++k) {
          joints.push_back(w.boneIndex[k]);
          weights.push_back(w.weight[k]);
        }
    }
    entry["bones"] = m.bones;
    if (m.rootBone >= 0) entry["rootBone"] = m.rootBone;
    if (!mesh.bindposes().empty()) {
      json& poses = entry["bindposes"] = json::array();
      for (auto& pose : mesh.bindposes()) poses.push_back(std::vector<float>(pose.m, pose.m + 16));
    }
    json& subMeshes = entry["subMeshes"] = json::array();
    for (int s = 0; s < mesh.subMeshCount(); ++s) subMeshes.push_back(mesh.GetTriangles(s));
    doc["meshes"].push_back(std::move(entry));
  }
  // Parsed again so that the clip goes in as an object; pushing the text itself would store a
  // quoted string, which Parse does not accept as a clip.
  for (const auto& text : clipTexts) doc["clips"].push_back(json::parse(text));
  return doc.dump();
}

// Walks up the parents and puts each name in front: "c", then "b/c", then "a/b/c". The root
// object's name is not part of it. An index outside the list throws std::out_of_range.
std::string Model::PathOf(int node) const {
  std::string path = nodes.at(node).name;
  for (int p = nodes[node].parent; p >= 0; p = nodes[p].parent) path = nodes[p].name + "/" + path;
  return path;
}

GameObject* Model::Instantiate(Transform* parent) const {
  GameObject* root = GameObject::Create(name);
  if (parent) root->transform().SetParent(parent, false);
  std::vector<GameObject*> objects;
  objects.reserve(nodes.size());
  for (const auto& n : nodes) {
    GameObject* object = GameObject::Create(n.name);
    Transform& t = object->transform();
    // The parent's object already exists, because parents come earlier in the list. Nodes without
    // one hang under the root.
    t.SetParent(n.parent >= 0 ? &objects[n.parent]->transform() : &root->transform(), false);
    t.localPosition = n.position;
    t.localRotation = n.rotation;
    t.localScale = n.scale;
    objects.push_back(object);
  }
  // Waits until every node has its object, since bones may refer to nodes anywhere in the list,
  // not just above the mesh's own.
  for (const auto& m : meshes) {
    auto* renderer = objects[m.node]->AddComponent<SkinnedMeshRenderer>();
    renderer->sharedMesh = m.mesh;
    std::vector<Transform*> bones;
    for (int b : m.bones) bones.push_back(&objects[b]->transform());
    renderer->SetBones(bones);
    renderer->SetRootBone(m.rootBone >= 0 ? &objects[m.rootBone]->transform() : nullptr);
  }
  if (!clips.empty()) {
    auto* animation = root->AddComponent<Animation>();
    // Turned off before any clip is added, so the model stays still until something plays a clip.
    animation->playAutomatically = false;
    for (const auto& clip : clips) animation->AddClip(clip, clip->name());
  }
  return root;
}

}  // namespace engine
