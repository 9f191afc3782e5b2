#pragma once
// A registered component that animation events and float curves reach:
// it records the calls it gets, in order, and has a number property.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/ClassRegistry.h"

namespace animation_test {

struct Recorder : engine::Component {
  std::vector<std::string> calls;
  float glow = 0;

  static void Register() {
    auto& c = engine::ClassRegistry::Instance().Class<Recorder, engine::Component>("Recorder", "AnimationTest");
    c.Method("Hit", [](Recorder& r, int id) { r.calls.push_back("Hit " + std::to_string(id)); });
    c.Method("Say", [](Recorder& r, const std::string& text) { r.calls.push_back("Say " + text); });
    c.Method("Ping", [](Recorder& r) { r.calls.push_back("Ping"); });
    c.Field("glow", &Recorder::glow);
  }
};

}  // namespace animation_test
