// Describes UtilHttp to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "script/UtilHttp.h"

namespace Holmfast {

void RegisterUtilHttp(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.Static("HttpPost", &Util::HttpPost);
  c.Static("DisposeHttpPostLuaFunction", &Util::DisposeHttpPostLuaFunction);
  c.Static("isHttps", &Util::isHttps);
  c.Static("DownLoadText", &Util::DownLoadText);
  c.Static("DownLoadTexture2D", &Util::DownLoadTexture2D);
}

}  // namespace Holmfast
