/*
 * Generates small inputs in memory and stores each as corpus/target/name, where the target is the
 * fuzz target that reads it. One Seeds object holds the corpus root and is handed to four
 * generators in turn, for models, sounds, engine content and bitmap fonts. Formats with a writer
 * at hand go through that writer, while WAV files are put together byte by byte. The generators
 * share no other state, but a failed Require ends the whole process, so seeds written before it
 * stay and later ones are not made.
 */
#include "MediaSeeds.h"

#include <tiny_gltf.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ContentTestComponents.h"
#include "engine/anim/Model.h"
#include "engine/assets/Content.h"
#include "engine/io/Files.h"
#include "support/OggVorbis.h"
#include "tools/pack/GltfImport.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Exits with status 1 instead of throwing. std::exit does not unwind the stack, so callers must
// clean up temporary files before they call this.
void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "holmfast-fuzz-seeds: %s failed\n", what);
  std::exit(1);
}

class Seeds {
 public:
  explicit Seeds(fs::path corpus) : corpus_(std::move(corpus)) {}
  void Write(const std::string& target, const std::string& name, std::string_view bytes) const {
    fs::create_directories(corpus_ / target);
    engine::files::WriteAtomic((corpus_ / target / name).string(), bytes);
  }
  // Passes the length along with the pointer, so zero bytes inside binary seeds do not cut them
  // short.
  void Write(const std::string& target, const std::string& name, const Bytes& bytes) const {
    Write(target, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

 private:
  fs::path corpus_;
};

// ---- glTF and the model text ----

// A glTF model built up a buffer at a time: one buffer, a view an accessor.
class GltfBuilder {
 public:
  // Accessor writes to buffers[0] without a check, so the one buffer has to exist from the start.
  GltfBuilder() { model.buffers.emplace_back(); }

  // Appends the values to the buffer and returns the index of the new accessor, which primitives,
  // skins and samplers then refer to. T must have the size componentType names, as nothing
  // compares the two. The count is in elements, not numbers: 12 floats as VEC3 give 4.
  template <class T>
  int Accessor(const std::vector<T>& values, int componentType, int type, bool normalized = false) {
    // Padding comes before the offset is taken, since glTF wants accessor data aligned to its
    // component size, and 4 covers the largest used here. In SkinnedModel the 16-bit indices end
    // at byte 150, so the 8-bit ones start at 152 and end at 155, and the matrices start at 156.
    auto& data = model.buffers[0].data;
    while (data.size() % 4) data.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = values.size() * sizeof(T);
    const auto* raw = reinterpret_cast<const unsigned char*>(values.data());
    data.insert(data.end(), raw, raw + view.byteLength);
    model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.normalized = normalized;
    accessor.count = values.size() / tinygltf::GetNumComponentsInType(type);
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
  }

  tinygltf::Model model;
};

// Two triangles of two primitives skinned to two bones, one node placed by a
// matrix, and a clip of linear, step and cubic-spline samplers.
tinygltf::Model SkinnedModel() {
  GltfBuilder b;
  const int positions = b.Accessor<float>({0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 2, 0}, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
  // Normalized shorts stand for 0 to 1: 65535 reads as 1 and 16384 as about 0.25.
  const int uv = b.Accessor<std::uint16_t>({0, 0, 65535, 0, 0, 16384, 65535, 65535}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                           TINYGLTF_TYPE_VEC2, true);
  // These numbers are positions in skin.joints, not node indices: 0 is hips and 1 is spine. The
  // second vertex names both and, with the weights below, follows each by half.
  const int joints = b.Accessor<std::uint8_t>({0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                              TINYGLTF_TYPE_VEC4);
  const int weights = b.Accessor<float>({1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                        TINYGLTF_TYPE_VEC4);
  // Both primitives share the four vertices and differ in their index width, 16 bits here and 8
  // bits in the next list.
  const int first = b.Accessor<std::uint16_t>({0, 1, 2}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR);
  const int second = b.Accessor<std::uint8_t>({1, 3, 2}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_SCALAR);
  // Matrices are stored by column, so the translation sits in the last four numbers. Hips stands
  // at (1, 0, 0) and spine at (1, 1, 0) in the model, hence the negated offsets. Moving a bone
  // below means changing these too.
  const int inverse = b.Accessor<float>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1,  //
                                         1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1},
                                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4);
  // All three samplers use these two keys, so each output needs two values, or six for the cubic
  // spline with its three per key.
  const int times = b.Accessor<float>({0, 1}, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR);
  const int moves = b.Accessor<float>({0, 1, 0, 2, 1, 0}, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
  // Quaternions in x, y, z, w order: no turn, then 90 degrees about the y axis.
  const int turns = b.Accessor<float>({0, 0, 0, 1, 0, 0.70710678f, 0, 0.70710678f}, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                      TINYGLTF_TYPE_VEC4);
  // A cubic spline: in-tangent, value, out-tangent a key.
  const int grows = b.Accessor<float>({0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 0}, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                      TINYGLTF_TYPE_VEC3);
  tinygltf::Model& m = b.model;
  m.buffers[0].name = "data";

  tinygltf::Mesh mesh;
  mesh.name = "body";
  for (int indices : {first, second}) {
    tinygltf::Primitive p;
    p.attributes = {{"POSITION", positions}, {"TEXCOORD_0", uv}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}};
    p.indices = indices;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    mesh.primitives.push_back(p);
  }
  m.meshes.push_back(mesh);

  // Nodes refer to each other by their position in m.nodes: 0 armature, 1 hips, 2 spine, 3 body.
  // The children, skin joints and animation channels below use these numbers and must follow any
  // reordering.
  tinygltf::Node armature, hips, spine, body;
  armature.name = "Armature";
  armature.children = {1, 3};
  hips.name = "hips";
  hips.translation = {1, 0, 0};
  hips.children = {2};
  spine.name = "spine";
  spine.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
  body.name = "body";
  body.mesh = 0;
  body.skin = 0;
  m.nodes = {armature, hips, spine, body};
  m.scenes.emplace_back().nodes = {0};
  m.defaultScene = 0;

  tinygltf::Skin skin;
  skin.name = "skeleton";
  skin.joints = {1, 2};
  skin.inverseBindMatrices = inverse;
  skin.skeleton = 1;
  m.skins.push_back(skin);

  tinygltf::Animation wave;
  wave.name = "wave";
  // Adds a sampler to the clip and returns its index, which the channel lambda takes as its first
  // argument.
  const auto sampler = [&](int output, const char* interpolation) {
    tinygltf::AnimationSampler s;
    s.input = times;
    s.output = output;
    s.interpolation = interpolation;
    wave.samplers.push_back(s);
    return static_cast<int>(wave.samplers.size() - 1);
  };
  const auto channel = [&](int samplerIndex, int node, const char* path) {
    tinygltf::AnimationChannel c;
    c.sampler = samplerIndex;
    c.target_node = node;
    c.target_path = path;
    wave.channels.push_back(c);
  };
  channel(sampler(moves, "LINEAR"), 1, "translation");
  channel(sampler(turns, "STEP"), 1, "rotation");
  // Targets the mesh's own node rather than a bone, growing it from scale 1 to 2 with flat
  // tangents.
  channel(sampler(grows, "CUBICSPLINE"), 3, "scale");
  // The clip is copied here, so samplers and channels have to be added before this line.
  m.animations.push_back(wave);
  m.asset.version = "2.0";
  return m;
}

std::string GltfText(const tinygltf::Model& model, bool binary) {
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  Require(writer.WriteGltfSceneToStream(&model, out, false, binary), "writing glTF");
  return out.str();
}

void GltfAndModelSeeds(const Seeds& seeds) {
  const tinygltf::Model model = SkinnedModel();
  const std::string glb = GltfText(model, true), gltf = GltfText(model, false);
  seeds.Write("gltf-import", "skinned.glb", glb);
  seeds.Write("gltf-import", "skinned.gltf", gltf);

  // The model text the import writes of it (the model named after the file), and of the smallest model.
  const fs::path folder = fs::temp_directory_path() / ("holmfast-seeds-" + std::to_string(::getpid()));
  // The importer reads from a path, so the model takes a detour through a temporary folder. The
  // process id in its name keeps runs at the same time apart.
  fs::create_directories(folder);
  engine::files::WriteAtomic((folder / "skinned.glb").string(), glb);
  std::string error;
  auto imported = engine::ImportGltf((folder / "skinned.glb").string(), error);
  // Removed before the result is checked, because a failing Require exits and would leave the
  // folder behind.
  fs::remove_all(folder);
  Require(imported != nullptr, "importing the seed model");
  seeds.Write("model-text", "skinned", imported->Write());
  seeds.Write("model-text", "empty", engine::Model{}.Write());
}

// ---- sounds ----

void Put(Bytes& b, std::uint32_t value, int bytes) {
  // Writes the lowest byte first, as RIFF expects: 0xFFFE in two bytes becomes FE FF. At most 4
  // bytes may be asked for, since a 32-bit value cannot be shifted further.
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Copies exactly four characters without a terminator, so the tag must have at least four.
void Put(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A WAV file: RIFF, "fmt " (the extensible form when asked), a padded odd
// chunk, "data".
Bytes Wav(int channels, int rate, int bits, const Bytes& data, bool extensible) {
  // The RIFF header carries the length of what follows it, so the body is built first and its
  // size, counted from "WAVE" on, is written afterwards.
  Bytes body;
  Put(body, "WAVE");
  Put(body, "fmt ");
  // The extensible form adds 24 bytes to the plain 16: a 2-byte length field and the 22 bytes it
  // announces.
  Put(body, extensible ? 40 : 16, 4);
  Put(body, extensible ? 0xFFFE : 1, 2);
  Put(body, channels, 2);
  Put(body, rate, 4);
  // Bytes per second, then bytes per frame: mono 16-bit at 8000 gives 16000 and 2.
  Put(body, rate * channels * bits / 8, 4);
  Put(body, channels * bits / 8, 2);
  Put(body, bits, 2);
  if (extensible) {
    Put(body, 22, 2);
    Put(body, bits, 2);
    Put(body, 0, 4);
    Put(body, 1, 2);  // PCM, the sub-format's first two bytes
    body.insert(body.end(), 14, 0);
  }
  Put(body, "note");
  // The size says 3 although 4 bytes follow, because RIFF does not count the pad byte that brings
  // a chunk to an even length. A reader has to skip it to find "data".
  Put(body, 3, 4);
  body.insert(body.end(), {'a', 'b', 'c', 0});
  Put(body, "data");
  Put(body, static_cast<std::uint32_t>(data.size()), 4);
  // No pad byte is added here; the callers pass 64 or 32 bytes, both even.
  body.insert(body.end(), data.begin(), data.end());
  Bytes file;
  Put(file, "RIFF");
  Put(file, static_cast<std::uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// `frames` of a tone on each channel, interleaved.
std::vector<float> Tone(int channels, int rate, int frames) {
  // Channel c sounds at 440 * (c + 1) Hz, so stereo has 440 and 880 and swapped channels can be
  // told apart. The peak is 0.5, and zero frames give an empty vector.
  std::vector<float> out;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) out.push_back(0.5f * std::sin(2 * 3.14159265f * 440 * (c + 1) * i / rate));
  return out;
}

void SoundSeeds(const Seeds& seeds) {
  Bytes pcm16, pcm8;
  // The step through int16_t keeps the sign: -0.5 becomes -16383, stored as 0xC001. Converting a
  // negative float straight to an unsigned type is undefined.
  for (float s : Tone(1, 8000, 32)) Put(pcm16, static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767)), 2);
  // 8-bit WAV samples are unsigned around 128, so 0.5 becomes 191 and -0.5 becomes 64.
  for (float s : Tone(2, 8000, 16)) pcm8.push_back(static_cast<std::uint8_t>(128 + s * 127));
  seeds.Write("wav", "mono16", Wav(1, 8000, 16, pcm16, false));
  seeds.Write("wav", "stereo8", Wav(2, 8000, 8, pcm8, false));
  seeds.Write("wav", "extensible", Wav(1, 22050, 16, pcm16, true));

  const auto ogg = [](int channels, int rate, int frames) {
    Bytes file = testing_support::EncodeOggVorbis(Tone(channels, rate, frames), channels, rate, 0.1f);
    Require(!file.empty(), "encoding Ogg Vorbis");
    return file;
  };
  seeds.Write("ogg", "mono", ogg(1, 8000, 400));
  seeds.Write("ogg", "stereo", ogg(2, 22050, 1000));
  // Even with no frames the encoder must return a non-empty file, or Require stops the run.
  seeds.Write("ogg", "empty", ogg(1, 8000, 0));
}

// ---- templates, scenes, font tables ----

void ContentSeeds(const Seeds& seeds) {
  content_test::RegisterAll();
  auto root = engine::GameObject::CreateTemplate("Panel");
  root->layer = 5;
  root->transform().localPosition = {1, 2.5f, -3};
  root->transform().localScale = {2, 2, 1};
  auto* label = root->AddComponent<content_test::LabelProbe>();
  label->depth = 3;
  label->alpha = 0.25f;
  label->text = "Hello";
  // Covers a negative number and the largest signed 32-bit value.
  label->steps = {1, -2, 2147483647};
  label->label = "ok";
  engine::GameObject* button = root->AddTemplateChild("button");
  button->transform().localRotation = {0, 0, 0.5f, 0.8660254f};
  auto* probe = button->AddComponent<content_test::Probe>();
  probe->SetEnabled(false);
  probe->peer = label;
  engine::GameObject* caption = button->AddTemplateChild("caption");
  caption->SetActive(false);
  // References run in several directions: from the label down to a grandchild and to its own
  // object's transform, and from the button's probe up to the label. They can only be set once the
  // objects they point to exist.
  label->target = caption;
  label->anchor = &root->transform();
  // Answers with the same path whatever object it is asked about.
  const auto named = [](const engine::Object&) { return std::string("ui/common/icon"); };
  label->icon = std::make_shared<engine::TextAsset>("icon", std::vector<std::uint8_t>{1, 2});

  // The first byte picks a template (0) or a scene (1).
  seeds.Write("content", "template", std::string(1, '\0') + engine::WriteObjectTemplate(*root, named));
  auto sky = engine::GameObject::CreateTemplate("sky");
  sky->AddComponent<content_test::Probe>()->text = "clouds";
  // Borrowed pointers: root and sky keep ownership and must outlive the write below.
  engine::GameObject* roots[] = {root.get(), sky.get()};
  seeds.Write("content", "scene", std::string(1, '\1') + engine::WriteScene("town", roots, named));
}

void BitmapFontSeeds(const Seeds& seeds) {
  // The ordered type keeps members in the order they are added, so the dumped text follows this
  // layout.
  nlohmann::ordered_json table = {{"name", "digits"}, {"size", 16}, {"ascent", 13}, {"solid", {{"x", 3}, {"y", 3}}}};
  for (int code = '0'; code <= '3'; ++code)
    table["glyphs"].push_back({{"code", code}, {"x", code - '0'}, {"y", 0}, {"width", 1}, {"height", 2},
                               {"offsetX", 0}, {"offsetY", 1}, {"advance", 10}});
  // The space has no area and leaves out both offsets, unlike the digits above.
  table["glyphs"].push_back({{"code", 32}, {"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}, {"advance", 5}});
  // The characters are stored as their codes, so the first entry becomes [49, 49, -1].
  table["kerning"] = {{'1', '1', -1}, {'0', '2', 3}};
  seeds.Write("bitmap-font", "digits", table.dump());
  // Has no name, solid, or kerning member, and an empty glyph list.
  seeds.Write("bitmap-font", "bare", std::string(R"({"size": 8, "ascent": 6, "glyphs": []})"));
}

}  // namespace

void WriteMediaSeeds(const fs::path& corpus) {
  const Seeds seeds(corpus);
  GltfAndModelSeeds(seeds);
  SoundSeeds(seeds);
  ContentSeeds(seeds);
  BitmapFontSeeds(seeds);
}

}  // namespace fuzz
