/*
 * Runs host functions directly: CallRaising defaults to Call, and exceptions pass through to the
 * caller.
 */
#include "engine/reflect/Callable.h"

#include "engine/reflect/Variant.h"

namespace engine {

std::vector<Variant> Callable::CallRaising(std::span<const Variant> args) { return Call(args); }

std::vector<Variant> HostCallable::Call(std::span<const Variant> args) { return f_(args); }

}  // namespace engine
