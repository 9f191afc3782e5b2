// Describes UtilGeneral to the class registry, for scripts and content.
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "script/UtilGeneral.h"
#include "script/UtilObjects.h"

namespace Holmfast {
void RegisterUtilGeneral(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.Static("Int", &Util::Int);
  c.Static("Float", &Util::Float);
  c.Static("Long", &Util::Long);
  // A whole-number pair draws an integer; anything else a float.
  c.Static("Random", [](std::int32_t min, std::int32_t max) { return Util::Random(min, max); });
  c.Static("Random", [](float min, float max) { return Util::Random(min, max); });
  c.Static("Uid", &Util::Uid);
  c.Static("GetTimeD", &Util::GetTimeD);
  c.Static("GetTime", &Util::GetTime);
  c.Static("CheckIsJson", &Util::CheckIsJson);
  c.Static("Log", &Util::Log);
  c.Static("LogWarning", &Util::LogWarning);
  c.Static("CreateFile", &Util::CreateFile);
  c.Static("CopyFile", &Util::CopyFile);
  c.Static("DelFile", &Util::DelFile);
  c.Static("LoadFile", &Util::LoadFile);
  c.Static("Compress", &Util::Compress);
  c.Static("Decompress", &Util::Decompress);
  c.Static("DecompressBase64ToString", &Util::DecompressBase64ToString);
  c.Static("Child", [](engine::GameObject* obj, const std::string& subnode) { return Util::Child(obj, subnode); });
  c.Static("Child", [](engine::Transform* t, const std::string& subnode) { return Util::Child(t, subnode); });
  c.Static("Peer", [](engine::GameObject* obj, const std::string& subnode) { return Util::Peer(obj, subnode); });
  c.Static("Peer", [](engine::Transform* t, const std::string& subnode) { return Util::Peer(t, subnode); });
  c.Static("ClearChild", &Util::ClearChild);
  c.Static("GetTransformByNames", &Util::GetTransformByNames);
  c.Static("GetAllTransform", &Util::GetAllTransform);
  c.Static("SetTransform", &Util::SetTransform);
  c.Static("FindRootObject", &Util::FindRootObject);
  c.Static("GetActiveSceneName", &Util::GetActiveSceneName);
  c.Static("SetGameObject", &Util::SetGameObject);
  c.Static("AddComponent", &Util::AddComponent);
  c.Static("GetType", &Util::GetType);
  c.Static("SetSkinnedMeshRendererEnabled", &Util::SetSkinnedMeshRendererEnabled);
  c.Static("GetAnimatorClipTime", &Util::GetAnimatorClipTime);
  c.Static("CheckAnimatorHaveAnimation", &Util::CheckAnimatorHaveAnimation);
  c.Static("GetAnimationNameSum", &Util::GetAnimationNameSum);
  c.Static("SetLayer", &Util::SetLayer);
  c.Static("GetLayer", &Util::GetLayer);
  c.Static("IsButtonDown_Fire1", &Util::IsButtonDown_Fire1);
  c.Static("SetAudioSourceRolloffMode", &Util::SetAudioSourceRolloffMode);
  c.Static("ClearMemory", [] { engine::Resources::UnloadUnusedAssets(); });
  c.Doc("ClearMemory", "Releases the assets of bundles unloaded without their objects that nothing uses any more.");
}

}  // namespace Holmfast
