#include "engine/device/NativeMessage.h"

#include <algorithm>
#include <vector>

#include "engine/core/ClientContext.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct Listener {
  Ref<Component> component;
  std::string method;
  NativeMessage::Receiver receiver;
};

// Main thread only: listening and delivery both happen there.
struct NativeListeners {
  std::vector<Listener> value;
};

std::vector<Listener>& Listeners() { return ClientContext::Current().Get<NativeListeners>().value; }

void Deliver(const std::string& objectName, const std::string& method, const std::string& text) {
  auto& listeners = Listeners();
  std::erase_if(listeners, [](const Listener& l) { return !l.component; });
  GameObject* object = GameObject::Find(objectName);
  // Copied first: a receiver may start listeners of its own.
  std::vector<NativeMessage::Receiver> receivers;
  for (const Listener& l : listeners)
    if (object && l.component->gameObject() == object && l.method == method && l.component->isActiveAndEnabled())
      receivers.push_back(l.receiver);
  if (receivers.empty()) {
    Log::Warning("native message " + method + " to \"" + objectName + "\" has no receiver");
    return;
  }
  for (auto& receiver : receivers) receiver(text);
}

}  // namespace

void NativeMessage::Send(std::string objectName, std::string method, std::string text) {
  if (!Engine::Exists()) return;
  Engine::Current().PostToMainThread([objectName = std::move(objectName), method = std::move(method),
                                      text = std::move(text)] { Deliver(objectName, method, text); });
}

void NativeMessage::Listen(Component& component, std::string method, Receiver receiver) {
  Listeners().push_back({Ref<Component>(&component), std::move(method), std::move(receiver)});
}

}  // namespace engine
