#pragma once
// Small host classes described to the registry the way subsystems describe
// theirs, for the binding tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/ClassRegistry.h"

namespace luatest {

enum class Color { Red = 1, Green = 2 };

struct Counter {
  Counter() = default;
  explicit Counter(int start) : value(start) {}
  virtual ~Counter() = default;

  int value = 0;
  std::string label = "counter";

  int Add(int n) { return value += n; }
  std::string name() const { return label; }
  void set_name(std::string n) { label = std::move(n); }
  int id() const { return 7; }

  static inline bool active = false;
  static inline Color color = Color::Red;
  // Holds a callback after the call that passed it has returned, until another assignment replaces
  // it.
  static inline std::function<void(bool, std::string)> later;
  static inline engine::CallablePtr kept;
  // Returns one object by reference, created on the first call, so changes made through it
  // persist.
  static Counter& Shared() {
    static Counter shared;
    return shared;
  }
};

// Statics kept per client, as a client's settings are.
struct Tally {
  std::string owner = "none";
  int total = 0;
};
Tally& CurrentTally();
int& CurrentTotal();

struct Special : Counter {
  int Twice() const { return 2 * value; }
};

struct Health : engine::Component {
  int hp = 10;
  void Damage(int d) { hp -= d; }
};

void RegisterTestClasses(engine::ClassRegistry& registry);

}  // namespace luatest
