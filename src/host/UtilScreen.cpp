/*
 * Switches the screen to a chosen height, then has components lay themselves out again. After the
 * switch, the client's list of re-layouts is walked and those whose owner sits on the host object
 * are queued to the main-thread dispatcher, so they run in its step and not inside the call.
 * Entries of destroyed owners are dropped as the list is used.
 */
#include "host/UtilScreen.h"

#include <numeric>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "host/ThreadMgr.h"

namespace Holmfast::Util {
namespace {

constexpr const char* kHostObject = "GameManager";

struct Relayout {
  engine::Ref<engine::Component> owner;
  std::function<void()> run;
};

// The client's re-layouts.
struct ScreenRelayouts {
  std::vector<Relayout> list;
};

std::vector<Relayout>& Relayouts() { return engine::ClientContext::Current().Get<ScreenRelayouts>().list; }

void QueueRelayouts() {
  engine::GameObject* host = engine::GameObject::Find(kHostObject);
  if (!host) return;
  auto& list = Relayouts();
  std::erase_if(list, [](const Relayout& r) { return !r.owner; });
  for (const Relayout& r : list)
    if (r.owner->gameObject() == host)
      ThreadMgr::QueueMainThread([owner = r.owner, run = r.run] {
        // The owner can be destroyed between queuing and running, so it is tested again here.
        if (owner) run();
      });
}

}  // namespace

void FixScreen(int sHeight) {
  if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer) return;
  if (sHeight == engine::Screen::height()) return;
  if (sHeight < 1) {
    engine::Log::Warning("FixScreen: no height " + std::to_string(sHeight));
    return;
  }
  engine::Log::Info(std::to_string(sHeight));
  engine::Resolution display = engine::Screen::currentResolution();
  int divisor = std::gcd(display.width, display.height);
  if (divisor == 0) return;  // no display to take the ratio of
  int w = display.width / divisor, h = display.height / divisor;
  // Dividing first keeps the width a whole multiple of w: on a 1920x1080 display the divisor is
  // 120 and the ratio 16:9, so height 720 gives 80 * 16 = 1280.
  engine::Screen::SetResolution(sHeight / h * w, sHeight, true);
  QueueRelayouts();
}

void AddScreenRelayout(engine::Component* owner, std::function<void()> relayout) {
  // Registering again replaces the earlier entry, so an owner is not laid out twice.
  RemoveScreenRelayout(owner);
  Relayouts().push_back({engine::Ref<engine::Component>(owner), std::move(relayout)});
}

void RemoveScreenRelayout(const engine::Component* owner) {
  std::erase_if(Relayouts(), [&](const Relayout& r) { return !r.owner || r.owner.get() == owner; });
}

}  // namespace Holmfast::Util
