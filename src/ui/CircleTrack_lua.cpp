// Describes CircleTrack to the class registry; a curve is given as its keys,
// [time, value] or [time, value, inTangent, outTangent].
#include <optional>
#include <utility>

#include "engine/reflect/ArgumentConversion.h"
#include "engine/reflect/ClassRegistry.h"
#include "ui/CircleTrack.h"

namespace Holmfast {
namespace {

// A list of keys (nil: no curve), as object templates and scripts write it.
std::optional<engine::AnimationCurve> CurveFrom(const engine::Variant& keys) {
  // Without a curve GetScale returns 1 and GetRoteZ 0; an empty array instead makes a curve with
  // no keys.
  if (keys.isNil()) return std::nullopt;
  constexpr const char* kForm = "a key is [time, value] or [time, value, inTangent, outTangent]";
  if (!keys.isArray()) throw engine::ConversionError(kForm);
  // Filled locally, so a bad key throws before the setter assigns and the track keeps its former
  // curve.
  engine::AnimationCurve curve;
  for (const engine::Variant& key : keys.AsArray()) {
    if (!key.isArray()) throw engine::ConversionError(kForm);
    const auto& v = key.AsArray();
    // Tangents come as a pair, so three numbers are refused. [0.5, 1] leaves both tangents at the
    // Keyframe defaults; [0.5, 1, 0, 2] sets them to 0 and 2.
    if (v.size() != 2 && v.size() != 4) throw engine::ConversionError(kForm);
    engine::Keyframe k;
    k.time = engine::FromVariant<float>(v[0]);
    k.value = engine::FromVariant<float>(v[1]);
    if (v.size() == 4) {
      k.inTangent = engine::FromVariant<float>(v[2]);
      k.outTangent = engine::FromVariant<float>(v[3]);
    }
    curve.AddKey(k);
  }
  return curve;
}

// Writes the four-number form, so a key given as [0, 1] reads back with its tangents, and
// CurveFrom accepts the result.
engine::Variant KeysOf(const std::optional<engine::AnimationCurve>& curve) {
  if (!curve) return {};
  engine::Variant::Array keys;
  for (const engine::Keyframe& k : curve->keys())
    keys.push_back(engine::Variant(engine::Variant::Array{engine::Variant(k.time), engine::Variant(k.value),
                                                          engine::Variant(k.inTangent), engine::Variant(k.outTangent)}));
  return engine::Variant(std::move(keys));
}

}  // namespace

void RegisterCircleTrack(engine::ClassRegistry& registry) {
  auto& c = registry.Class<CircleTrack, engine::Component>("CircleTrack");
  c.Field("cloneTp", &CircleTrack::cloneTp);
  c.Field("backGround", &CircleTrack::backGround);
  c.Property("scaleCurve", [](const CircleTrack& t) { return KeysOf(t.scaleCurve); },
             [](CircleTrack& t, engine::Variant keys) { t.scaleCurve = CurveFrom(keys); });
  c.Property("rotationCurveZ", [](const CircleTrack& t) { return KeysOf(t.rotationCurveZ); },
             [](CircleTrack& t, engine::Variant keys) { t.rotationCurveZ = CurveFrom(keys); });
  c.Field("rotaAngel", &CircleTrack::rotaAngel);
  c.Field("radius", &CircleTrack::radius);
  c.Field("pointCnt", &CircleTrack::pointCnt);
  c.Field("userCnt", &CircleTrack::userCnt);
  c.Field("speed", &CircleTrack::speed);
  c.Field("minAngel", &CircleTrack::minAngel);
  c.Field("maxAngel", &CircleTrack::maxAngel);
  c.Field("userAction", &CircleTrack::userAction);
  c.Field("acceleration", &CircleTrack::acceleration);
  c.Field("autoMovePoints", &CircleTrack::autoMovePoints);
  c.Field("autoMoveEndAction", &CircleTrack::autoMoveEndAction);
  c.Property("userCount", [](const CircleTrack& t) { return t.userCnt; }, &CircleTrack::SetUserCount);
  c.Property("userCountOnly", [](const CircleTrack& t) { return t.userCnt; }, &CircleTrack::SetUserCountOnly);
  c.Method("CreatePoints", &CircleTrack::CreatePoints);
  c.Method("GetPoint", &CircleTrack::GetPoint);
  c.Method("PointToCenter", &CircleTrack::PointToCenter);
  c.Method("Move", &CircleTrack::Move);
  c.Method("CanMoveDis", &CircleTrack::CanMoveDis);
  c.Method("SetMoveRange", &CircleTrack::SetMoveRange);
  c.Method("SetAutoMovePoints", &CircleTrack::SetAutoMovePoints);
  c.Method("AutoMove", &CircleTrack::AutoMove);
  c.Method("onPress", &CircleTrack::onPress);
  c.Method("CreateExPoint", &CircleTrack::CreateExPoint);
  c.Method("SetExPoint", &CircleTrack::SetExPoint);
  c.Method("UpdateExPoint", &CircleTrack::UpdateExPoint);
}

}  // namespace Holmfast
