#pragma once
// Script methods that take a function and extra arguments for it:
// `w:AddClick(f, a, b)` later calls f(a, b).
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Callable.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/Variant.h"

namespace Holmfast {

using FunctionWithArgsTarget = void (*)(void* self, engine::CallablePtr func, std::vector<engine::Variant> args);

// Adds the method `name` to `c`: its first argument a function, every
// further one an extra argument; `take` gets the object, the function and
// the extras.
inline void FunctionWithArgs(engine::ClassInfo& c, const std::string& name, FunctionWithArgsTarget take) {
  engine::Overload o;
  o.arity = 1;
  o.check = [](std::span<const engine::Variant> args) {
    return !args.empty() && args[0].isCallable() ? engine::Match::Exact : engine::Match::No;
  };
  o.describe = [] { return std::string("(function, ...)"); };
  o.invoke = [take](void* self, std::span<const engine::Variant> args, std::vector<engine::Variant>&) {
    take(self, args[0].AsCallable(), std::vector<engine::Variant>(args.begin() + 1, args.end()));
  };
  c.methods.push_back({name, {std::move(o)}});
}

}  // namespace Holmfast
