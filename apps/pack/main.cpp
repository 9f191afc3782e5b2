// holmfast-pack: builds the parts of a package.
//   holmfast-pack bundle lua SRC_DIR OUT_DIR        script bundles from a Lua source tree
//   holmfast-pack bundle assets SRC OUT             asset bundles and their manifests
//   holmfast-pack cipher IN OUT                     a file enciphered for Util.ChlxorDoPath
//   holmfast-pack upk pack|extract|list ...         UPK archives
//   holmfast-pack lzma compress|decompress IN OUT   the compressed form of ".upkl" files
//   holmfast-pack patch zip|unzip ...               patch archives and "upkInfo.cfg"
//   holmfast-pack resinfo build ROOT OUT            the original resource index
//   holmfast-pack atlas SRC OUT                     a UI atlas from a folder of PNG sprites
//   holmfast-pack release --from OLD --to NEW --out DIR   what a patch server publishes
//   holmfast-pack model IN.gltf OUT                 a glTF model as the engine's model text
//   holmfast-pack api OUT                           editor annotations and lint globals of the script API
//   holmfast-pack new DIR [--name NAME]             a new game's folder
//   holmfast-pack build [OUT]                       a game folder's build (holmfast.json, lua/)
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <filesystem>
#include <iostream>

#include "codec/Chlxor.h"
#include "common/ProgressBar.h"
#include "common/Usage.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/reflect/ClassRegistry.h"
#include "script/ScriptBundles.h"
#include "startup/Bindings.h"
#include "startup/ProjectFile.h"
#include "tools/pack/AssetBundleBuilder.h"
#include "tools/pack/GameFolder.h"
#include "tools/pack/GltfImport.h"
#include "tools/pack/PackCommands.h"
#include "tools/pack/ReleaseBuilder.h"
#include "tools/pack/ScriptApi.h"
#include "tools/pack/UIAtlasPacker.h"

namespace {
namespace pack = Holmfast::pack;

// Like the other command functions here, it returns 0 when done and leaves errors to fly as
// exceptions, which main prints and turns into exit 1.
int BundleLua(const std::string& source, const std::string& out) {
  auto result = Holmfast::ScriptBundles::Pack(source, out);
  std::cout << "packed " << result.scripts << " scripts into " << result.bundles.size() << " bundles in " << out
            << "\n";
  // The listed scripts are part of the total printed above, not in addition to it; the line is
  // left out when there are none.
  if (!result.listed.empty())
    std::cout << result.listed.size() << " of them beyond the 25, listed in "
              << Holmfast::ScriptBundles::kListName << "\n";
  return 0;
}

// The classes must be registered before the build starts, because it checks templates and scenes
// against the registry while it packs.
int BundleAssets(const std::string& source, const std::string& out) {
  Holmfast::RegisterHostClasses();  // templates and scenes are checked against every class the client knows
  // The bar is gone when WithProgressBar returns, so the summary below does not land on the bar's
  // line. The lambda's `auto` parameter takes whatever progress type the bar hands out.
  auto s = holmfast_app::WithProgressBar("bundle", [&](auto p) { return Holmfast::BuildAssetBundles(source, out, p); });
  fmt::print("packed {} assets into {} bundles and {} manifests in {}\n", s.assets, s.bundles, s.manifests, out);
  return 0;
}

// Packs first and writes afterwards. PackAtlas is not told the output's name, so a folder it
// refuses leaves an earlier atlas as it was.
int Atlas(const std::string& source, const std::string& out, const uikit::AtlasPackOptions& options) {
  const uikit::PackedAtlas atlas = uikit::PackAtlas(source, options);
  uikit::WriteAtlas(atlas, out);
  fmt::print("packed {} sprites into {}.png ({}x{}) and {}.atlas.json\n", atlas.sprites.size(), out, atlas.width,
             atlas.height, out);
  return 0;
}

// Enciphers and deciphers alike: run on its own output, the command gives the plain file back. The
// whole input is in memory before anything is written, so IN and OUT may name the same file.
int Cipher(const std::string& in, const std::string& out) {
  auto bytes = engine::files::ReadBytes(in);
  // An unreadable file comes back as an empty optional, not as an exception, so it is turned into
  // one here with the file's name in it.
  if (!bytes) throw std::runtime_error(in + ": cannot read");
  Holmfast::Chlxor::Init();
  Holmfast::Chlxor::DecodeAll(*bytes);  // the cipher is its own inverse
  // The view carries the size explicitly, so zero bytes in the enciphered data do not cut the
  // output short.
  engine::files::WriteAtomic(out, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return 0;
}

// Works in memory until the model has been converted, written as text and read back. The output
// folder and file are touched after that, so a failed import leaves nothing half made.
int ImportModel(const std::string& in, const std::string& out) {
  // Shared by the import and the read-back below; each fills it with its reason when it gives no
  // model.
  std::string error;
  auto model = engine::ImportGltf(in, error);
  if (!model) throw std::runtime_error(in + ": " + error);
  // What the tool writes, the engine must read: a text its reader refuses is no output.
  const std::string text = model->Write();
  // The parsed model is thrown away, as only the fact that the text parses matters here.
  if (!engine::Model::Parse(text, error)) throw std::runtime_error(in + ": the model text would not read back: " + error);
  // A bare file name goes into the current folder, which is there.
  if (const auto folder = std::filesystem::path(out).parent_path(); !folder.empty())
    engine::files::CreateDirectories(folder.string());
  // Writes the very text that was read back above, not a second conversion of the model.
  engine::files::WriteAtomic(out, text);
  fmt::print("imported {} nodes, {} meshes and {} clips into {}\n", model->nodes.size(), model->meshes.size(),
             model->clips.size(), out);
  return 0;
}

// Describes what is in the class registry at the moment of the call, so the registration has to
// come first; without it the host's classes would be missing from the annotations and the lint
// globals.
int ScriptApi(const std::string& out) {
  // What the host binds into a client's state: every folder's classes.
  Holmfast::RegisterHostClasses();
  const auto files = pack::WriteScriptApi(engine::ClassRegistry::Instance(), out);
  fmt::print("described {} classes in {}, {} and {}\n", files.classes, files.annotations, files.luarc,
             files.luacheckrc);
  return 0;
}

// An empty name means that --name was not given. The name is then taken from the folder, so it is
// passed by value and filled in here.
int NewGame(const std::string& folder, std::string name) {
  // "games/foo" gives "foo". A path with a slash at its end has an empty file name, and the
  // current folder gives "."; both are left to the next step.
  if (name.empty()) name = std::filesystem::path(folder).lexically_normal().filename().string();
  // The absolute path, once normalised, ends in a slash in these cases, so the name is that of its
  // parent path: in /home/me, "games/foo/" becomes /home/me/games/foo/ and gives "foo", and "."
  // becomes /home/me/ and gives "me".
  if (name.empty() || name == ".")
    name = std::filesystem::absolute(folder).lexically_normal().parent_path().filename().string();
  const auto files = pack::WriteNewGame(folder, name);
  fmt::print("made the game {} in {}: {} files; its README.md says how to run, pack, release and serve it\n", name,
             folder, files.size());
  return 0;
}

// Reads the project file first, as the default output folder comes from it.
int BuildGame(const std::string& projectFolder, std::string out) {
  const auto project = Holmfast::ProjectFile::Read(std::filesystem::path(projectFolder) / Holmfast::ProjectFile::kFileName);
  // The same place the player looks by default: it takes the project's package folder and adds
  // StreamingAssets to it, so a build without OUT can be played without naming folders.
  if (out.empty()) out = (project.packageFolder() / "StreamingAssets").string();
  const auto build = pack::BuildGame(project, out);
  fmt::print("built {} {}: {} scripts in {} bundles in {}\n", project.title, build.version, build.scripts,
             build.bundles, out);
  return 0;
}

}  // namespace

// Declares the commands, parses the line into the locals below and then runs the one command that
// was given. CLI11 holds references to these locals, so they have to live until the parse is done.
int main(int argc, char** argv) {
  CLI::App cli{"holmfast-pack: builds the parts of a Holmfast package"};
  // Exactly one command must be given, and the groups (bundle, upk, lzma, patch, resinfo) ask the
  // same of theirs. The chain of tests at the end relies on this: one command at most is set, so
  // their order does not matter.
  cli.require_subcommand(1);
  bool verbose = false;
  cli.add_flag("-v,--verbose", verbose, "show the engine log of the archive commands on stderr");

  auto* bundle = cli.add_subcommand("bundle", "build bundles");
  bundle->require_subcommand(1);
  auto* lua = bundle->add_subcommand("lua", "one script bundle per directory of a Lua source tree");
  // Shared by `bundle lua` and `bundle assets`, which cannot both be given in one call.
  std::string source, out;
  // With the check, a wrong path is a usage error with exit 2, found before any work starts.
  // OUT_DIR has none, so a folder that is not there yet is accepted.
  lua->add_option("SRC_DIR", source, "the Lua source tree")->required()->check(CLI::ExistingDirectory);
  lua->add_option("OUT_DIR", out, "where the .bundle3d files go (the package's lua/ folder)")->required();
  auto* assets = bundle->add_subcommand("assets", "asset bundles and their manifests from an asset source tree");
  assets->footer(
      "Every folder below SRC that holds files is one bundle, named by its path in lower case\n"
      "(SRC/UI/Main/ -> OUT/ui/main.bundle3d). Assets by extension: .template.json object templates,\n"
      ".scene.json scenes, .wav/.ogg sounds, .ttf/.otf and .font.json fonts, .png/.jpg/.jpeg textures,\n"
      ".txt/.json/.lua/.xml/.csv texts, anything else bytes; named by the file name without it, in\n"
      "lower case. Hidden and .meta files are left out. Templates and scenes are read as the loader\n"
      "reads them, every field against the classes the client knows.\n"
      "Bundles below avatar/, scenes/ and ui/ are listed in the manifests OUT/avatar/avatar,\n"
      "OUT/scenes/scenes and OUT/ui/ui, every other bundle in OUT/patch, with their hashes and the\n"
      "bundles their templates and scenes refer to ({\"asset\": \"ui/common/icon\"}). References stay\n"
      "within an area (any may use resources/). OUT is replaced whole, and only when all of SRC packs.");
  assets->add_option("SRC", source, "the asset source tree")->required()->check(CLI::ExistingDirectory);
  assets->add_option("OUT", out, "the folder of bundles and manifests to write (replaced whole)")->required();

  auto* cipher = cli.add_subcommand("cipher", "encipher a file with the script cipher and the built-in key");
  std::string in, cipherOut;
  cipher->add_option("IN", in, "the plain file")->required()->check(CLI::ExistingFile);
  cipher->add_option("OUT", cipherOut, "the enciphered file")->required();

  // Positional arguments shared by the commands below; each command takes two at most.
  std::string first, second;

  auto* upk = cli.add_subcommand("upk", "UPK archives: a folder tree in one file, uncompressed");
  upk->require_subcommand(1);
  // These paths carry no check of their own. A missing file gets past the parse and is left to the
  // command, whose exceptions end in exit 1 and not in the usage error's 2.
  auto* upkPack = upk->add_subcommand("pack", "pack every file below FOLDER (except .meta files) into ARCHIVE");
  upkPack->add_option("FOLDER", first, "the folder to pack")->required();
  upkPack->add_option("ARCHIVE", second, "the .upk file to write")->required();
  auto* upkExtract = upk->add_subcommand("extract", "extract ARCHIVE below OUTDIR, replacing files already there");
  upkExtract->add_option("ARCHIVE", first, "the .upk file")->required();
  upkExtract->add_option("OUTDIR", second, "the folder to extract into")->required();
  // Takes one path, so `second` stays empty and must not be used for this command.
  auto* upkList = upk->add_subcommand("list", "list the entries of ARCHIVE: id, start, size, path");
  upkList->add_option("ARCHIVE", first, "the .upk file")->required();

  auto* lzma = cli.add_subcommand("lzma", "the LZMA form of .upkl files (5 property bytes, 8-byte length, stream)");
  lzma->require_subcommand(1);
  auto* compress = lzma->add_subcommand("compress", "compress IN into OUT (lc 3, lp 0, pb 2, 4 MiB dictionary)");
  compress->add_option("IN", first, "the file to compress")->required();
  compress->add_option("OUT", second, "the compressed file")->required();
  auto* decompress = lzma->add_subcommand("decompress", "decompress IN (ours or xz --format=lzma) into OUT");
  decompress->add_option("IN", first, "the compressed file")->required();
  decompress->add_option("OUT", second, "the decompressed file")->required();

  auto* patch = cli.add_subcommand("patch", "patch archives (.upkl) and their list upkInfo.cfg");
  patch->require_subcommand(1);
  // One variable for `zip` and `unzip`, both of which run an engine loop; its value here is the
  // default that --help shows.
  int fps = 60;
  auto* zip = patch->add_subcommand(
      "zip", "pack every folder of PACKAGE_PATH/patch into PACKAGE_PATH/patch_upk/<folder>.upkl and upkInfo.cfg");
  zip->add_option("PACKAGE_PATH", first, "the package folder (Util.PackagePath)")->required();
  auto* unzip = patch->add_subcommand(
      "unzip", "unpack the archives PACKAGE_ROOT/upkInfo.cfg lists into DATA_DIR/base, as the client does");
  // May be a URL, which a check for an existing folder would refuse.
  unzip->add_option("PACKAGE_ROOT", first, "the package root folder, or a URL ending in /")->required();
  unzip->add_option("DATA_DIR", second, "the data directory")->required();
  // Gives both commands the same option. 0 has a meaning of its own here, so the check lets it
  // through and refuses negative numbers.
  for (auto* command : {zip, unzip})
    command->add_option("--fps", fps, "frames per second of the engine loop; 0 runs frames back to back")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);

  auto* resinfo = cli.add_subcommand("resinfo", "the original resource index (resinfo.gra)");
  resinfo->require_subcommand(1);
  auto* resinfoBuild = resinfo->add_subcommand(
      "build", "index every file below ROOT (the project's Assets/ResForPackage folder) into OUT");
  resinfoBuild->add_option("ROOT", first, "the resource folder")->required();
  resinfoBuild->add_option("OUT", second, "the index to write (the package's patch/resinfo.gra)")->required();

  auto* atlas = cli.add_subcommand("atlas", "a UI atlas: the PNG sprites of a folder in one image and its sprite table");
  // Declared before its options, because capture_default_str reads the current values for --help.
  // Changing a default in the struct changes the help text with it.
  uikit::AtlasPackOptions atlasOptions;
  // The output is a name without extension, as two files are made from it: "ui/main" gives
  // ui/main.png and ui/main.atlas.json.
  std::string atlasSource, atlasOut;
  atlas->add_option("SRC", atlasSource, "the folder of sprites (*.png, and borders.json)")
      ->required()
      ->check(CLI::ExistingDirectory);
  atlas->add_option("OUT", atlasOut, "the atlas to write, without extension: OUT.png and OUT.atlas.json")->required();
  // Both ends of the range are allowed, so 0 packs the sprites edge to edge.
  atlas->add_option("--spacing", atlasOptions.spacing, "transparent pixels between sprites")
      ->capture_default_str()
      ->check(CLI::Range(0, 64));
  atlas->add_option("--max-size", atlasOptions.maxSize, "the largest width or height of the atlas")
      ->capture_default_str()
      ->check(CLI::Range(16, 16384));
  atlas->footer(
      "Each SRC/<name>.png is the sprite <name>; fully transparent edges are trimmed and kept as its padding.\n"
      "Borders for sliced sprites come from SRC/borders.json: {\"button\": [left, bottom, right, top]} in pixels\n"
      "(bordered sprites are not trimmed). The same folder always gives the same bytes. Put OUT.png and\n"
      "OUT.atlas.json in an asset folder: the bundle holds them as the texture <name> and the text <name>.atlas.");
  auto* release = cli.add_subcommand("release", "compare two built packages and write what the patch server publishes");
  // The step needs its value before the option is declared, so that --help shows it and a call
  // without --step uses it.
  std::string releaseFrom, releaseTo, releaseOut, releaseStep = "minor";
  release->add_option("--from", releaseFrom, "the build clients have (its content folder, with version.json)")
      ->required()
      ->check(CLI::ExistingDirectory);
  release->add_option("--to", releaseTo, "the new build (its content folder, with version.json)")
      ->required()
      ->check(CLI::ExistingDirectory);
  release->add_option("--out", releaseOut, "the release folder to write (replaced whole)")->required();
  // The check also guards the choice of `place` further down, which takes every word other than
  // "major" and "minor" as "patch".
  release->add_option("--step", releaseStep, "the part of the old version to step when the new build's is not higher")
      ->capture_default_str()
      ->check(CLI::IsMember({"major", "minor", "patch"}));
  release->footer(
      "Files whose MD5 differs travel in patch archives, one per top-level folder (root.upkl for files\n"
      "directly in the build). DIR gets version.json, upkInfo.cfg, the .upkl archives, patchMd5.lua\n"
      "(name, MD5, archive), upkMd5.lua (archive, MD5, size) and summary.txt. The same builds give\n"
      "the same bytes.");
  auto* model = cli.add_subcommand("model", "a glTF 2.0 model (.gltf or .glb) as the engine's model text");
  std::string modelIn, modelOut;
  model->add_option("IN", modelIn, "the .gltf or .glb file")->required()->check(CLI::ExistingFile);
  model->add_option("OUT", modelOut, "the model text to write (a text asset of a bundle: NAME.model.json)")->required();

  auto* api = cli.add_subcommand("api", "the script API for editors and the linter: annotations, .luarc.json, .luacheckrc");
  // Not checked for existence, as the folder is created when it is missing.
  std::string apiOut;
  api->add_option("OUT", apiOut, "the game folder to write them into (created when missing)")->required();
  api->footer(
      "Writes OUT/.holmfast/holmfast-api.lua (every class, namespace and global the host binds, in the Lua\n"
      "language server's annotation format), OUT/.luarc.json (points the language server at it) and\n"
      "OUT/.luacheckrc (the same names as luacheck globals with their fields). See docs/editor.md.");

  auto* newGame = cli.add_subcommand("new", "a new game's folder: scripts, a first screen, holmfast.json, a README");
  // The folder may be missing, so it has no check. An empty newName tells NewGame to take the name
  // from the folder.
  std::string newFolder, newName;
  newGame->add_option("DIR", newFolder, "the folder to make (missing or empty)")->required();
  newGame->add_option("--name", newName, "the game's name: letters, digits, _ and - (default: DIR's name)");
  newGame->footer(
      "Writes DIR/holmfast.json (docs/project-file.md), DIR/lua/game.lua, DIR/lua/screens/first.lua,\n"
      "DIR/lua/network/server.lua and DIR/README.md with the commands to run, pack, release and serve it.\n"
      "The update flow is the host's module holmfast.update. A DIR that exists and is not empty is refused.");
  auto* build = cli.add_subcommand("build", "a game folder's build: version.json and the script bundles of lua/");
  // An empty buildOut tells BuildGame to use the project's own package folder. The "." makes the
  // command work from inside a game folder without --project.
  std::string buildProject = ".", buildOut;
  build->add_option("OUT", buildOut, "the build folder (default: the project's package/StreamingAssets)");
  build->add_option("--project", buildProject, "the game folder, with holmfast.json (default: the current folder)")
      ->check(CLI::ExistingDirectory);

  // Leaves with 0 after --help and with 2 after a usage error. Past this line the command and its
  // required arguments are known to be there.
  if (auto exitCode = holmfast_app::ParseCommandLine(cli, argc, argv)) return *exitCode;
  // The archive commands' errors reach the user as exceptions; their engine log (every
  // frame of a patch routine, every folder packed) only with --verbose.
  if (!*lua && !*cipher && !*atlas) engine::Log::SetConsoleEnabled(verbose);
  // Turns what any command throws into one line on stderr and exit 1, so the functions above need
  // no error handling of their own.
  try {
    // A subcommand converts to true when it was given on the command line. The tests name the
    // innermost commands, such as *lua and not *bundle, because a group is true for each command
    // inside it.
    if (*newGame) return NewGame(newFolder, newName);
    if (*build) return BuildGame(buildProject, buildOut);
    if (*lua) return BundleLua(source, out);
    if (*assets) return BundleAssets(source, out);
    if (*cipher) return Cipher(in, cipherOut);
    if (*atlas) return Atlas(atlasSource, atlasOut, atlasOptions);
    if (*release) {
      // The part of the version to step, counted from the left: major 1, minor 2, patch 3. Without
      // --step this is 2.
      const int place = releaseStep == "major" ? 1 : releaseStep == "minor" ? 2 : 3;
      auto s = holmfast_app::WithProgressBar(
          "release", [&](auto p) { return pack::BuildRelease(releaseFrom, releaseTo, releaseOut, place, p); });
      fmt::print("{}written to {}\n", pack::FormatReleaseSummary(s), releaseOut);
      return 0;
    }
    if (*model) return ImportModel(modelIn, modelOut);
    if (*api) return ScriptApi(apiOut);
    // From here on `first` and `second` mean what the command bound them to: folder and archive
    // for `pack`, archive and folder for `extract`. These branches do not return; they meet at the
    // return 0 at the end.
    if (*upkPack) {
      auto s = holmfast_app::WithProgressBar("pack", [&](auto p) { return pack::UpkPack(first, second, p); });
      fmt::print("packed {} files ({} bytes) into {} ({} bytes)\n", s.files, s.bytes, second, s.archiveBytes);
    } else if (*upkExtract) {
      auto s = holmfast_app::WithProgressBar("extract", [&](auto p) { return pack::UpkExtract(first, second, p); });
      fmt::print("extracted {} files ({} bytes) into {}\n", s.files, s.bytes, second);
    } else if (*upkList) {
      // The listing goes in as an argument, not as the format string, so a path with braces in it
      // is printed as it stands.
      fmt::print("{}", pack::FormatListing(pack::UpkList(first)));
    } else if (*compress) {
      // For both lzma commands inBytes is the size of the file read and outBytes that of the file
      // written, so the larger figure stands first when compressing helped and last when
      // decompressing.
      auto s = holmfast_app::WithProgressBar("compress", [&](auto p) { return pack::LzmaCompress(first, second, p); });
      fmt::print("compressed {} bytes into {} bytes in {}\n", s.inBytes, s.outBytes, second);
    } else if (*decompress) {
      auto s = holmfast_app::WithProgressBar("decompress", [&](auto p) { return pack::LzmaDecompress(first, second, p); });
      fmt::print("decompressed {} bytes into {} bytes in {}\n", s.inBytes, s.outBytes, second);
    } else if (*zip) {
      // Gives one entry for each archive made, and the sizes are printed per archive. The total is
      // the number of entries, so a package without patch folders would report 0.
      auto archives = holmfast_app::WithProgressBar("zip", [&](auto p) { return pack::PatchZip(first, p, fps); });
      for (const auto& a : archives)
        fmt::print("{}.upkl: {} bytes ({} bytes uncompressed)\n", a.name, a.upklBytes, a.upkBytes);
      fmt::print("packed {} archives into {}/patch_upk with upkInfo.cfg\n", archives.size(), first);
    } else if (*unzip) {
      // Runs the client's own patch steps frame by frame, so --fps affects how long it takes as
      // well as the size of the archives; the time is printed for that reason.
      auto s = holmfast_app::WithProgressBar("unzip", [&](auto p) { return pack::PatchUnzip(first, second, p, fps); });
      fmt::print("unpacked {} archives into {}/base in {:.0f} ms\n", s.archives, second, s.elapsedMilliseconds);
    } else if (*resinfoBuild) {
      // The one command of this chain, besides `list`, that runs without a bar: its call takes no
      // progress function.
      auto entries = pack::ResInfoBuild(first, second);
      fmt::print("indexed {} resources into {}\n", entries, second);
    }
  } catch (const std::exception& e) {
    // The program's name in front tells the message apart from others when several tools run in
    // one script. Any bar has gone by now, as the exception left WithProgressBar first.
    std::cerr << "holmfast-pack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
