/*
 * Describes the Util functions and the basic scene and texture classes to the class registry,
 * which is how scripts come to see them. RegisterUtilScript adds static functions to
 * Holmfast.Util, and RegisterEngineClasses adds classes under the Engine namespace. Most entries
 * are plain function or member pointers; lambdas stand in where a call form, a return type or an
 * argument has to be adapted.
 */
#include "engine/Animator.h"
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
  // Two lambdas give scripts both call forms, with and without an argument list. Neither returns
  // anything, so a result of the called function does not reach the calling script.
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
  // GameManager::Update already steps the timers each frame. A script call in the same frame takes
  // the frame's time off again: at 0.1 s a frame, a 1 s timer would run out after about 5 frames,
  // not 10.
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
  // Scene objects are held weakly by scripts: a destroyed one reads as destroyed.
  auto& o = registry.Class<engine::GameObject>("GameObject", "Engine");
  o.Static("Find", [](const std::string& name) { return engine::GameObject::Find(name); });
  o.Property("name", [](const engine::GameObject& g) { return g.name(); },
             [](engine::GameObject& g, std::string name) { g.SetName(std::move(name)); });
  o.Property("activeSelf", &engine::GameObject::activeSelf);
  o.Property("activeInHierarchy", &engine::GameObject::activeInHierarchy);
  o.Method("SetActive", &engine::GameObject::SetActive);
  o.Method("GetInstanceID", &engine::GameObject::GetInstanceID);
  o.Field("layer", &engine::GameObject::layer);

  // transform() gives a reference, so the lambda takes its address to hand over a pointer to the
  // object's own transform, the same form that parent and GetChild arguments use.
  o.Property("transform", [](engine::GameObject& g) { return &g.transform(); });

  // A transform handle watches its object, so it reads as destroyed with it.
  auto& tr = registry.Class<engine::Transform>("Transform", "Engine");
  tr.Property("gameObject", &engine::Transform::gameObject);
  tr.Property("parent", &engine::Transform::parent);
  tr.Property("childCount", &engine::Transform::childCount);
  tr.Method("GetChild", &engine::Transform::GetChild);
  tr.Method("Find", [](const engine::Transform& t, const std::string& path) { return t.Find(path); });
  // A member function pointer carries no default arguments, so each call form has its own lambda,
  // and the short one leaves the default for `stays` to the C++ side.
  tr.Method("SetParent", [](engine::Transform& t, engine::Transform* parent) { t.SetParent(parent); });
  tr.Method("SetParent",
            [](engine::Transform& t, engine::Transform* parent, bool stays) { t.SetParent(parent, stays); });
  tr.Method("GetSiblingIndex", &engine::Transform::GetSiblingIndex);

  auto& c = registry.Class<engine::Component>("Component", "Engine");
  c.Property("transform", [](const engine::Component& component) { return &component.transform(); });
  c.Property("gameObject", &engine::Component::gameObject);
  c.Property("enabled", &engine::Component::enabled, &engine::Component::SetEnabled);

  registry.Class<engine::Animator>("Animator", "Engine").Base<engine::Component>();

  auto& t = registry.Class<engine::Texture2D>("Texture2D", "Engine");
  t.Property("width", &engine::Texture2D::width);
  t.Property("height", &engine::Texture2D::height);
  t.Field("name", &engine::Texture2D::name);
  // Each call builds a new byte array held by a shared pointer, so it stays alive for as long as
  // the script side keeps it. Large textures make repeated calls costly.
  t.Method("GetRawTextureData", [](const engine::Texture2D& texture) {
    return std::make_shared<engine::ByteArray>(texture.GetRawTextureData());
  });
  t.Method("EncodeToPNG",
           [](const engine::Texture2D& texture) { return std::make_shared<engine::ByteArray>(texture.EncodeToPNG()); });
}

}  // namespace Holmfast
