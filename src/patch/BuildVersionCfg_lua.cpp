// Describes BuildVersionCfg to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "patch/BuildVersionCfg.h"

namespace Holmfast {

// Binds the channel entry, the record and its Config under the names scripts use. The method
// pointers are the C++ ones, so scripts meet the same rules and exceptions.
void RegisterBuildVersionCfg(engine::ClassRegistry& registry) {
  // An entry has the client record's fields (VersionCfg.Config's) and its own.
  using Entry = BuildVersionCfg::BuildVersionConfig;
  // Naming VersionConfig as the base is what gives an entry the client fields; only its own six
  // are listed here.
  auto& e = registry.Class<Entry, VersionConfig>("BuildVersionConfig", "Holmfast");
  e.Field("is_editor", &Entry::is_editor);
  e.Field("is_build", &Entry::is_build);
  e.Field("is_debug", &Entry::is_debug);
  e.Field("is_build_add", &Entry::is_build_add);
  e.Field("is_update_soft_version", &Entry::is_update_soft_version);
  e.Field("nick_name", &Entry::nick_name);
  e.Method("UpChanelSoftVersion", &Entry::UpChanelSoftVersion);
  e.Method("SaveChanelSoftServerVersion", &Entry::SaveChanelSoftServerVersion);

  auto& c = registry.Class<BuildVersionCfg>("BuildVersionCfg", "Holmfast");
  c.Constructor<>();
  c.Constructor<std::string>();
  // Create returns a record by value; the wrapper moves it into shared ownership for the script's
  // handle.
  c.Static("Create",
           [](const std::string& json) { return std::make_shared<BuildVersionCfg>(BuildVersionCfg::Create(json)); });
  c.Method("LoadForJsonString", &BuildVersionCfg::LoadForJsonString);
  c.Method("LoadByString", &BuildVersionCfg::LoadByString);
  c.Method("Load", &BuildVersionCfg::Load);
  c.Method("Save", &BuildVersionCfg::Save);
  c.Method("GetSaveString", &BuildVersionCfg::GetSaveString);
  // Writing goes through SetVersion, so assigning version in a script updates the entries as well.
  c.Property("version", [](const BuildVersionCfg& b) { return b.version(); },
             [](BuildVersionCfg& b, const std::string& version) { b.SetVersion(version); });
  // Each entry as it stands; change entries through the record's operations.
  c.Property("config_list", [](const BuildVersionCfg& b) { return b.config_list(); });
  // A copy of the record's Config: its version and entries.
  c.Property("config", [](const BuildVersionCfg& b) { return b.config(); });
  c.Method("AddConfig", &BuildVersionCfg::AddConfig);
  // DelConfig counts from 0, unlike Lua's own sequences, which start at 1.
  c.Method("DelConfig", &BuildVersionCfg::DelConfig);
  c.Method("RollBackVersion", &BuildVersionCfg::RollBackVersion);
  c.Method("ResetChanelSoftVersion", &BuildVersionCfg::ResetChanelSoftVersion);
  c.Method("UpVersion", &BuildVersionCfg::UpVersion);
  // With isUp false this is a pure preview; with true it also reads Version.lua, but the record
  // stays unchanged either way.
  c.Method("ViewNextVersion", &BuildVersionCfg::ViewNextVersion);
  c.Method("SaveServerVersion", &BuildVersionCfg::SaveServerVersion);

  using Config = BuildVersionCfg::Config;
  auto& config = registry.Class<Config>("Config", "Holmfast.BuildVersionCfg");
  config.Constructor<>();
  // Plain fields: setting version on a Config does not touch its entries, and on one taken from
  // the record's config property it changes only that copy.
  config.Field("version", &Config::version);
  config.Field("config_list", &Config::config_list);
}

}  // namespace Holmfast
