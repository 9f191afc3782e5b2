#include "engine/ClassRegistry.h"
#include "engine/Texture2D.h"
#include "script/UtilBridge.h"
#include "script/UtilHttp.h"
#include "script/UtilInvoke.h"
#include "startup/Bindings.h"
#include "startup/UtilPlatform.h"

namespace Holmfast {

void RegisterUtilScript(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.Static("CallMethod", [](const std::string& module, const std::string& func, const engine::Variant::Array& args) {
    Util::CallMethod(module, func, args);
  });
  c.Static("CallMethod", [](const std::string& module, const std::string& func) { Util::CallMethod(module, func); });
  c.Static("DoString", &Util::DoString);
  c.Static("DoPath", &Util::DoPath);
  c.Static("DoUrl", &Util::DoUrl);
  c.Static("ChlxorDoPath", &Util::ChlxorDoPath);
  c.Static("InvokeFunc", &Util::InvokeFunc);
  c.Static("CancelInvokeFunc", &Util::CancelInvokeFunc);
  c.Static("CancelAllInvokeFunc", &Util::CancelAllInvokeFunc);
  c.Static("UpdateInvokeFunc", &Util::UpdateInvokeFunc);
  c.Static("HttpPost", &Util::HttpPost);
  c.Static("DisposeHttpPostLuaFunction", &Util::DisposeHttpPostLuaFunction);
  c.Static("isHttps", &Util::isHttps);
  c.Static("DownLoadText", &Util::DownLoadText);
  c.Static("DownLoadTexture2D", &Util::DownLoadTexture2D);
  // Nothing holds unused assets in this engine: loads are dropped with their
  // last reference, so there is nothing to unload.
  c.Static("ClearMemory", [] {});
}

void RegisterEngineClasses(engine::ClassRegistry& registry) {
  auto& t = registry.Class<engine::Texture2D>("Texture2D", "Engine");
  t.Property("width", &engine::Texture2D::width);
  t.Property("height", &engine::Texture2D::height);
  t.Field("name", &engine::Texture2D::name);
  t.Method("GetRawTextureData", [](const engine::Texture2D& texture) {
    return std::make_shared<engine::ByteArray>(texture.GetRawTextureData());
  });
  t.Method("EncodeToPNG",
           [](const engine::Texture2D& texture) { return std::make_shared<engine::ByteArray>(texture.EncodeToPNG()); });
}

}  // namespace Holmfast
