/*
 * The default raising call simply forwards to Call, so a host function's exception reaches the
 * caller.
 */
#include "engine/Callable.h"

#include "engine/Variant.h"

namespace engine {

std::vector<Variant> Callable::CallRaising(std::span<const Variant> args) { return Call(args); }

std::vector<Variant> HostCallable::Call(std::span<const Variant> args) { return f_(args); }

}  // namespace engine
