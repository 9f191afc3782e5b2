// Describes the motion behaviours to the class registry, for scripts and content.
#include "effects/SceneMotion.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

// Each string is the name seen through the registry and is independent of the C++ identifier
// beside it. Renaming a member here alone leaves scripts and content working; changing a string
// does not.
void RegisterSceneMotion(engine::ClassRegistry& registry) {
  auto& look = registry.Class<LookAtCam, engine::Component>("LookAtCam", "Holmfast");
  look.Field("toLookAtCam", &LookAtCam::toLookAtCam);
  look.Field("v", &LookAtCam::v);

  auto& fov = registry.Class<Fov, engine::Component>("Fov", "Holmfast");
  fov.Field("fov", &Fov::fov);
  fov.Field("ca", &Fov::ca);

  // Settings and working state are registered side by side. PosChange overwrites `pos` and
  // `startPos` in Start, so values given to them before that are lost.
  auto& pc = registry.Class<PosChange, engine::Component>("PosChange", "Holmfast");
  pc.Field("IsRotX", &PosChange::IsRotX);
  pc.Field("IsRotY", &PosChange::IsRotY);
  pc.Field("IsRotZ", &PosChange::IsRotZ);
  pc.Field("RotAngle", &PosChange::RotAngle);
  pc.Field("IsTranX", &PosChange::IsTranX);
  pc.Field("IsTranY", &PosChange::IsTranY);
  pc.Field("IsTranZ", &PosChange::IsTranZ);
  pc.Field("TranSpeed", &PosChange::TranSpeed);
  pc.Field("TranOffset", &PosChange::TranOffset);
  pc.Field("x", &PosChange::x);
  pc.Field("y", &PosChange::y);
  pc.Field("z", &PosChange::z);
  pc.Field("pos", &PosChange::pos);
  pc.Field("startPos", &PosChange::startPos);

  auto& tr = registry.Class<Translation, engine::Component>("Translation", "Holmfast");
  tr.Field("IsTranX", &Translation::IsTranX);
  tr.Field("IsTranY", &Translation::IsTranY);
  tr.Field("IsTranZ", &Translation::IsTranZ);
  tr.Field("TranSpeed", &Translation::TranSpeed);
  // `time` is the setting, the duration of the slide; `exeTime` is the running counter that
  // OnEnable sets back to zero.
  tr.Field("time", &Translation::time);
  tr.Field("pos", &Translation::pos);
  tr.Field("startPos", &Translation::startPos);
  tr.Field("exeTime", &Translation::exeTime);

  // `tem` is rewritten on every Update, so it is useful for reading only.
  registry.Class<TuoLuoYi, engine::Component>("TuoLuoYi", "Holmfast").Field("tem", &TuoLuoYi::tem);
  // Has no fields to register: its mesh is fixed in Start.
  registry.Class<PlaneMesh, engine::Component>("PlaneMesh", "Holmfast");

  auto& refl = registry.Class<InfoToReflMaterial, engine::Component>("InfoToReflMaterial", "Holmfast");
  refl.Field("boundingBox", &InfoToReflMaterial::boundingBox);
  refl.Field("land", &InfoToReflMaterial::land);
  // The last three are results that Start computes from `boundingBox`.
  refl.Field("BMin", &InfoToReflMaterial::BMin);
  refl.Field("BMax", &InfoToReflMaterial::BMax);
  refl.Field("centerBBox", &InfoToReflMaterial::centerBBox);
}

}  // namespace Holmfast
