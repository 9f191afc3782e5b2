/*
 * Numbers objects upward from 1; the atomic counter keeps concurrent constructions distinct.
 */
#include "engine/reflect/Object.h"

namespace engine {
namespace {
std::atomic<int> nextInstanceId{1};
}

Object::Object() : instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

}  // namespace engine
