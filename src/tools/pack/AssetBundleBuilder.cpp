#include "tools/pack/AssetBundleBuilder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Content.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/io/Md5.h"

namespace Holmfast {
namespace {

namespace fs = std::filesystem;
using engine::AssetKind;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kBundleSuffix = ".bundle3d";
// The bundle Resources::Load reads: always there, so never a dependency.
constexpr std::string_view kBuiltInBundle = "resources.bundle3d";
constexpr std::string_view kManifestAsset = "assetbundlemanifest";

// An area's bundles are listed in its own manifest; "" is the main one.
struct Area {
  std::string_view prefix;
  std::string_view manifest;
};
constexpr std::array<Area, 4> kAreas{{{"", "patch"}, {"avatar/", "avatar/avatar"},
                                      {"scenes/", "scenes/scenes"}, {"ui/", "ui/ui"}}};

const Area& AreaOf(std::string_view bundle) {
  for (std::size_t i = 1; i < kAreas.size(); ++i)
    if (bundle.starts_with(kAreas[i].prefix)) return kAreas[i];
  return kAreas[0];
}

std::string AreaText(const Area& area) {
  return area.prefix.empty() ? "the main area" : "area " + std::string(area.prefix);
}

struct KindRule {
  std::string_view suffix;
  AssetKind kind;
};
// Longest suffixes first: "x.template.json" is a template, not a text.
constexpr std::array<KindRule, 16> kKinds{{{".template.json", AssetKind::ObjectTemplate},
                                           {".scene.json", AssetKind::Scene},
                                           {".font.json", AssetKind::BitmapFont},
                                           {".wav", AssetKind::AudioClip},
                                           {".ogg", AssetKind::AudioClip},
                                           {".ttf", AssetKind::Font},
                                           {".otf", AssetKind::Font},
                                           {".png", AssetKind::Texture},
                                           {".jpg", AssetKind::Texture},
                                           {".jpeg", AssetKind::Texture},
                                           {".txt", AssetKind::Text},
                                           {".json", AssetKind::Text},
                                           {".lua", AssetKind::Text},
                                           {".xml", AssetKind::Text},
                                           {".csv", AssetKind::Text},
                                           {".bytes", AssetKind::Bytes}}};

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The kind and asset name of a lower-cased file name. Any other file is
// bytes, named without its last extension.
std::pair<AssetKind, std::string> KindAndName(const std::string& fileName) {
  for (const auto& rule : kKinds)
    if (fileName.size() > rule.suffix.size() && fileName.ends_with(rule.suffix))
      return {rule.kind, fileName.substr(0, fileName.size() - rule.suffix.size())};
  auto dot = fileName.rfind('.');
  return {AssetKind::Bytes, dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot)};
}

struct SourceAsset {
  std::string path;       // as the user names it: SRC/relative
  std::string bundle;     // "ui/main.bundle3d"
  std::string reference;  // "ui/main/login"
  std::string name;       // "login"
  AssetKind kind;
};

// Each error is collected, so one run reports every faulty file.
class Problems {
 public:
  void Add(std::string text) { texts_.push_back(std::move(text)); }
  void ThrowIfAny() const {
    if (texts_.empty()) return;
    std::string joined;
    for (const auto& text : texts_) joined += (joined.empty() ? "" : "\n") + text;
    throw AssetBundleBuildError(joined);
  }

 private:
  std::vector<std::string> texts_;
};

bool Hidden(const fs::path& path) { return path.filename().string().starts_with('.'); }

// The asset files below `source`, each with its bundle and name, in path order.
std::vector<SourceAsset> FindAssets(const fs::path& source, Problems& problems) {
  std::vector<fs::path> files;
  try {
    for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
      if (Hidden(it->path())) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      // An entry whose type cannot be told (a looping link) is kept, to be reported as unreadable.
      std::error_code error;
      bool regular = it->is_regular_file(error);
      if ((regular || error) && !Lower(it->path().filename().string()).ends_with(".meta")) files.push_back(it->path());
    }
  } catch (const fs::filesystem_error& e) {
    throw AssetBundleBuildError(e.path1().string() + ": cannot read the folder (" + e.code().message() + ")");
  }
  std::sort(files.begin(), files.end());

  std::vector<SourceAsset> assets;
  for (const auto& file : files) {
    auto relative = file.lexically_relative(source);
    auto folder = Lower(relative.parent_path().generic_string());
    if (folder.empty()) {
      problems.Add(file.string() + ": an asset must be in a folder below the source folder (the folder is its bundle)");
      continue;
    }
    auto [kind, name] = KindAndName(Lower(relative.filename().string()));
    assets.push_back({file.string(), folder + std::string(kBundleSuffix), folder + "/" + name, name, kind});
  }
  return assets;
}

// Bundle names the loader could not use.
void CheckBundleNames(const std::vector<SourceAsset>& assets, Problems& problems) {
  std::set<std::string> seen;
  for (const auto& asset : assets) {
    if (!seen.insert(asset.bundle).second) continue;
    auto folder = fs::path(asset.path).parent_path().string();
    const auto& area = AreaOf(asset.bundle);
    if (!area.prefix.empty() && asset.bundle.find(area.prefix, area.prefix.size()) != std::string::npos)
      // The loader drops every occurrence of the prefix to find a bundle in its manifest.
      problems.Add(folder + ": bundle \"" + asset.bundle + "\" holds its area's prefix \"" +
                   std::string(area.prefix) + "\" a second time; the loader could not find it");
    if (asset.bundle.starts_with(std::string(kAreas[0].manifest) + "/"))
      problems.Add(folder + ": bundle \"" + asset.bundle + "\" would need a folder \"patch\" where the main manifest is");
  }
}

struct Bundle {
  engine::AssetBundle::Entries entries;
  std::map<std::string, std::string> dependencies;  // bundle -> the first file referring to it
};

using ByReference = std::map<std::string, const SourceAsset*>;

// The assets of the tree made as the loader makes them, each once: what the
// templates and scenes are read against, so that what the loader would refuse
// is refused here.
class MadeAssets {
 public:
  MadeAssets(const ByReference& byReference, const std::map<std::string, Bundle>& bundles)
      : byReference_(byReference), bundles_(bundles) {}

  // The asset `reference` names, or nullptr (`error` set when its file is no such asset).
  std::shared_ptr<engine::Object> Make(const std::string& reference, std::string& error) {
    auto source = byReference_.find(Lower(reference));
    if (source == byReference_.end()) return nullptr;
    const SourceAsset& asset = *source->second;
    if (auto made = made_.find(asset.reference); made != made_.end()) {
      error = made->second.error;
      return made->second.asset;
    }
    auto bundle = bundles_.find(asset.bundle);
    if (bundle == bundles_.end() || !bundle->second.entries.contains(asset.name)) return nullptr;  // unreadable
    Made result;
    if (asset.kind == AssetKind::ObjectTemplate) {
      // Of the class the loader gives; the template itself is read on its own,
      // not here, where references between templates could go round in a circle.
      result.asset = engine::GameObject::CreateTemplate(asset.name);
    } else {
      const std::string folder = asset.reference.substr(0, asset.reference.size() - asset.name.size());
      auto sibling = [this, folder](std::string_view name) {
        std::string ignored;
        return Make(folder + std::string(name), ignored);
      };
      result.asset = engine::AssetBundle::MakeAsset(asset.kind, asset.name, bundle->second.entries.at(asset.name).data,
                                                    Resolver(), sibling, result.error);
    }
    error = result.error;
    return made_.emplace(asset.reference, std::move(result)).first->second.asset;
  }

  engine::AssetResolver Resolver() {
    return [this](std::string_view reference) {
      std::string ignored;  // a faulty asset is reported for its own file
      return Make(std::string(reference), ignored);
    };
  }

 private:
  struct Made {
    std::shared_ptr<engine::Object> asset;
    std::string error;
  };
  const ByReference& byReference_;
  const std::map<std::string, Bundle>& bundles_;
  std::map<std::string, Made> made_;
};

// The file's content as the loader reads it: every field of every component
// against the class registry, asset references against the assets they name.
void CheckContent(const SourceAsset& asset, std::string_view text, MadeAssets& made, Problems& problems) {
  try {
    if (asset.kind == AssetKind::Scene) engine::ReadScene(text, made.Resolver());
    else engine::ReadObjectTemplate(text, made.Resolver());
  } catch (const engine::ContentError& e) {
    problems.Add(asset.path + ": " + e.what());
  }
}

// Every asset made as the loader would make it; a file it would refuse is reported.
void CheckAssets(const std::vector<SourceAsset>& assets, const ByReference& byReference,
                 const std::map<std::string, Bundle>& bundles, Problems& problems) {
  MadeAssets made(byReference, bundles);
  for (const auto& asset : assets) {
    auto bundle = bundles.find(asset.bundle);
    if (bundle == bundles.end() || !bundle->second.entries.contains(asset.name)) continue;  // unreadable
    const auto& data = bundle->second.entries.at(asset.name).data;
    std::string error;
    switch (asset.kind) {
      case AssetKind::ObjectTemplate:
      case AssetKind::Scene:
        CheckContent(asset, {reinterpret_cast<const char*>(data.data()), data.size()}, made, problems);
        break;
      case AssetKind::Texture:
        if (!made.Make(asset.reference, error)) problems.Add(asset.path + ": not an image (" + error + ")");
        break;
      case AssetKind::AudioClip:
      case AssetKind::Font:
      case AssetKind::BitmapFont:
        if (!made.Make(asset.reference, error)) problems.Add(asset.path + ": " + error);
        break;
      default: break;
    }
  }
}

using TemplateReferences = std::map<const SourceAsset*, std::vector<const SourceAsset*>>;

// Templates of one bundle that name each other round in a circle, which the
// loader would read without end (it refuses the reference that closes it).
void CheckTemplateCycles(const TemplateReferences& references, Problems& problems) {
  enum class State { Open, Done };
  std::map<const SourceAsset*, State> state;
  std::vector<const SourceAsset*> path;
  std::function<void(const SourceAsset*)> visit = [&](const SourceAsset* asset) {
    if (auto it = state.find(asset); it != state.end()) {
      if (it->second == State::Done) return;
      std::string chain;
      for (auto on = std::find(path.begin(), path.end(), asset); on != path.end(); ++on) chain += (*on)->name + " -> ";
      problems.Add(asset->path + ": reference cycle between templates of " + asset->bundle + ": " + chain + asset->name);
      return;
    }
    state[asset] = State::Open;
    path.push_back(asset);
    if (auto it = references.find(asset); it != references.end())
      for (const SourceAsset* target : it->second) visit(target);
    path.pop_back();
    state[asset] = State::Done;
  };
  for (const auto& [asset, targets] : references) visit(asset);
}

// The bundles with their entries and direct dependencies, every file read and checked.
std::map<std::string, Bundle> ReadBundles(const std::vector<SourceAsset>& assets, const BuildProgress& progress,
                                          double share, Problems& problems) {
  ByReference byReference;
  for (const auto& asset : assets) {
    auto [it, added] = byReference.emplace(asset.reference, &asset);
    if (!added) problems.Add(asset.path + ": asset \"" + asset.name + "\" of bundle \"" + asset.bundle +
                             "\" already comes from " + it->second->path);
  }

  std::map<std::string, Bundle> bundles;
  TemplateReferences withinBundles;
  std::size_t done = 0;
  for (const auto& asset : assets) {
    if (progress) progress(share * static_cast<double>(done++) / static_cast<double>(assets.size()));
    std::string error;
    auto text = engine::files::ReadText(asset.path, error);
    if (!text) {
      problems.Add(asset.path + ": cannot read (" + error + ")");
      continue;
    }
    auto& bundle = bundles[asset.bundle];
    bundle.entries[asset.name] = {asset.kind, Bytes(text->begin(), text->end())};
    if (asset.kind != AssetKind::ObjectTemplate && asset.kind != AssetKind::Scene) continue;
    std::vector<std::string> references;
    try {
      references = engine::ReferencesOf(*text);
    } catch (const engine::ContentError&) {
      continue;  // CheckAssets reports what the reader finds wrong
    }
    for (const auto& reference : references) {
      auto target = byReference.find(Lower(reference));
      if (target == byReference.end()) {
        problems.Add(asset.path + ": reference \"" + reference + "\" names no asset of the source tree");
        continue;
      }
      if (target->second->kind == AssetKind::Scene) {
        problems.Add(asset.path + ": reference \"" + reference + "\" names a scene, which is no asset");
        continue;
      }
      const auto& dependency = target->second->bundle;
      if (dependency == asset.bundle && target->second->kind == AssetKind::ObjectTemplate)
        withinBundles[&asset].push_back(target->second);
      if (dependency == asset.bundle || dependency == kBuiltInBundle) continue;
      const auto &from = AreaOf(asset.bundle), &to = AreaOf(dependency);
      if (from.prefix != to.prefix) {
        problems.Add(asset.path + ": reference \"" + reference + "\" goes from " + AreaText(from) + " to " +
                     AreaText(to) + "; a manifest lists dependencies within its own area only");
        continue;
      }
      bundle.dependencies.emplace(dependency, asset.path);
    }
  }
  CheckTemplateCycles(withinBundles, problems);
  CheckAssets(assets, byReference, bundles, problems);
  return bundles;
}

// Depth-first over the dependencies in name order; the first cycle met is reported.
class CycleFinder {
 public:
  explicit CycleFinder(const std::map<std::string, Bundle>& bundles) : bundles_(bundles) {}

  void Check() {
    for (const auto& [name, bundle] : bundles_) Visit(name);
  }

 private:
  enum class State { Open, Done };

  void Visit(const std::string& name) {
    if (auto it = state_.find(name); it != state_.end()) {
      if (it->second == State::Open) Report(name);
      return;
    }
    state_[name] = State::Open;
    path_.push_back(name);
    for (const auto& [dependency, file] : bundles_.at(name).dependencies) Visit(dependency);
    path_.pop_back();
    state_[name] = State::Done;
  }

  [[noreturn]] void Report(const std::string& start) {
    auto first = std::find(path_.begin(), path_.end(), start);
    std::string chain, files;
    for (auto it = first; it != path_.end(); ++it) {
      const auto& next = it + 1 == path_.end() ? start : *(it + 1);
      chain += *it + " -> ";
      files += (files.empty() ? "" : ", ") + bundles_.at(*it).dependencies.at(next) + " refers to " + next;
    }
    throw AssetBundleBuildError("reference cycle between bundles " + chain + start + " (" + files + ")");
  }

  const std::map<std::string, Bundle>& bundles_;
  std::map<std::string, State> state_;
  std::vector<std::string> path_;
};

Bytes AsBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Every output file by its path below OUT: the bundles, then a manifest per area.
std::map<std::string, Bytes> Serialize(const std::map<std::string, Bundle>& bundles, int& manifests) {
  std::map<std::string, Bytes> out;
  std::map<std::string_view, std::map<std::string, engine::AssetBundleManifest::Bundle>> listed;
  for (const auto& [name, bundle] : bundles) {
    auto bytes = engine::AssetBundle::Serialize(name, bundle.entries);
    const auto& area = AreaOf(name);
    auto& entry = listed[area.prefix][name.substr(area.prefix.size())];
    entry.hash = engine::Md5Hex(bytes);
    for (const auto& [dependency, file] : bundle.dependencies)
      entry.dependencies.push_back(dependency.substr(area.prefix.size()));
    out.emplace(name, std::move(bytes));
  }
  // Every manifest is written, so the loader finds each area's, even an empty one.
  for (const auto& area : kAreas) {
    engine::AssetBundleManifest manifest(listed[area.prefix]);
    engine::AssetBundle::Entries entries;
    entries[std::string(kManifestAsset)] = {AssetKind::Manifest, AsBytes(manifest.ToJson())};
    out.emplace(area.manifest, engine::AssetBundle::Serialize(area.manifest, entries));
  }
  manifests = static_cast<int>(kAreas.size());
  return out;
}

// The output and the source must not hold each other: replacing OUT would
// delete sources, or the next build would pack its own output.
void CheckFolders(const fs::path& source, const fs::path& out) {
  auto contains = [](const fs::path& outer, const fs::path& inner) {
    auto relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
  };
  if (contains(out, source) || contains(source, out))
    throw AssetBundleBuildError(out.string() + ": the output folder must not hold the source folder " +
                                source.string() + " nor be inside it");
}

void WriteFiles(const fs::path& folder, const std::map<std::string, Bytes>& files) {
  for (const auto& [relative, bytes] : files) {
    auto path = folder / relative;
    fs::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    if (!stream) throw std::system_error(errno, std::generic_category(), path.string() + ": cannot write");
  }
}

// Writes the files into a folder beside `out`, then puts it in place of `out`.
void ReplaceFolder(const fs::path& out, const std::map<std::string, Bytes>& files) {
  fs::create_directories(out.parent_path());
  const fs::path staged = engine::files::BesidePath(out.string(), engine::files::BesideKind::Temp);
  try {
    WriteFiles(staged, files);
    if (fs::exists(fs::symlink_status(out))) {
      const fs::path old = engine::files::BesidePath(out.string(), engine::files::BesideKind::Temp);
      fs::rename(out, old);
      try {
        fs::rename(staged, out);
      } catch (...) {
        fs::rename(old, out);
        throw;
      }
      fs::remove_all(old);
    } else {
      fs::rename(staged, out);
    }
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(staged, ignored);
    throw;
  }
}

fs::path Normal(const std::string& path) {
  auto normal = fs::absolute(path).lexically_normal();
  return normal.has_filename() ? normal : normal.parent_path();  // "out/" -> "out"
}

}  // namespace

AssetBundleBuildSummary BuildAssetBundles(const std::string& sourceDir, const std::string& outDir,
                                          const BuildProgress& progress) {
  const fs::path source = Normal(sourceDir), out = Normal(outDir);
  if (!fs::is_directory(source)) throw AssetBundleBuildError(sourceDir + ": no such folder");
  CheckFolders(source, out);

  Problems problems;
  auto assets = FindAssets(source, problems);
  CheckBundleNames(assets, problems);
  constexpr double kReadShare = 0.8;  // reading and checking is most of the work
  auto bundles = ReadBundles(assets, progress, kReadShare, problems);
  problems.ThrowIfAny();
  CycleFinder(bundles).Check();

  AssetBundleBuildSummary summary;
  summary.assets = static_cast<int>(assets.size());
  summary.bundles = static_cast<int>(bundles.size());
  auto files = Serialize(bundles, summary.manifests);
  ReplaceFolder(out, files);
  if (progress) progress(1.0);
  return summary;
}

}  // namespace Holmfast
