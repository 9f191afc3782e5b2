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
  c.Doc("HttpPost", "Posts formData to url; callback(isError, text) on a later frame, failures as \"error:\" + message.");
  c.Doc("DownLoadText", "Downloads url (a copy kept at localPath unless empty); callback(ok, text).");
  c.Doc("DownLoadTexture2D", "Downloads an image from url (a copy kept at localPath unless empty); callback(ok, texture).");
}

}  // namespace Holmfast
