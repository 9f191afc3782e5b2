// Writes the seed corpus of every fuzz target: small valid samples made with
// the library's own writers. Run it from the build with the corpus folder:
//
//   build-fuzz/tests/fuzz/holmfast-fuzz-seeds tests/fuzz/corpus
//
// The same sources always give the same files.
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <hb-subset.h>
#include <lzma.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "MediaSeeds.h"
#include "PbSchema.h"
#include "codec/Chlxor.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/input/InputRecording.h"
#include "engine/io/Md5.h"
#include "tools/pack/UIAtlasPacker.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "net/ByteBuffer.h"
#include "net/Frame.h"
#include "patch/BuildVersionCfg.h"
#include "patch/GameBuildCfg.h"
#include "patch/Lzma.h"
#include "patch/MyPackRes.h"
#include "patch/OriginalResInfo.h"
#include "patch/UtilMd5.h"
#include "patch/VersionCfg.h"

namespace {

namespace fs = std::filesystem;
using namespace Holmfast;
using engine::AssetBundle;
using Bytes = std::vector<std::uint8_t>;

// Set once by main before a seed function runs. Both Seed overloads join their target and name
// onto it.
fs::path corpus;

// Ends the whole run with status 1 at the first failure; seeds already written stay in the corpus
// folder. Callers pass either a literal or the c_str() of a temporary string, which lives until
// the call is over.
void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "holmfast-fuzz-seeds: %s failed\n", what);
  std::exit(1);
}

// The sample becomes the file corpus/target/name, so the target must be spelled as the folder that
// fuzz target is run on. Folders are made on demand. Nothing is removed here: after a seed is
// renamed or dropped, its old file stays until someone deletes it.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(corpus / target);
  engine::files::WriteAtomic((corpus / target / name).string(), bytes);
}
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  // The iterator pair keeps the exact length, zero bytes included, which a C string conversion
  // would cut short.
  Seed(target, name, std::string(bytes.begin(), bytes.end()));
}

// A folder tree packed the way the pack tool packs it.
Bytes Packed(const std::vector<std::pair<std::string, std::string>>& files) {
  // The process id keeps two runs at the same time apart, and the removal below clears what an
  // earlier process with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("holmfast-seeds-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Made even when there are no files, so that Packed({}) has an empty folder to pack. The archive
  // is written beside the tree and not inside it, so it can't become part of its own input.
  fs::create_directories(root / "tree");
  for (const auto& [path, content] : files) {
    // A path may name subfolders, such as sub/b.bin, and they have to exist before the file is
    // written.
    fs::create_directories((root / "tree" / path).parent_path());
    engine::files::WriteAtomic((root / "tree" / path).string(), content);
  }
  MyPackRes::PackFolder((root / "tree").string(), (root / "tree.upk").string(), nullptr);
  Bytes bytes = engine::files::ReadBytes((root / "tree.upk").string()).value();
  fs::remove_all(root);
  return bytes;
}

void UpkSeeds() {
  const std::vector<std::pair<std::string, Bytes>> archives = {
      {"empty", Packed({})},
      {"two-files", Packed({{"a.txt", "abc"}, {"sub/b.bin", ""}})},
      {"tree", Packed({{"lua/main.lua", "print('main')\n"},
                       {"lua/ui/login.lua", "return {}\n"},
                       {"ui/icon.png", std::string("\x89PNG\r\n\x1a\n", 8)},
                       {"ui/icon.png.meta", "left out"}})},
  };
  // Both targets get the same bytes, so one set of archives covers the reader that works in memory
  // and the one that works on a file.
  for (const auto& [name, bytes] : archives) {
    Seed("upk-bytes", name, bytes);
    Seed("upk-file", name, bytes);
  }
}

// What `xz --format=lzma` writes: unknown length, end-marked stream.
Bytes LzmaAlone(const std::string& text) {
  lzma_options_lzma options;
  // lzma_lzma_preset returns true when it fails, hence the negation.
  Require(!lzma_lzma_preset(&options, 1), "the LZMA preset");
  // Has to follow the preset, which fills in the dictionary size too and would overwrite this one.
  // 1u << 16 is 64 KiB.
  options.dict_size = 1u << 16;
  lzma_stream stream = LZMA_STREAM_INIT;
  Require(lzma_alone_encoder(&stream, &options) == LZMA_OK, "the LZMA-alone encoder");
  // The encoder gets one output buffer and no second chance, so it needs room for the header and
  // for text that does not shrink. The one text passed here has 47 bytes, which gives 175 bytes of
  // room.
  Bytes out(text.size() + 128);
  stream.next_in = reinterpret_cast<const std::uint8_t*>(text.data());
  stream.avail_in = text.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  // LZMA_FINISH says that all the input is already there, so a single call must reach the end of
  // the stream. If the output room ran out first, the result would not be LZMA_STREAM_END and the
  // run would stop here instead of writing a cut-off seed.
  Require(lzma_code(&stream, LZMA_FINISH) == LZMA_STREAM_END, "LZMA-alone encoding");
  // total_out is what the encoder really wrote; the unused rest of the buffer must not end up in
  // the seed.
  out.resize(stream.total_out);
  lzma_end(&stream);
  return out;
}

void LzmaSeeds() {
  const auto compress = [](const std::string& text) {
    return LZMAHelper::Compress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  };
  Seed("lzma", "empty", compress(""));
  Seed("lzma", "text", compress("hello hello hello, a patch archive repeats itself\n"));
  // A whole archive inside the compressed stream, so that the corpus also has binary content and
  // not just text.
  Seed("lzma", "archive", LZMAHelper::Compress(Packed({{"a.txt", "abc"}, {"sub/b.bin", "0123456789"}})));
  Seed("lzma", "unknown-length", LzmaAlone("written by another encoder, with an end marker\n"));
}

void VersionRecordSeeds() {
  // The first byte picks the record: client, build, build window, client server record, build server record.
  VersionConfig client;
  client.version = "1.2.3";
  client.package_name = "com.example.game";
  client.channel_id = 7;
  client.chanel_name = "官方";
  client.soft_version = "12";
  client.server_info_url = "https://example.com/serverinfo";
  // The count constructor is needed for the selector byte: a string made from the literal "\0"
  // would be empty, and the record's own first character would then be taken as the selector.
  Seed("version-records", "client-default", std::string(1, '\0') + VersionConfig{}.ToJsonLine());
  Seed("version-records", "client", std::string(1, '\0') + client.ToJsonLine());

  BuildVersionList build;
  build.version = "2.0.1";
  BuildVersionConfig entry;
  // Assigns only the VersionConfig part of the entry. The members BuildVersionConfig adds keep
  // their defaults until the next two lines set them.
  static_cast<VersionConfig&>(entry) = client;
  entry.nick_name = "test";
  entry.is_debug = true;
  // One entry with its members filled in and one left at its defaults, so the list shows both
  // forms.
  build.config_list = {entry, BuildVersionConfig{}};
  Seed("version-records", "build", std::string(1, '\1') + build.ToJsonLine());

  GameBuildCfg::Config window;
  window.position = {10.5f, 20, 800, 600.25f};
  window.testExtranet = true;
  window.testExtranetChannelId = 3;
  Seed("version-records", "window", std::string(1, '\2') + window.ToJsonLine());

  VersionCfg::ServerConfig clientServer;
  clientServer.soft_version = "13";
  Seed("version-records", "client-server", std::string(1, '\3') + clientServer.ToJsonLine());
  BuildVersionCfg::ServerConfig buildServer;
  buildServer.version = "2.0.1";
  Seed("version-records", "build-server", std::string(1, '\4') + buildServer.ToJsonLine());
}

void Md5ListSeeds() {
  // One list line is name, tab, MD5 of the content, tab, size in bytes. For the content "lua" the
  // last column is 3.
  const auto line = [](const std::string& name, const std::string& content) {
    return name + "\t" + Util::md5(content) + "\t" + std::to_string(content.size()) + "\n";
  };
  Seed("md5-list", "package-list",
       line("lua/lua.bundle3d", "lua") + line("ui/main.bundle3d", "ui") + line("version.json", "{}"));
  // The extra "\n" puts an empty line between the two entries.
  Seed("md5-list", "patch-list", line("lua/lua_ui.bundle3d", "patched") + "\n" + line("base/a.txt", "abc"));
  // Names alone, without hash or size. One line ends in \n and the other in \r\n, so both line
  // endings are in the corpus.
  Seed("md5-list", "archive-list", std::string("lua.upkl\nui.upkl\r\n"));
}

void AssetBundleSeeds() {
  // Takes the text through std::string, so a literal passed here ends at its first zero byte.
  const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  Seed("asset-bundle", "empty", AssetBundle::Serialize({}));
  Seed("asset-bundle", "script", AssetBundle::Serialize({{"main.lua.bytes", bytes("print('main')\n")}}));
  Seed("asset-bundle", "assets",
       AssetBundle::Serialize({{"icon.png", bytes("\x89PNG")}, {"empty", {}}, {"名前", bytes("x")}}));
  using Kind = engine::AssetKind;
  // One asset each of the kinds Text, Bytes, Texture, ObjectTemplate and Scene, the Bytes one
  // without content. The Manifest kind has a seed of its own below.
  Seed("asset-bundle", "typed",
       AssetBundle::Serialize("ui/main.bundle3d",
                              {{"greeting", {Kind::Text, bytes("hello")}},
                               {"blob", {Kind::Bytes, {}}},
                               {"icon", {Kind::Texture, bytes("\x89PNG\r\n\x1a\n")}},
                               {"login", {Kind::ObjectTemplate, bytes("{\"name\": \"Login\"}")}},
                               {"town", {Kind::Scene, bytes("{\"scene\": \"town\", \"objects\": []}")}}}));
  Seed("asset-bundle", "manifest",
       AssetBundle::Serialize("ui/ui", {{"AssetBundleManifest",
                                         {Kind::Manifest, bytes("{\"bundles\": {\"main.bundle3d\": {}}}")}}}));
  // An empty name is passed here, where the "empty" seed above uses the overload that takes no
  // name at all.
  Seed("asset-bundle", "unnamed", AssetBundle::Serialize("", {}));
}

// A frame as the reference server sends it: mark, length, id, enciphered body.
Bytes Frame(std::uint16_t id, const Bytes& body) { return Holmfast::Frame::Make(id, body); }

// Runs the callback on a fresh buffer and returns what it wrote. The frame bodies and the byte
// buffer data are both made this way, so they follow the library's own encoding.
Bytes Written(const std::function<void(ByteBuffer&)>& write) {
  ByteBuffer buffer;
  write(buffer);
  return buffer.ToBytes();
}

void FrameSeeds() {
  // The first two bytes seed the receive sizes.
  const Bytes login = Written([](ByteBuffer& b) {
    b.WriteInt(1001);
    b.WriteString("hero");
    // This is 2^53 + 1, the smallest positive integer a double can't hold: a reader that went
    // through a double would give back 9007199254740992.
    b.WriteLong(9007199254740993);
  });
  // These two bytes only steer the target. The frame itself begins at the third byte.
  Bytes one = {0x01, 0x00};
  const Bytes first = Frame(101, login);
  one.insert(one.end(), first.begin(), first.end());
  Seed("frame", "one-frame", one);

  Bytes several = {0x2A, 0x07};
  // Three whole frames one after the other: an empty body, a body of one byte, and the largest id
  // 16 bits can hold.
  for (const Bytes& f : {Frame(1, {}), Frame(2, Written([](ByteBuffer& b) { b.WriteByte(7); })), Frame(65535, login)})
    several.insert(several.end(), f.begin(), f.end());
  // A frame still arriving: its header and half its body.
  const Bytes partial = Frame(3, login);
  // The cut is at half the length of the whole frame, header included, so the stream ends while
  // this frame is still incomplete.
  several.insert(several.end(), partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(partial.size() / 2));
  Seed("frame", "several-frames", several);
}

void ByteBufferSeeds() {
  // One byte N, N operations (op % 19: 0 byte, 1 short, 2 ushort, 3 int, 4 uint,
  // 5 lint, 6 long, 7 ulint, 8 float, 9 double, 10 uuid, 11 string, 12 bytes,
  // 13 buffer, 14 buffer(len) + 4 bytes, 15 guid), then the data.
  const auto seed = [](const std::string& name, const Bytes& ops, const Bytes& data) {
    // The count has to fit one byte, so a seed can list at most 255 entries; with 256 the cast
    // would give 0.
    Bytes input = {static_cast<std::uint8_t>(ops.size())};
    input.insert(input.end(), ops.begin(), ops.end());
    input.insert(input.end(), data.begin(), data.end());
    Seed("byte-buffer", name, input);
  };
  // The calls below must stay in the order of the operation list, since the data carries no types:
  // operation 0 takes the WriteByte, 1 the WriteShort, and so on to 10, which takes the WriteUUID.
  seed("numbers", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, Written([](ByteBuffer& b) {
         b.WriteByte(200);
         b.WriteShort(-2);
         b.WriteUShort(65535);
         b.WriteInt(-100000);
         b.WriteUInt(4000000000u);
         b.WriteLInt(-1);
         b.WriteLong(1234567890123);
         b.WriteULInt(18446744073709551615ull);
         b.WriteFloat(1.5f);
         // This is the IEEE double 0x3FF8000000000000 with its lowest byte first.
         b.WriteBytes(std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF8, 0x3F});  // 1.5 as the reader takes it
         b.WriteUUID("9007199254740993");
       }));
  // The 5, 0, 0, 0 after 14 are that operation's four length bytes, lowest first, and match the
  // five characters of "fixed". They are part of ops, so the leading count is 10. In the data, the
  // ints 3 and 2 are lengths written by hand before the three bytes and "ok"; "fixed" has none
  // because its length is in the operation list.
  seed("texts", {11, 11, 12, 13, 14, 5, 0, 0, 0, 15}, Written([](ByteBuffer& b) {
         b.WriteString("héllo");
         b.WriteString("");
         b.WriteInt(3);
         b.WriteBytes(std::vector<std::uint8_t>{1, 2, 3});
         b.WriteInt(2);
         b.WriteBuffer("ok");
         b.WriteBuffer("fixed");
         b.WriteGUID("0123456789abcdef");
       }));
}

void ResourceIndexSeeds() {
  // Save takes a path, so each index goes through this one temporary file and is read back before
  // the next seed uses the file again.
  const fs::path file = fs::temp_directory_path() / ("holmfast-seeds-" + std::to_string(::getpid()) + ".gra");
  const auto seed = [&](const std::string& name, const std::vector<std::string>& paths) {
    OriginalResInfo index;
    index.Format(paths);
    index.Save(file.string());
    Seed("resource-index", name, engine::files::ReadBytes(file.string()).value());
  };
  seed("empty", {});
  // Two entries differ only in their extension, Icon.png and Icon.jpg. ui.v2 and Btn.Big.prefab
  // have dots that do not start an extension, and the last path is not ASCII.
  seed("entries", {"Assets/ResForPackage/UI/Main/Icon.png", "Assets/ResForPackage/Audio/Hit.ogg",
                   "Assets/ResForPackage/ui.v2/Btn.Big.prefab", "Assets/ResForPackage/UI/Main/Icon.jpg",
                   "Assets/ResForPackage/界面/按钮.png"});
  fs::remove(file);
}

void PbSeeds() {
  namespace gpb = google::protobuf;
  gpb::FileDescriptorSet set;
  Require(gpb::TextFormat::ParseFromString(fuzz::kPbSchema, &set), "the pb schema");
  gpb::DescriptorPool pool;
  // BuildFile needs the files a schema imports to be in the pool already, so the set must list
  // each file after its imports.
  for (const auto& file : set.file()) Require(pool.BuildFile(file) != nullptr, "a pb schema file");
  // Messages made by the factory depend on it, and it depends on the pool. The declaration order
  // destroys the factory before the pool, and each message is gone when its seed call returns.
  gpb::DynamicMessageFactory factory(&pool);
  const auto seed = [&](const std::string& name, std::size_t type, const std::string& text) {
    // The index does two jobs: it picks the message type here and becomes the first byte of the
    // seed. Reordering kPbTypes therefore changes what the numbers passed below mean.
    const gpb::Descriptor* descriptor = pool.FindMessageTypeByName(fuzz::kPbTypes[type]);
    std::unique_ptr<gpb::Message> message(factory.GetPrototype(descriptor)->New());
    Require(gpb::TextFormat::ParseFromString(text, message.get()), "a pb seed");
    Seed("pb-decode", name, std::string(1, static_cast<char>(type)) + message->SerializeAsString());
  };
  // The doubled backslashes leave octal escapes for the text format to read: \303\251 is é in
  // UTF-8, and \000\377 are the bytes 0 and 255. u32 and u64 hold the largest values of their
  // widths.
  seed("scalars", 0,
       "i32: -5 i64: 9007199254740993 u32: 4294967295 u64: 18446744073709551615 s32: -7 s64: -9 "
       "f32: 7 f64: 8 sf32: -9 sf64: -10 fl: 1.5 db: -0.25 b: true str: 'h\\303\\251llo' raw: '\\000\\377' "
       "color: BLUE opt: 0");
  seed("item", 1, "id: 3 name: 'sword' tags: [1, 2, 3]");
  seed("bag", 2,
       "items { id: 1 name: 'a' } items { id: 2 } counts { key: 'gold' value: 10 } by_id { key: 5 value { id: 5 } } "
       "item { id: 9 } colors: [RED, BLUE] names: ['x', ''] flags { key: true value: 'on' } big: 18446744073709551615 "
       "child { text: 'inner' child { number: 4 } }");
  std::string deep;
  // Opens 90 nested children, sets a number in the innermost and closes them all again. Protobuf's
  // own binary parser stops at 100 levels by default, so this is deep but still within that limit.
  for (int i = 0; i < 90; ++i) deep += "child { ";
  deep += "number: 1";
  for (int i = 0; i < 90; ++i) deep += " }";
  seed("deep-bag", 2, deep);
  seed("account", 3, "name: 'hero' level: 3");
}


// Manifests as the bundle builder writes them: a chain, a diamond and a ring of dependencies.
void AssetManifestSeeds() {
  using Bundles = std::map<std::string, engine::AssetBundleManifest::Bundle>;
  const auto seed = [](const std::string& name, const Bundles& bundles) {
    Seed("asset-manifest", name, engine::AssetBundleManifest(bundles).ToJson());
  };
  // An MD5 of a short name stands in for a bundle's hash: it has the right form and is the same on
  // every run.
  const auto hash = [](const std::string& name) { return engine::Md5Hex(name); };
  seed("empty", {});
  seed("area", {{"main/login.bundle3d", {hash("login"), {"texture/common.bundle3d"}}},
                {"texture/common.bundle3d", {hash("common"), {}}}});
  // a needs b and c, and both need d, so d is reached twice. c also names elsewhere.bundle3d,
  // which has no entry in this manifest.
  seed("diamond", {{"a.bundle3d", {hash("a"), {"b.bundle3d", "c.bundle3d"}}},
                   {"b.bundle3d", {hash("b"), {"d.bundle3d"}}},
                   {"c.bundle3d", {hash("c"), {"d.bundle3d", "elsewhere.bundle3d"}}},
                   {"d.bundle3d", {hash("d"), {}}}});
  // a needs b, b needs c and c needs a again, so a walk that does not remember where it has been
  // would not end. d has an empty hash and names itself as well as a.
  seed("ring", {{"a.bundle3d", {hash("a"), {"b.bundle3d"}}},
                {"b.bundle3d", {hash("b"), {"c.bundle3d"}}},
                {"c.bundle3d", {hash("c"), {"a.bundle3d"}}},
                {"d.bundle3d", {"", {"a.bundle3d", "d.bundle3d"}}}});
  // Written by hand to leave members out: x has neither hash nor dependencies, and y has only an
  // empty hash.
  Seed("asset-manifest", "members-left-out", std::string(R"({"bundles": {"x.bundle3d": {}, "y": {"hash": ""}}})"));
}

// Sprite tables as the atlas packer writes them.
void UiAtlasSeeds() {
  const auto seed = [](const std::string& name, int width, int height, std::vector<uikit::UISpriteData> sprites) {
    uikit::PackedAtlas atlas;
    atlas.width = width;
    atlas.height = height;
    atlas.sprites = std::move(sprites);
    // Only the table is written, so the atlas needs its size and sprites but no picture.
    Seed("ui-atlas", name, atlas.TableJson());
  };
  seed("empty", 1, 1, {});
  seed("sprites", 128, 64,
       {{"button", 0, 0, 40, 24, 8, 8, 8, 8, 0, 0, 0, 0},
        {"icon", 41, 0, 16, 16, 0, 0, 0, 0, 1, 2, 3, 4},
        {"按钮", 58, 0, 3, 5, 1, 0, 1, 0, 0, 0, 0, 0}});
  // Sprites with most members missing, written by hand because the lambda above starts from
  // complete sprite records.
  Seed("ui-atlas", "members-left-out", std::string(R"({"sprites": [{"name": "dot"}, {"name": "bar", "width": 9}]})"));
}

// Small fonts cut from the test font (fonts-dejavu-core) down to the
// characters of a text, with their kerning and ligatures.
void FontFaceSeeds() {
  const auto seed = [](const std::string& name, const std::string& file, const std::u32string& text) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/" + file;
    // Gives null when the file can't be read, which the check below turns into a message naming
    // the missing font package.
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    Require(blob != nullptr, ("reading " + path + " (scripts/install-deps.sh installs fonts-dejavu-core)").c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    // The set belongs to the input, so it is filled in place and not released here. HarfBuzz also
    // keeps glyphs these characters can turn into, such as a ligature for f and i.
    for (char32_t c : text) hb_set_add(hb_subset_input_unicode_set(input), c);
    hb_face_t* subset = hb_subset_or_fail(face, input);
    Require(subset != nullptr, "cutting a font");
    hb_blob_t* cut = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(cut, &length);
    // The string copies the font data, which has to happen before the blob is released because the
    // pointer belongs to the blob. The length is passed since font data contains zero bytes.
    Seed("font-face", name, std::string(bytes, length));
    hb_blob_destroy(cut);
    hb_face_destroy(subset);
    hb_subset_input_destroy(input);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  };
  seed("latin", "DejaVuSans.ttf", U"Hi fi AV Wa");
  // Adds characters beyond ASCII: Å, the Greek Ω and the Cyrillic ж, followed by a combining acute
  // accent that has to be placed on the letter before it.
  seed("bold", "DejaVuSans-Bold.ttf", U"Hi fi AV Wa\u00C5\u03A9\u0436\u0301");
  seed("serif", "DejaVuSerif.ttf", U"ffi Ty\u0301 Wa");
  // Arabic runs from right to left, and its letters change shape with their neighbours.
  seed("arabic", "DejaVuSans.ttf", U"\u0633\u0644\u0627\u0645 ");
  seed("mono", "DejaVuSansMono.ttf", U"Hi\U0001F642");
}

// Tiny clips made by ffmpeg from its test sources, in the codecs and
// containers the player is documented to take.
void VideoSeeds() {
  // Packed uses the same folder name and removes that folder when it starts and when it ends.
  // Calling it while clips are being made here would delete them.
  const fs::path folder = fs::temp_directory_path() / ("holmfast-seeds-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const auto seed = [&](const std::string& name, const std::string& sound, const std::string& codecs,
                        const std::string& format) {
    // The clip lasts 0.3 seconds at 10 frames a second, so three pictures. An empty sound argument
    // leaves out the second input and gives a clip without an audio track.
    const fs::path clip = folder / name;
    // Bit-exact and single-threaded, so the same ffmpeg always writes the same bytes.
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=10:duration=0.3" + sound +
        " -map_metadata -1 -fflags +bitexact -flags +bitexact -threads 1 " + codecs + " -pix_fmt yuv420p -f " +
        format + " '" + clip.string() + "' </dev/null";
    // The command runs through the shell and must return 0. Its input comes from /dev/null so that
    // ffmpeg does not read keys from the terminal.
    Require(std::system(command.c_str()) == 0, ("ffmpeg making " + name + " (scripts/install-deps.sh installs it)").c_str());
    Seed("video", name, engine::files::ReadBytes(clip.string()).value());
  };
  // The leading space matters: this text is joined directly to "duration=0.3" in the command.
  const std::string tone = " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.3";
  seed("vp9-opus.webm", tone, "-c:v libvpx-vp9 -deadline realtime -c:a libopus", "webm");
  seed("vp8-vorbis.webm", tone, "-c:v libvpx -deadline realtime -c:a libvorbis", "webm");
  seed("av1.mkv", "", "-c:v libaom-av1 -cpu-used 8 -usage realtime", "matroska");
  seed("vp9.mp4", "", "-c:v libvpx-vp9 -deadline realtime", "mp4");
  fs::remove_all(folder);
}

// Device files with every member, and with only some.
void DeviceProfileSeeds() {
  // The Sdk class holds one member each of the JSON types boolean, whole number, fraction, string
  // and null.
  Seed("device-profile", "every-member", std::string(R"({
  "battery_level": 0.5, "battery_state": 2,
  "storage_free": 6000000000, "storage_total": 128000000000,
  "permissions": ["android.permission.CAMERA"], "installed_apps": ["com.a", "com.b"],
  "qq_group_joins": true, "brightness": 10, "network_type": 0, "unique_id": "id-1",
  "java": {"com.x.Sdk": {"Ready": true, "Level": 3, "Scale": 1.5, "Name": "x", "Self": null}},
  "missing_classes": ["com.x.Gone"]
}
)"));
  Seed("device-profile", "empty", std::string("{}"));
  // a.B appears twice on purpose of the data: as a class without members and in the list of
  // missing classes.
  Seed("device-profile", "java",
       std::string(R"({"java": {"com.holmfast.game.device.Util": {"GetBatteryLevel": 0.25}, "a.B": {}},)"
                   R"( "network_type": 2, "missing_classes": ["a.B"]})"));
}

// Recordings as the recorder writes them during a run.
void InputReplaySeeds() {
  using engine::InputEvent;
  // The recorder writes into the local stream, so the text is taken only after the callback has
  // made all its calls.
  const auto seed = [](const std::string& name, const std::function<void(engine::InputRecorder&)>& run) {
    std::ostringstream text;
    engine::InputRecorder recorder(text);
    run(recorder);
    Seed("input-replay", name, text.str());
  };
  // Frames 3 and 5 have events but no recorded time, and frame 4 has no line at all, so the frame
  // numbers have a gap. 1.0 / 60 has no exact decimal form, which tests how times are written and
  // read back.
  seed("keys-and-mouse", [](engine::InputRecorder& r) {
    r.RecordFrameTime(1, 1.0 / 60);
    r.Record(1, InputEvent::Key(engine::KeyCode::Escape, true));
    r.RecordFrameTime(2, 0.0165);
    r.Record(2, InputEvent::Key(engine::KeyCode::Escape, false));
    r.Record(2, InputEvent::MouseMove({12.5f, 300, 0}));
    r.Record(3, InputEvent::MouseButton(0, true, {12.5f, 300, 0}));
    r.Record(5, InputEvent::MouseButton(0, false, {13, 299.75f, 0}));
  });
  // Two fingers are down at once; in frame 12 one is lifted and the other cancelled. The
  // coordinates reach from 5e-3 to 1e7, and frame 14 has a time of zero and no events.
  seed("touches-and-gyro", [](engine::InputRecorder& r) {
    r.RecordFrameTime(10, 0.1);
    r.Record(10, InputEvent::TouchEvent(InputEvent::Type::TouchDown, 0, {100, 200, 0}));
    r.Record(10, InputEvent::TouchEvent(InputEvent::Type::TouchDown, 1, {5e-3f, 1e7f, 0}));
    r.Record(11, InputEvent::TouchEvent(InputEvent::Type::TouchMove, 0, {101, 199, 0}));
    r.Record(12, InputEvent::TouchEvent(InputEvent::Type::TouchUp, 0, {101, 199, 0}));
    r.Record(12, InputEvent::TouchEvent(InputEvent::Type::TouchCancel, 1, {0, 0, 0}));
    engine::GyroReading gyro;
    // The squares add up to 0.01 + 0.04 + 0.09 + 0.86 = 1, so this is a unit quaternion.
    gyro.attitude = {0.1f, -0.2f, 0.3f, 0.927362f};
    gyro.rotationRate = {0.01f, 0, -3.5f};
    gyro.userAcceleration = {1e-8f, 2, -0.5f};
    r.Record(13, InputEvent::Gyroscope(gyro));
    r.RecordFrameTime(14, 0);
  });
}

void HttpRequestSeeds() {
  // The first byte seeds the piece sizes; the rest is what a client sends.
  const auto seed = [](const std::string& name, char pieces, const std::string& requests) {
    // The target also takes its largest piece size from this byte, as 1 + byte % 64: "curl" with 1
    // arrives in pieces of one or two bytes, "long-head" with 6 in pieces of up to seven.
    Seed("http-request", name, std::string(1, pieces) + requests);
  };
  seed("curl", 1, "GET /version.json HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\n\r\n");
  seed("resume", 2,
       "GET /patch/lua.upkl?v=3 HTTP/1.1\r\nHost: cdn\r\nRange: bytes=1000-,-20\r\nConnection: keep-alive\r\n\r\n");
  seed("pipelined", 3,
       "HEAD /a%20b/c.bin HTTP/1.1\r\nHost: x\r\n\r\nGET http://x/d HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"
       "GET /e HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  seed("post", 4, "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n\r\nhello");
  // Tries to climb out with encoded dots in both letter cases, with a plain .., and through up and
  // out, the names of the links the target creates in its served folder. Its lines end in a bare
  // \n.
  seed("traversal", 5, "GET /patch/%2e%2e/%2E%2E/up/out/../secret HTTP/1.1\nHost: x\n\n");
  // Longer than a head may be, so that inputs reach the bounds.
  seed("long-head", 6, "GET /" + std::string(8000, 'a') + " HTTP/1.1\r\nHost: x\r\nX: " + std::string(9000, 'b') + "\r\n\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: %s CORPUS_DIR\nWrites the seed inputs of every fuzz target below CORPUS_DIR.\n";
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::printf(usage, argv[0]);
    return 0;
  }
  // An argument starting with a dash is refused, so a mistyped option does not become a corpus
  // folder.
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, usage, argv[0]);
    return 2;
  }
  corpus = argv[1];
  engine::Log::SetConsoleEnabled(false);
  Chlxor::Init();
  UpkSeeds();
  LzmaSeeds();
  VersionRecordSeeds();
  Md5ListSeeds();
  AssetBundleSeeds();
  FrameSeeds();
  ByteBufferSeeds();
  ResourceIndexSeeds();
  PbSeeds();
  AssetManifestSeeds();
  UiAtlasSeeds();
  // This step needs the DejaVu fonts and the next one ffmpeg. Where either is missing the run ends
  // there: the seeds above are already written, those below are not.
  FontFaceSeeds();
  VideoSeeds();
  DeviceProfileSeeds();
  InputReplaySeeds();
  HttpRequestSeeds();
  fuzz::WriteMediaSeeds(corpus);
  return 0;
}
