// Describes GameTimer to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "script/GameTimer.h"

namespace Holmfast {
namespace {
// The script class GameTimer.
struct GameTimerClass {};
}  // namespace

void RegisterGameTimer(engine::ClassRegistry& registry) {
  auto& t = registry.Class<GameTimerClass>("GameTimer", "Holmfast");
  // The two clocks are properties, read like values; the others take arguments and are functions.
  t.StaticProperty("time", &Util::GameTimer::time);
  t.StaticProperty("mtime", &Util::GameTimer::mtime);
  t.Static("Within", &Util::GameTimer::Within);
  t.Static("GetTimeString", &Util::GameTimer::GetTimeString);
  t.Static("GetTimeHourString", &Util::GameTimer::GetTimeHourString);
}

}  // namespace Holmfast
