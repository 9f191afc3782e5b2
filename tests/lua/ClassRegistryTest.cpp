// The class registry on its own, as the content reader uses it: no Lua.
#include <gtest/gtest.h>

#include "TestClasses.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassRegistry.h"
#include "support/EngineFixture.h"

using engine::Match;
using engine::Variant;

namespace luatest {
namespace {

// Works on a registry filled with the test classes, with calls resolved and made from C++ in place
// of a script.
class ClassRegistryTest : public testing_support::EngineFixture {
 protected:
  // The registry member is declared further down but is already set here, since members are
  // initialised before the constructor's body runs.
  ClassRegistryTest() { registry.AddRegistrar(&RegisterTestClasses); }
  engine::ClassRegistry& registry = engine::ClassRegistry::Instance();

  // Looks up the function, lets Resolve pick the overload for these arguments and invokes it
  // without an object. The class must be registered, as the result of Find is used unchecked. An
  // unknown function or arguments that fit no overload give an empty list, on which at(0) throws.
  std::vector<Variant> CallStatic(const char* cls, const char* name, std::vector<Variant> args) {
    const engine::FunctionInfo* f = registry.Find(cls)->FindStatic(name);
    const engine::Overload* o = f ? f->Resolve(args) : nullptr;
    std::vector<Variant> out;
    if (o) o->invoke(nullptr, args, out);
    return out;
  }
};

TEST_F(ClassRegistryTest, ValuesMatchParametersByKind) {
  struct Case {
    Variant value;
    Match asInt, asString, asBytes;
  };
  // A number is exact for int when it is whole, whatever its size: 3.0 and 2^60 are, 3.5 is only
  // convertible. Text and bytes convert into each other, an empty value converts to both, and a
  // bool fits none of the three.
  const Case cases[] = {
      {Variant(3.0), Match::Exact, Match::Convertible, Match::No},
      {Variant(3.5), Match::Convertible, Match::Convertible, Match::No},
      {Variant(std::int64_t(1) << 60), Match::Exact, Match::Convertible, Match::No},
      {Variant("abc"), Match::No, Match::Exact, Match::Convertible},
      {Variant::Bytes({1, 2}), Match::No, Match::Convertible, Match::Exact},
      {Variant(), Match::No, Match::Convertible, Match::Convertible},
      {Variant(true), Match::No, Match::No, Match::No},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.value.TypeName());
    EXPECT_EQ(engine::MatchOf<int>(c.value), c.asInt);
    EXPECT_EQ(engine::MatchOf<const std::string&>(c.value), c.asString);
    EXPECT_EQ(engine::MatchOf<engine::ByteArray>(c.value), c.asBytes);
  }
}

TEST_F(ClassRegistryTest, OverloadsPreferAnExactMatchOverAnEarlierConvertibleOne) {
  // "Md5(string)" is registered first; a byte array must still reach "Md5(bytes)".
  EXPECT_EQ(CallStatic("Test.Counter", "Md5", {Variant::Bytes({1})}).at(0), Variant("bytes"));
  EXPECT_EQ(CallStatic("Test.Counter", "Md5", {Variant("x")}).at(0), Variant("text"));
  // One argument goes in and two values come out: the function's own result first, then the parsed
  // number.
  EXPECT_EQ(CallStatic("Test.Counter", "TryParse", {Variant("12")}), (std::vector<Variant>{Variant(true), Variant(12)}));
  // A bool matches neither the text nor the bytes overload, so Resolve gives null and does not
  // fall back to the first one.
  EXPECT_EQ(registry.Find("Test.Counter")->FindStatic("Md5")->Resolve(std::vector<Variant>{Variant(true)}), nullptr);
}

TEST_F(ClassRegistryTest, ConversionsRoundTrip) {
  EXPECT_EQ(engine::FromVariant<std::vector<int>>(engine::ToVariant(std::vector<int>{1, 2, 3})),
            (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(engine::FromVariant<std::optional<std::string>>(Variant()), std::nullopt);
  EXPECT_EQ(engine::FromVariant<Color>(Variant(2)), Color::Green);
  // Shifts bind tighter than |, so this is bit 60 plus bit 0. A double has 53 bits of precision
  // and would lose the low one, so the value must stay an integer all the way.
  EXPECT_EQ(engine::FromVariant<std::int64_t>(Variant(std::int64_t(1) << 60 | 1)), std::int64_t(1) << 60 | 1);
  // A negative number wraps modulo 2^32, so -1 becomes the largest 32-bit value.
  EXPECT_EQ(engine::FromVariant<std::uint32_t>(Variant(-1)), 0xffffffffu);
  EXPECT_EQ(engine::FromVariant<std::string>(Variant(2.5)), "2.5");
  EXPECT_THROW(engine::FromVariant<bool>(Variant("yes")), engine::ConversionError);
}

TEST_F(ClassRegistryTest, HostCallablesBecomeStdFunctions) {
  std::vector<Variant> seen;
  auto callable = engine::MakeCallable([&](std::span<const Variant> args) {
    // Copies the arguments, because the span is only a view of them and is read here after the
    // call has ended.
    seen.assign(args.begin(), args.end());
    return std::vector<Variant>{Variant(42)};
  });
  // The typed function turns its arguments into Variants in order, calls the callable and converts
  // the returned 42 to int.
  auto f = engine::FromVariant<std::function<int(bool, std::string)>>(Variant(callable));
  EXPECT_EQ(f(true, "x"), 42);
  EXPECT_EQ(seen, (std::vector<Variant>{Variant(true), Variant("x")}));
  // An empty Variant becomes an empty std::function, which tests as false, and not an error.
  EXPECT_FALSE(engine::FromVariant<std::function<void()>>(Variant()));
}

TEST_F(ClassRegistryTest, ContentCreatesComponentsAndSetsTheirFields) {
  const engine::ClassInfo* info = registry.Find("Test.Health");
  // Stops the test here if the class or its addComponent is missing, since both are used right
  // below.
  ASSERT_TRUE(info && info->addComponent);
  auto* object = engine::GameObject::Create("enemy");
  engine::ObjectHandle h = info->addComponent(*object);
  auto* health = object->GetComponent<Health>();
  ASSERT_EQ(h.get(), health);
  // The setter gets the object as the handle's plain pointer, so the handle must be of the class
  // the property was looked up in.
  info->FindProperty("hp")->set(h.get(), Variant(3));
  EXPECT_EQ(health->hp, 3);
  EXPECT_TRUE(registry.Find("Test.Special")->FindProperty("name")) << "members are found through the base class";
}

TEST_F(ClassRegistryTest, HandlesOfSceneObjectsReadAsDestroyed) {
  auto* object = engine::GameObject::Create("enemy");
  auto handle = engine::MakeHandle(object->AddComponent<Health>());
  // The handle's type is found from the C++ type alone and is the same entry that the name leads
  // to.
  EXPECT_EQ(handle.type, registry.Find("Test.Health"));
  engine::GameObject::Destroy(object);
  // The object goes at the frame. From then on the handle reports it as destroyed, and asking for
  // a Health& throws instead of giving a dangling reference.
  Frame();
  EXPECT_TRUE(handle.destroyed());
  EXPECT_THROW(engine::FromVariant<Health&>(Variant(handle)), engine::DestroyedError);
}

TEST_F(ClassRegistryTest, RegistrarsRunOnce) {
  // Static so that the lambda can count without a capture; only a captureless lambda converts to a
  // plain function pointer, by which the second registration can be recognised as the same.
  static int runs = 0;
  auto registrar = [](engine::ClassRegistry&) { ++runs; };
  registry.AddRegistrar(registrar);
  registry.AddRegistrar(registrar);
  EXPECT_EQ(runs, 1);
  // Asking for a class that is already registered gives the existing entry and does not make a
  // second one.
  EXPECT_EQ(&registry.Class<Counter>("Counter", "Test"), registry.Find("Test.Counter"));
}

}  // namespace
}  // namespace luatest
