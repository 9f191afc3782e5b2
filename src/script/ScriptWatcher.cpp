#include "script/ScriptWatcher.h"

#include <system_error>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/reflect/Variant.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "engine/assets/AssetBundle.h"
#include "lua/HotSwap.h"
#include "lua/LuaState.h"
#include "patch/GlobalPath.h"
#include "script/LuaManager.h"
#include "script/ScriptBundles.h"

namespace Holmfast {
namespace fs = std::filesystem;
namespace {

struct ReloadErrorDisplay {
  std::function<void(const std::string& message)> show;
};

}  // namespace

std::function<void(const std::string& message)>& ScriptWatcher::errorDisplay() {
  return engine::ClientContext::Current().Get<ReloadErrorDisplay>().show;
}

void ScriptWatcher::Watch(std::string source) {
  source_ = fs::absolute(source).lexically_normal().string();
  // The folder the host's URL for the bundles names ("file://<folder>/lua").
  std::string url = GlobalPath::GetRelPath("lua");
  if (url.starts_with("file://")) url.erase(0, 7);
  bundleFolder_ = fs::path(url).lexically_normal().string();
  tree_.emplace(
      source_, [](const fs::path& file) { return file.extension() == ".lua"; },
      engine::Engine::Current().realtimeSinceStartup());
  engine::Log::Info("watching " + source_ + " for script changes; bundles go to " + bundleFolder_);
}

std::string ScriptWatcher::CompileErrors() const {
  auto* host = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  std::string errors;
  for (const std::string& name : tree_->files()) {
    auto text = engine::files::ReadText(source_ + "/" + name);
    if (!text) continue;  // gone meanwhile: the next look sees it
    // Compiled in the running state without being run; the chunk is dropped.
    auto results = host->lua()->CallFunction("loadstring", std::vector<engine::Variant>{*text, "@" + name});
    if (results.size() >= 2 && results[0].isNil()) errors += (errors.empty() ? "" : "\n") + results[1].AsString();
  }
  return errors;
}

void ScriptWatcher::Update() {
  if (!tree_) return;
  auto* host = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  if (!host || !host->lua()) return;  // between two states: look again later
  auto changed = tree_->Poll(engine::Engine::Current().realtimeSinceStartup());
  if (!changed) return;

  if (const std::string errors = CompileErrors(); !errors.empty()) {
    engine::Log::Error("script reload skipped, the running scripts stay: " + errors);
    if (auto& display = errorDisplay()) display(errors);
    return;
  }
  try {
    auto packed = ScriptBundles::Pack(source_, bundleFolder_);
    ++reloads_;
    const std::string what = "scripts changed: packed " + std::to_string(packed.scripts) + " scripts into " +
                             std::to_string(packed.bundles.size()) + " bundles; ";
    if (auto& display = errorDisplay()) display("");
    if (restartOnChange) {
      engine::Log::Info(what + "restarting the scripts");
      host->Restart();
    } else {
      engine::Log::Info(what + "swapping in the changed ones");
      SwapIn(*host, *changed, packed.bundles);
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("script reload failed, the running scripts stay: ") + e.what());
    if (auto& display = errorDisplay()) display(e.what());
  }
}

void ScriptWatcher::SwapIn(LuaManager& host, const std::vector<std::string>& paths,
                           const std::vector<std::string>& bundles) {
  for (const std::string& file : bundles) {
    std::string error;
    if (auto bundle = engine::AssetBundle::LoadFromFile(file, error))
      host.loader()->AddBundleEx("lua/" + fs::path(file).filename().string(), std::move(bundle));
    else
      engine::Log::Error(error);
  }
  std::vector<lua::ChangedScript> scripts;
  for (const std::string& path : paths)
    if (auto text = engine::files::ReadText(source_ + "/" + path)) scripts.push_back({path, std::move(*text)});
  const lua::SwapOutcome outcome = lua::HotSwap(*host.lua(), scripts);
  for (const std::string& error : outcome.errors) {
    engine::Log::Error("script reload skipped, the running one stays: " + error);
    if (auto& display = errorDisplay()) display(error);
  }
  if (outcome.swapped.empty()) return;
  std::string names;
  engine::Variant::Array list;
  for (const std::string& name : outcome.swapped) {
    names += (names.empty() ? "" : ", ") + name;
    list.emplace_back(name);
  }
  engine::Log::Info("scripts swapped in: " + names);
  if (host.lua()->GetFunction("game.OnReload", false))
    host.CallFunction("game.OnReload", {engine::Variant(std::move(list))});
}

}  // namespace Holmfast
