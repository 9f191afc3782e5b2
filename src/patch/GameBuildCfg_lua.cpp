// Describes GameBuildCfg to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "patch/GameBuildCfg.h"

namespace Holmfast {

// The quoted strings are the names scripts use, separate from the C++ identifiers. A new setting
// needs a Field line here to be visible to scripts and an entry in Config::Members to reach the
// file.
void RegisterGameBuildCfg(engine::ClassRegistry& registry) {
  // Before its nested classes, whose namespace is this class's table.
  auto& c = registry.Class<GameBuildCfg>("GameBuildCfg", "Holmfast");
  c.Constructor<>();
  c.Method("LoadConfig", &GameBuildCfg::LoadConfig);
  c.Method("LoadConfigByString", &GameBuildCfg::LoadConfigByString);
  // Writes m_Config as it stands, so a script that edited a copy has to assign it back first.
  c.Method("SaveConfig", &GameBuildCfg::SaveConfig);
  c.Method("GetSaveConfigString", &GameBuildCfg::GetSaveConfigString);
  // Reading gives a copy of the settings; assigning one replaces them.
  c.Field("m_Config", &GameBuildCfg::m_Config);

  using Config = GameBuildCfg::Config;
  // The namespace string is the outer class's namespace plus its name, which places Config inside
  // the GameBuildCfg table.
  auto& config = registry.Class<Config>("Config", "Holmfast.GameBuildCfg");
  config.Constructor<>();
  config.Field("loadOrilRes", &Config::loadOrilRes);
  config.Field("loadPackRes", &Config::loadPackRes);
  config.Field("devFoldout", &Config::devFoldout);
  config.Field("developmentBuild", &Config::developmentBuild);
  config.Field("autoConnectProfiler", &Config::autoConnectProfiler);
  config.Field("nativeAot", &Config::nativeAot);
  config.Field("makeBase", &Config::makeBase);
  config.Field("makePatch", &Config::makePatch);
  config.Field("publish", &Config::publish);
  config.Field("research", &Config::research);
  config.Field("researchVersion", &Config::researchVersion);
  config.Field("openJpush", &Config::openJpush);
  // A nested value of type Rect, which is described below.
  config.Field("position", &Config::position);
  config.Field("testExtranet", &Config::testExtranet);
  config.Field("testExtranetChannelId", &Config::testExtranetChannelId);
  config.Field("testExtranetType", &Config::testExtranetType);

  using Rect = GameBuildCfg::Rect;
  // Also nested in GameBuildCfg, not in Config, although only Config holds one.
  auto& rect = registry.Class<Rect>("Rect", "Holmfast.GameBuildCfg");
  rect.Constructor<>();
  rect.Field("x", &Rect::x);
  rect.Field("y", &Rect::y);
  rect.Field("width", &Rect::width);
  rect.Field("height", &Rect::height);
}

}  // namespace Holmfast
