#pragma once
// Registered components for the content, copy and scene tests: one with a
// field of every kind content can set, and one that only counts its calls.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TextAsset.h"
#include "engine/core/Classes.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassRegistry.h"

namespace content_test {

// Lifecycle calls of every Probe, in order.
inline std::vector<std::string> calls;

struct Probe : engine::Component {
  int depth = 0;
  float alpha = 1;
  std::string text = "none";
  bool flag = false;
  std::vector<int> steps;
  engine::Ref<engine::GameObject> target;
  engine::Ref<Probe> peer;
  engine::Transform* anchor = nullptr;
  std::shared_ptr<engine::TextAsset> icon;
  int depthAtAwake = -1;

  void Awake() override {
    depthAtAwake = depth;
    calls.push_back(gameObject()->name() + ".Awake");
  }
  void Start() override { calls.push_back(gameObject()->name() + ".Start"); }
  void Update() override { calls.push_back(gameObject()->name() + ".Update"); }
  void OnDestroy() override { calls.push_back(gameObject()->name() + ".OnDestroy"); }
};

// A derived class: fields of the base and its own.
struct LabelProbe : Probe {
  std::string label;
};

inline void RegisterProbes(engine::ClassRegistry& registry) {
  registry.Class<engine::TextAsset>("TextAsset", "Engine");
  auto& p = registry.Class<Probe>("Probe", "Test").Base<engine::Component>();
  p.Field("depth", &Probe::depth);
  p.Field("alpha", &Probe::alpha);
  p.Field("text", &Probe::text);
  p.Field("flag", &Probe::flag);
  p.Field("steps", &Probe::steps);
  p.Field("target", &Probe::target);
  p.Field("peer", &Probe::peer);
  p.Field("anchor", &Probe::anchor);
  p.Field("icon", &Probe::icon);
  p.Property("depthAtAwake", [](const Probe& probe) { return probe.depthAtAwake; });
  registry.Class<LabelProbe>("LabelProbe", "Test").Base<Probe>().Field("label", &LabelProbe::label);
}

inline void RegisterAll() {
  engine::ClassRegistry::Instance().AddRegistrar(&engine::RegisterCoreClasses);
  engine::ClassRegistry::Instance().AddRegistrar(&RegisterProbes);
}

}  // namespace content_test
