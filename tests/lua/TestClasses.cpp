/*
 * Fills a class registry with small host classes for the binding tests, covering constructors,
 * overloads, fields, properties, statics, enums and inheritance. The lambdas return values that
 * are easy to tell apart. What outlives a call sits in Counter's statics or in the Tally of the
 * current client context.
 */
#include "TestClasses.h"

#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "engine/core/ClientContext.h"

namespace luatest {

Tally& CurrentTally() { return engine::ClientContext::Current().Get<Tally>(); }
int& CurrentTotal() { return CurrentTally().total; }

void RegisterTestClasses(engine::ClassRegistry& registry) {
  auto& c = registry.Class<Counter>("Counter", "Test");
  c.Constructor<>();
  c.Constructor<int>();
  c.Method("Add", &Counter::Add);
  c.Field("value", &Counter::value);
  c.Property("name", &Counter::name, &Counter::set_name);
  c.Property("id", &Counter::id);
  c.Static("Twice", [](int n) { return 2 * n; });
  // No digest is computed: the two overloads share a name and differ by argument type, and the
  // result names the one that ran.
  c.Static("Md5", [](const std::string&) { return std::string("text"); });
  c.Static("Md5", [](const engine::ByteArray&) { return std::string("bytes"); });
  // std::stoi stops at the first character that is no digit, so "12x" gives {true, 12}; "x" or a
  // number too large for int throws and gives {false, 0}.
  c.Static("TryParse", [](const std::string& s) -> std::tuple<bool, int> {
    try {
      return {true, std::stoi(s)};
    } catch (const std::exception&) {
      return {false, 0};
    }
  });
  c.Static("Throw", [] { throw std::runtime_error("boom"); });
  c.Static("Shared", &Counter::Shared);
  c.Static("Later", [](std::function<void(bool, std::string)> f) { Counter::later = std::move(f); });
  c.Static("Keep", [](engine::CallablePtr f) { Counter::kept = std::move(f); });
  // The shift binds before the or, giving 2^60 + 1, which a double cannot hold: a trip through one
  // would lose the last bit.
  c.Static("Big", [] { return std::int64_t(1) << 60 | 1; });
  c.Static("U64", [](std::uint32_t hi, std::uint32_t lo) { return std::uint64_t{hi} << 32 | lo; });
  c.Static("EchoU64", [](std::uint64_t v) { return v; });
  c.Static("Echo64", [](std::int64_t v) { return v; });
  c.Static("Fill", [](engine::ByteArrayPtr bytes, int value) {
    for (auto& b : *bytes) b = static_cast<std::uint8_t>(value);
  });
  c.Static("Sum", [](std::vector<int> items) {
    int sum = 0;
    for (int i : items) sum += i;
    return sum;
  });
  c.Static("Doubled", [](std::map<std::string, int> items) {
    for (auto& [name, value] : items) value *= 2;
    return items;
  });
  c.Static("ByNumber", [](std::unordered_map<int, std::string> items) {
    // Sorted first, since hash order is unspecified: {2: "b", 1: "a"} gives "1a2b".
    std::map<int, std::string> ordered(items.begin(), items.end());
    std::string out;
    for (auto& [key, text] : ordered) out += std::to_string(key) + text;
    return out;
  });
  c.Static("Damage", [](Health* h, int d) { h->Damage(d); });
  c.StaticField("active", &Counter::active);
  c.StaticProperty("version", [] { return std::string("1.2"); });
  c.StaticField("color", &Counter::color);
  // Functions instead of addresses, because a fixed pointer would tie the field to one client's
  // Tally.
  c.StaticField("owner", &CurrentTally, &Tally::owner);
  c.StaticField("total", &CurrentTotal);
  c.Enum("Color", {{"Red", 1}, {"Green", 2}});

  registry.Class<Special, Counter>("Special", "Test").Constructor<>().Method("Twice", &Special::Twice);
  registry.Enum<Color>("Color", "Test", {{"Red", 1}, {"Green", 2}});

  registry.Class<Health, engine::Component>("Health", "Test").Field("hp", &Health::hp).Method("Damage", &Health::Damage);
}

}  // namespace luatest
